// The tolerant reader of request texts. It is a character scanner, not a validating parser:
// it never rejects a text, and whatever it cannot recognise ends up as a number 0, an empty
// text or a missing member. Strings are byte strings: a multi-byte character passes through
// as its bytes, and only the outer level decodes backslash escapes (\" \\ \/ give the second
// character; \n gives the letter n).
#ifndef MORVENTO_JSON_JSON_READER_H_
#define MORVENTO_JSON_JSON_READER_H_

#include <memory>
#include <string>
#include <string_view>

#include "xbase/core/structure.h"
#include "xbase/core/value.h"

namespace morvento::json {

// The part of `text` from its first "{", "[" or double quote to the last closing character of
// that kind in the whole text (nesting is not counted); without `keep_brackets` the first and
// last characters are dropped too. A text with none of the three opening characters comes
// back unchanged; one whose closing character is missing gives "".
std::string DelCaracteres(std::string_view text, bool keep_brackets);

// The structure object of a JSON object text (CREATEJSONOBJECT). Member names are upper-cased;
// the type tags are "STRING", "LOGICAL", "NUMERIC", "OBJECT" (null has no value) and "ARRAY".
std::shared_ptr<xbase::Structure> CreateJsonObject(std::string_view text);

// The array of a JSON array text (CREATEJSONARRAY): texts, logicals, numbers and structure
// objects. Arrays nested in arrays are not recognised.
std::shared_ptr<xbase::ValueArray> CreateJsonArray(std::string_view text);

}  // namespace morvento::json

#endif  // MORVENTO_JSON_JSON_READER_H_
