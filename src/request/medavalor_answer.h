// The answer of the value lookup: one object on one line, ended by CR LF:
//
//   {"CRASO" : "Juan Perez","CSALDO" : 1234.50}
//
// Each key is the request's entry exactly as sent; a blank, a colon and a blank follow it; no
// blank after the separating commas.
#ifndef MORVENTO_REQUEST_MEDAVALOR_ANSWER_H_
#define MORVENTO_REQUEST_MEDAVALOR_ANSWER_H_

#include <string>
#include <vector>

#include "xbase/core/value.h"

namespace morvento::request {

// One value as the answer writes it: a number in 20 characters with 2 decimals, trimmed;
// a logical bare; a text trimmed at both ends and escaped, in double quotes; a date as
// "dd/mm/yyyy" in double quotes; anything else null.
std::string RenderLookupValue(const xbase::Value& value);

std::string MedaValorAnswer(const std::vector<std::string>& keys,
                            const std::vector<xbase::Value>& values);

}  // namespace morvento::request

#endif  // MORVENTO_REQUEST_MEDAVALOR_ANSWER_H_
