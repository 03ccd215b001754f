/*
 * Answers an index key expression's field reads for the single record set by SetRecord. ReadField
 * and DescribeField look names up among the table's fields, and ReadField decodes the value from
 * the record bytes. Any alias reference raises "Alias does not exist".
 */
#include "record_resolver.h"

#include <string>

#include "xbase/dbf_format.h"
#include "xbase/runtime_error.h"

namespace morvento::demo {
namespace {

constexpr const char* kSubsystem = "DEMO";

[[noreturn]] void NoSuchAlias(std::string_view alias) {
  throw xbase::RuntimeError("Alias does not exist", kSubsystem, std::string(alias));
}

}  // namespace

bool RecordResolver::ReadField(std::string_view name, xbase::Value& out) {
  const auto index = table_.FieldIndex(name);
  // A name the table lacks returns false and leaves out unchanged.
  if (!index) return false;
  out = table_.GetValue(bytes_, *index);
  return true;
}

bool RecordResolver::ReadAliasField(std::string_view alias, std::string_view, xbase::Value&) {
  NoSuchAlias(alias);
}

void RecordResolver::WithArea(std::string_view alias, const std::function<void()>&) {
  NoSuchAlias(alias);
}

std::optional<xbase::FieldShape> RecordResolver::DescribeField(std::string_view alias,
                                                               std::string_view name) {
  // An empty alias means this table; any other alias fails, as in ReadAliasField.
  if (!alias.empty()) NoSuchAlias(alias);
  const auto index = table_.FieldIndex(name);
  if (!index) return std::nullopt;
  const xbase::DbfField& field = table_.fields()[*index];
  return xbase::FieldShape{field.type, field.length, field.decimals};
}

bool RecordResolver::Deleted() {
  // Byte 0 holds the deletion flag; an empty span, with no record set, reads as not deleted.
  return !bytes_.empty() && bytes_[0] == static_cast<std::uint8_t>(xbase::kDbfDeletedFlag);
}

}  // namespace morvento::demo
