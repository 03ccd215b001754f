#include "json/json_text.h"

#include "xbase/text.h"

namespace morvento::json {

std::string JsonFormat(std::string_view text) {
  return xbase::ReplaceAll(xbase::ReplaceAll(text, "\\", "\\\\"), "\"", "\\\"");
}

xbase::Date JsonToDate(std::string_view text) {
  const std::string compact = xbase::ReplaceAll(text.substr(0, 10), "-", "");
  if (compact.size() != 8) return xbase::Date();
  return xbase::Stod(compact);
}

}  // namespace morvento::json
