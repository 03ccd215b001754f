/*
 * Reads a fixture table file whole into memory, parses its field descriptors, and recomputes the
 * entries a CDX tag on one field, or on UPPER() of one field, must hold, so tests can compare them
 * with a stored index. FixtureTable parses the header once in its constructor. Field looks up a
 * descriptor, Raw cuts one field out of a record, and IsNull reads the bit of a nullable field
 * from the '0' field. RecomputeTag chooses the key type from the field type and key length,
 * encodes each record's value with the library's key encoders, marks nullable keys, and sorts the
 * entries.
 */
#include "xbase/cdx_fixture_helper.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "xbase/cdx/cdx_builder.h"
#include "xbase/core/date.h"
#include "xbase/core/text.h"

namespace morvento::testing {

namespace {

// Bit in descriptor byte 18 that marks a field as nullable.
constexpr std::uint8_t kNullableFlag = 0x02;
constexpr size_t kDescriptorSize = 32;

std::uint32_t U32(const std::uint8_t* p) {
  // Little-endian. The top byte is widened to 32 bits before the shift by 24, so the shift happens
  // in an unsigned type.
  return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t{p[3]} << 24;
}

// The other program's UPPER() also maps the accented letters of Windows-1252 (0xE0..0xFE
// without the division sign 0xF7); 0xDF stays as it is.
std::string UpperCp1252(std::string text) {
  for (char& c : text) {
    const auto b = static_cast<std::uint8_t>(c);
    // Subtracting 0x20 maps each range onto its capitals: 'a' (0x61) becomes 0x41, and 0xE1
    // becomes 0xC1. 0xFF lies outside the range and stays as it is.
    if ((b >= 'a' && b <= 'z') || (b >= 0xE0 && b <= 0xFE && b != 0xF7)) {
      c = static_cast<char>(b - 0x20);
    }
  }
  return text;
}

}  // namespace

// An empty string tells callers the fixtures directory is absent.
std::string FixturesDir() {
  const std::string dir = MORVENTO_FIXTURES;
  return std::filesystem::is_directory(dir) ? dir : std::string();
}

std::vector<std::uint8_t> ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
}

// The record count is at bytes 4..7, the header length at 8..9 and the record length at 10..11,
// all low byte first. Descriptors are 32 bytes each from offset 32 on, and fields lie in
// descriptor order.
FixtureTable::FixtureTable(const std::string& path) : bytes_(ReadWholeFile(path)) {
  count_ = U32(&bytes_[4]);
  header_length_ = bytes_[8] | bytes_[9] << 8;
  record_length_ = bytes_[10] | bytes_[11] << 8;
  size_t offset = 1;  // after the deletion flag
  int null_bit = 0;
  // One damaged fixture has 0x0A where the 0x0D terminator belongs.
  for (size_t at = 32;
       at + kDescriptorSize <= header_length_ && bytes_[at] != 0x0D && bytes_[at] != 0x0A;
       at += kDescriptorSize) {
    FixtureField f;
    // A name runs up to 11 bytes, or to its first zero byte.
    f.name.assign(reinterpret_cast<const char*>(&bytes_[at]),
                  strnlen(reinterpret_cast<const char*>(&bytes_[at]), 11));
    f.type = static_cast<char>(bytes_[at + 11]);
    f.offset = offset;
    f.length = bytes_[at + 16];
    // For character fields byte 17 is the high byte of the length, so 0x10 and 0x01 give 272.
    if (f.type == 'C') f.length |= size_t{bytes_[at + 17]} << 8;  // long character fields
    // Nullable fields take bit numbers 0, 1, 2… in descriptor order. The '0' field holding the
    // bits never takes one.
    if ((bytes_[at + 18] & kNullableFlag) && f.type != '0') f.null_bit = null_bit++;
    offset += f.length;
    fields_.push_back(f);
  }
  for (const FixtureField& f : fields_) {
    // The pointer stays valid because fields_ no longer grows after this loop.
    if (f.type == '0') null_flags_ = &f;
  }
}

const FixtureField* FixtureTable::Field(const std::string& name) const {
  const std::string wanted = xbase::Upper(name);
  for (const FixtureField& f : fields_) {
    const std::string have = xbase::Upper(f.name);
    // Matching ignores letter case. A stored name of 10 characters also matches a longer requested
    // name that begins with it.
    if (have == wanted || (have.size() == 10 && wanted.starts_with(have))) return &f;
  }
  return nullptr;
}

std::string FixtureTable::Raw(std::uint32_t record, const FixtureField& field) const {
  // Record numbers start at 1. With a 97-byte header, 10-byte records and a field at offset 1,
  // record 2 starts at 97 + 10 + 1 = 108.
  const size_t at = header_length_ + (record - 1) * record_length_ + field.offset;
  return std::string(reinterpret_cast<const char*>(&bytes_[at]), field.length);
}

