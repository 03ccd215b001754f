#include "request/medavalor_answer.h"

#include "json/json_text.h"
#include "xbase/core/number_format.h"
#include "xbase/core/text.h"

namespace morvento::request {

std::string RenderLookupValue(const xbase::Value& value) {
  switch (value.type()) {
    case xbase::Value::Type::kNumeric:
      return json::JsonNumber(value.number(), 20, 2);
    case xbase::Value::Type::kLogical:
      return value.logical() ? "true" : "false";
    case xbase::Value::Type::kCharacter:
      // Quotes get a backslash; so do backslashes and control bytes, which would otherwise
      // make the answer invalid JSON.
      return "\"" + json::JsonFormat(xbase::AllTrim(value.text())) + "\"";
    case xbase::Value::Type::kDate:
      return "\"" + xbase::Dtoc(value.date(), xbase::DateSettings::Process()) + "\"";
    default:
      return "null";
  }
}

std::string MedaValorAnswer(const std::vector<std::string>& keys,
                            const std::vector<xbase::Value>& values) {
  std::string out = "{";
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (i > 0) out += ",";
    // The key is the request's entry as sent, escaped so that the answer stays JSON.
    out += "\"" + json::JsonFormat(keys[i]) + "\" : ";
    out += i < values.size() ? RenderLookupValue(values[i]) : "null";
  }
  out += "}\r\n";
  return out;
}

}  // namespace morvento::request
