// ALFQ: a text made safe to stand between quotes in a SQL or dBase text: every backslash
// doubled, then every quote character doubled.
#ifndef MORVENTO_BUSINESS_QUOTE_ESCAPE_H_
#define MORVENTO_BUSINESS_QUOTE_ESCAPE_H_

#include <string>
#include <string_view>

#include "xbase/core/value.h"

namespace morvento::business {

// `quote` empty doubles backslashes only.
std::string Alfq(std::string_view text, std::string_view quote = {});  // ALFQ
// Values other than texts come back unchanged.
xbase::Value AlfqValue(const xbase::Value& value, std::string_view quote = {});

}  // namespace morvento::business

#endif  // MORVENTO_BUSINESS_QUOTE_ESCAPE_H_