bool FixtureTable::IsNull(std::uint32_t record, const FixtureField& field) const {
  if (field.null_bit < 0 || null_flags_ == nullptr) return false;
  const std::string flags = Raw(record, *null_flags_);
  // Null bit 9 is bit 1 of byte 1 of the flags field.
  const auto byte = static_cast<std::uint8_t>(flags[static_cast<size_t>(field.null_bit / 8)]);
  return byte & (1 << (field.null_bit % 8));
}

namespace {

xbase::CdxKeyType TypeOf(const FixtureField& field, std::uint16_t value_length) {
  switch (field.type) {
    case 'I':
      // A nullable integer key with key length 5 leaves 4 value bytes and becomes an integer key.
      // Other lengths encode the value as a double.
      return value_length == 4 ? xbase::CdxKeyType::kInteger : xbase::CdxKeyType::kNumeric;
    case 'N':
    case 'F':
    case 'B':
      return xbase::CdxKeyType::kNumeric;
    case 'D':
    case 'T':
      return xbase::CdxKeyType::kDate;
    case 'L':
      return xbase::CdxKeyType::kLogical;
    default:
      return xbase::CdxKeyType::kCharacter;
  }
}

std::string ValueKey(const std::string& raw, const FixtureField& field, xbase::CdxKeyType type,
                     std::uint16_t length, bool upper) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(raw.data());
  switch (type) {
    case xbase::CdxKeyType::kCharacter:
      return xbase::EncodeCharacterKey(upper ? UpperCp1252(raw) : raw, length);
    case xbase::CdxKeyType::kInteger:
      return xbase::EncodeIntegerKey(static_cast<std::int32_t>(U32(p)));
    case xbase::CdxKeyType::kLogical:
      // Only T, t, Y or y give 'T'. Any other byte, blank included, gives 'F'.
      return std::string(
          1, raw[0] == 'T' || raw[0] == 't' || raw[0] == 'Y' || raw[0] == 'y' ? 'T' : 'F');
    case xbase::CdxKeyType::kDate:
      // A datetime is a 4-byte day number followed by 4 bytes of milliseconds, so 43200000 ms adds
      // half a day.
      if (field.type == 'T') return xbase::EncodeDoubleKey(U32(p) + U32(p + 4) / 86400000.0);
      // A blank date becomes key 0. Otherwise the text is read as YYYYMMDD and turned into its
      // Julian day.
      if (raw.find_first_not_of(' ') == std::string::npos) return xbase::EncodeDoubleKey(0);
      return xbase::EncodeDoubleKey(static_cast<double>(
          xbase::Date::FromCivil(std::stoi(raw.substr(0, 4)), std::stoi(raw.substr(4, 2)),
                                 std::stoi(raw.substr(6, 2)))
              .julian()));
    case xbase::CdxKeyType::kNumeric:
      if (field.type == 'I') return xbase::EncodeDoubleKey(static_cast<std::int32_t>(U32(p)));
      if (field.type == 'B') {
        double d;
        std::memcpy(&d, p, 8);
        return xbase::EncodeDoubleKey(d);
      }
      // strtod reads the trimmed text, and text it cannot parse gives 0.
      return xbase::EncodeDoubleKey(std::strtod(xbase::AllTrim(raw).c_str(), nullptr));
  }
  return {};
}

}  // namespace

// Handles only a bare field name or UPPER() of one. It answers nullopt for an unknown field or a
// 'M', 'G' or 'Y' field, and UPPER() changes only character keys.
std::optional<ExpectedTag> RecomputeTag(const FixtureTable& table, const std::string& expression,
                                        std::uint16_t key_length, bool nullable) {
  std::string field_name = xbase::AllTrim(expression);
  bool upper = false;
  const std::string upper_expr = xbase::Upper(field_name);
  if (upper_expr.starts_with("UPPER(") && upper_expr.ends_with(")")) {
    upper = true;
    field_name = xbase::AllTrim(field_name.substr(6, field_name.size() - 7));
  }
  const FixtureField* field = table.Field(field_name);
  if (field == nullptr || field->type == 'M' || field->type == 'G' || field->type == 'Y') {
    return std::nullopt;
  }
  // A nullable key spends its first byte on the null mark, so the value gets key_length - 1 bytes.
  const std::uint16_t value_length = static_cast<std::uint16_t>(key_length - (nullable ? 1 : 0));
  ExpectedTag tag{TypeOf(*field, value_length), {}};
  for (std::uint32_t r = 1; r <= table.record_count(); ++r) {
    std::string key;
    if (nullable && table.IsNull(r, *field)) {
      // A null value gives key_length zero bytes, and a present value gives its encoding behind a
      // 0x80 byte. Both have the same length.
      key.assign(key_length, '\0');
    } else {
      key = ValueKey(table.Raw(r, *field), *field, tag.type, value_length, upper);
      if (nullable) key.insert(key.begin(), static_cast<char>(0x80));
    }
    tag.entries.push_back(xbase::CdxEntry{key, r, 0});
  }
  // Entries are built in record order, then sorted.
  xbase::SortEntries(tag.entries, false);
  return tag;
}

}  // namespace morvento::testing
