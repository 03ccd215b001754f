// Feeds arbitrary bytes to the request reader: it must never crash, hang or read out of
// bounds, whatever the text. Every member it produced is read back to exercise the values.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "json/json_reader.h"
#include "json/json_text.h"

namespace {

void Touch(const morvento::xbase::Value& v, int depth) {
  if (depth > 64) return;
  if (v.is_array()) {
    for (const auto& item : v.array()) Touch(item, depth + 1);
  } else if (v.is_object() && v.object_ptr()) {
    for (const auto& m : v.object().members()) Touch(m.value, depth + 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto object = morvento::json::CreateJsonObject(text);
  for (const auto& m : object->members()) {
    Touch(m.value, 0);
    (void)object->Get(m.name);
  }
  auto array = morvento::json::CreateJsonArray(text);
  for (const auto& v : *array) Touch(v, 0);
  (void)morvento::json::JsonToDate(text);
  (void)morvento::json::JsonFormat(text);
  return 0;
}
