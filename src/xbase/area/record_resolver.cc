#include <cstdint>

#include "xbase/area/record_resolver.h"

#include "platform/windows_path.h"
#include "xbase/core/runtime_error.h"

namespace morvento::xbase {

namespace {

// Only the first ten characters of a field name count, as the field descriptor holds no more:
// a key written with a longer name (by a program that keeps long names elsewhere) reads the
// field whose name begins it.
constexpr std::size_t kSignificantNameLength = 10;

}  // namespace

std::optional<std::size_t> RecordResolver::FindField(std::string_view name) const {
  if (auto index = table_.FieldIndex(name)) return index;
  if (name.size() <= kSignificantNameLength) return std::nullopt;
  return table_.FieldIndex(name.substr(0, kSignificantNameLength));
}

void RecordResolver::RequireOwnAlias(std::string_view alias) const {
  // A key belongs to one table: another area's record is not part of it and may be anywhere.
  if (!platform::NamesEqualIgnoringCase(alias, alias_)) {
    throw RuntimeError("Alias does not exist", "BASE", std::string(alias), 1002);
  }
}

std::span<const std::uint8_t> RecordResolver::Bytes() {
  if (bytes_.size() >= table_.record_length()) return bytes_;
  if (blank_.empty()) blank_ = table_.BlankRecord();
  return blank_;
}

bool RecordResolver::ReadField(std::string_view name, Value& out) {
  const auto index = FindField(name);
  if (!index) return false;
  out = table_.GetValue(Bytes(), *index);
  return true;
}

bool RecordResolver::ReadAliasField(std::string_view alias, std::string_view name, Value& out) {
  RequireOwnAlias(alias);
  return ReadField(name, out);
}

void RecordResolver::WithArea(std::string_view alias, const std::function<void()>& body) {
  RequireOwnAlias(alias);
  body();
}

bool RecordResolver::ReadVariable(std::string_view, Value&) { return false; }

std::optional<FieldShape> RecordResolver::DescribeField(std::string_view alias,
                                                        std::string_view name) {
  if (!alias.empty()) RequireOwnAlias(alias);
  const auto index = FindField(name);
  if (!index) return std::nullopt;
  const DbfField& field = table_.fields()[*index];
  return FieldShape{field.type, field.length, field.decimals};
}

bool RecordResolver::Deleted() {
  const auto bytes = Bytes();
  return !bytes.empty() && bytes[0] == kDbfDeletedFlag;
}

}  // namespace morvento::xbase
