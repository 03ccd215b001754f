/*
 * Converts between the raw bytes of one table field and runtime Values, choosing the layout by the
 * field's type letter. DecodeFieldValue and EncodeFieldValue are the two directions;
 * EmptyFieldValue decodes a blank or zeroed buffer to get a field's empty value. The memo block
 * functions read and write the block number kept in a memo field, either as decimal text or in
 * binary. Wrong kinds raise TableError, unreadable memo pointers TableCorruption.
 */
#include "xbase/dbf/dbf_field_codec.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "xbase/core/number_format.h"
#include "xbase/dbf/table_error.h"

namespace morvento::xbase {
namespace {

constexpr std::int64_t kMillisecondsPerDay = 86'400'000;
// Currency is kept as a whole number of ten-thousandths: 12.3456 is stored as 123456.
constexpr double kCurrencyScale = 10'000.0;
constexpr std::int16_t kIntegerWidth = 10;
constexpr std::int16_t kWideNumberWidth = 20;
constexpr std::int16_t kCurrencyDecimals = 4;
constexpr std::size_t kDateTimeTextLength = 14;

std::string_view Text(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

void Fill(std::span<std::uint8_t> bytes, std::string_view text) {
  // Text longer than the field is cut; the rest of the field is filled with blanks.
  const std::size_t n = std::min(bytes.size(), text.size());
  std::memcpy(bytes.data(), text.data(), n);
  std::memset(bytes.data() + n, ' ', bytes.size() - n);
}

[[noreturn]] void DataTypeError(const DbfField& field) {
  throw TableError("Data type error", field.name, kTableDataTypeError);
}

[[noreturn]] void DataWidthError(const DbfField& field) {
  throw TableError("Data width error", field.name, kTableDataTypeError);
}

std::string TwoDigits(int v) {
  return std::string{static_cast<char>('0' + v / 10), static_cast<char>('0' + v % 10)};
}

Value DecodeDateTime(std::span<const std::uint8_t> bytes) {
  const std::uint32_t day = LoadLE32(bytes.data());
  const std::uint32_t ms = LoadLE32(bytes.data() + 4);
  // Day 0 is an empty date-time and reads as 14 blanks.
  if (day == 0) return Value(std::string(kDateTimeTextLength, ' '));
  // Milliseconds round to the nearest second; the cap keeps 86,399,600 ms, which rounds to 86,400
  // s, at 23:59:59 instead of a 24th hour.
  std::int64_t seconds = (static_cast<std::int64_t>(ms) + 500) / 1000;
  seconds = std::min<std::int64_t>(seconds, 86'399);
  const Date date = Date::FromJulian(day);
  std::string text = Dtos(date);
  if (text.size() != 8 || text[0] == ' ') return Value(std::string(kDateTimeTextLength, ' '));
  // 45,296 seconds give 12, 34 and 56, so "123456" is appended.
  text += TwoDigits(static_cast<int>(seconds / 3600)) +
          TwoDigits(static_cast<int>(seconds / 60 % 60)) +
          TwoDigits(static_cast<int>(seconds % 60));
  return Value(std::move(text));
}

void EncodeDateTime(const DbfField& field, const Value& value, std::span<std::uint8_t> bytes) {
  std::int64_t day = 0;
  std::int64_t ms = 0;
  if (value.is_date()) {
    day = value.date().julian();
  } else if (value.is_character()) {
    const std::string& text = value.text();
    // An all-blank text stores day 0 and ms 0, the empty date-time.
    if (text.find_first_not_of(' ') != std::string::npos) {
      const Date date = Stod(std::string_view(text).substr(0, 8));
      // Checked before the time digits are read, so text[8..13] is within bounds.
      if (date.empty() || text.size() < kDateTimeTextLength) DataTypeError(field);
      day = date.julian();
      const auto part = [&](std::size_t at) {
        const char a = text[at], b = text[at + 1];
        if (a < '0' || a > '9' || b < '0' || b > '9') DataTypeError(field);
        return (a - '0') * 10 + (b - '0');
      };
      // Two digits each at offsets 8, 10 and 12; "123456" gives ((12*60+34)*60+56)*1000 =
      // 45,296,000 ms.
      const int h = part(8), m = part(10), s = part(12);
      if (h > 23 || m > 59 || s > 59) DataTypeError(field);
      ms = ((h * 60 + m) * 60 + s) * 1000LL;
    }
  } else {
    DataTypeError(field);
  }
  if (ms >= kMillisecondsPerDay) DataTypeError(field);
  StoreLE32(bytes.data(), static_cast<std::uint32_t>(day));
  StoreLE32(bytes.data() + 4, static_cast<std::uint32_t>(ms));
}

double DoubleOf(std::span<const std::uint8_t> bytes) {
  const std::uint64_t bits = LoadLE64(bytes.data());
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

}  // namespace

Value DecodeFieldValue(const DbfField& field, std::span<const std::uint8_t> bytes) {
  const std::string_view text = Text(bytes);
  switch (field.type) {
    case 'C':
      return Value(std::string(text));
    case 'N':
    case 'F':
      // A blank field has no digits and reads as 0; the field's length and decimals travel with
      // the number for later display.
      return Value(Numeric{ParseDecimal(text), field.length, field.decimals});
    case 'D':
      return Value(Stod(text));
    case 'L':
      // Only T, t, Y or y in the first byte give .T.; a blank or any other byte gives .F.
      return Value(!text.empty() &&
                   std::string_view("TtYy").find(text[0]) != std::string_view::npos);
    case 'I':
    case '+':
      // A binary field of an unexpected length leaves its case and falls back to the raw text at
      // the end.
      if (bytes.size() != 4) break;
      return Value(Numeric{static_cast<double>(static_cast<std::int32_t>(LoadLE32(bytes.data()))),
                           kIntegerWidth, 0});
    case 'B':
      if (bytes.size() != 8) break;
      return Value(Numeric{DoubleOf(bytes), kWideNumberWidth, field.decimals});
    case 'Y':
      if (bytes.size() != 8) break;
      return Value(Numeric{
          static_cast<double>(static_cast<std::int64_t>(LoadLE64(bytes.data()))) / kCurrencyScale,
          kWideNumberWidth, kCurrencyDecimals});
    case 'T':
      if (bytes.size() != 8) break;
      return DecodeDateTime(bytes);
    default:
      break;
  }
  return Value(std::string(text));
}

Value EmptyFieldValue(const DbfField& field) {
  std::vector<std::uint8_t> blank(field.length, ' ');
  if (field.type == 'I' || field.type == '+' || field.type == 'B' || field.type == 'Y' ||
      field.type == 'T') {
    // Binary types use zero bytes for their empty value, so integer and currency decode to 0 and
    // the date-time to blanks.
    std::fill(blank.begin(), blank.end(), 0);
  }
  // Memo fields are empty text, without decoding a block pointer.
  if (field.is_memo()) return Value(std::string());
  return DecodeFieldValue(field, blank);
}

void EncodeFieldValue(const DbfField& field, const Value& value, std::span<std::uint8_t> bytes) {
  switch (field.type) {
    case 'N':
    case 'F':
      if (!value.is_numeric()) DataTypeError(field);
      // FormatNumber returns field.length characters, asterisks when the number does not fit, so
      // Fill only copies.
      Fill(bytes, FormatNumber(value.number(), field.length, field.decimals));
      return;
    case 'D':
      if (!value.is_date()) DataTypeError(field);
      Fill(bytes, Dtos(value.date()));
      return;
    case 'L':
      if (!value.is_logical()) DataTypeError(field);
      bytes[0] = value.logical() ? 'T' : 'F';
      return;
    case 'I':
    case '+': {
      if (!value.is_numeric()) DataTypeError(field);
      // Rounded half away from zero first: 2.5 is stored as 3, -2.5 as -3. The negated range test
      // also rejects NaN.
      const double rounded = RoundHalfAway(value.number(), 0);
      if (!(rounded >= INT32_MIN && rounded <= INT32_MAX)) DataWidthError(field);
      StoreLE32(bytes.data(), static_cast<std::uint32_t>(static_cast<std::int32_t>(rounded)));
      return;
    }
    case 'B': {
      if (!value.is_numeric()) DataTypeError(field);
      const double number = value.number();
      std::uint64_t bits;
      std::memcpy(&bits, &number, sizeof bits);
      StoreLE64(bytes.data(), bits);
      return;
    }
    case 'Y': {
      if (!value.is_numeric()) DataTypeError(field);
      // std::round rounds half away from zero too: 1.23456 becomes 12,345.6 and is stored as
      // 12,346.
      const double scaled = std::round(value.number() * kCurrencyScale);
      // 9.2e18 lies just below the largest 64-bit integer, so the cast stays in range; NaN and
      // infinities fail the test as well.
      if (!(std::fabs(scaled) < 9.2e18)) DataWidthError(field);
      StoreLE64(bytes.data(), static_cast<std::uint64_t>(static_cast<std::int64_t>(scaled)));
      return;
    }
    case 'T':
      EncodeDateTime(field, value, bytes);
      return;
    default:
      // Any other type, character included, takes text, cut or blank-padded to the field length.
      if (!value.is_character()) DataTypeError(field);
      Fill(bytes, value.text());
      return;
  }
}

std::uint32_t DecodeMemoBlock(const DbfField& field, std::span<const std::uint8_t> bytes,
                              const std::string& file, std::uint64_t offset) {
  // A field of the binary pointer length holds the block number as a binary integer; any other
  // length holds decimal text.
  if (bytes.size() == kDbfMemoPointerBinaryLength) return LoadLE32(bytes.data());
  std::uint64_t block = 0;
  bool digits_started = false;
  for (std::uint8_t c : bytes) {
    // Leading blanks and zero bytes are skipped; once a digit is seen, any non-digit, a trailing
    // blank included, is corruption. A field with no digits gives block 0.
    if (c == ' ' && !digits_started) continue;
    if (c == 0 && !digits_started) continue;
    if (c < '0' || c > '9') {
      throw TableCorruption(file, offset, "memo field " + field.name + " holds no block number");
    }
    digits_started = true;
    block = block * 10 + (c - '0');
    if (block > 0xFFFFFFFFull) {
      throw TableCorruption(file, offset, "memo field " + field.name + " block number too large");
    }
  }
  return static_cast<std::uint32_t>(block);
}

void EncodeMemoBlock(const DbfField& field, std::uint32_t block, std::span<std::uint8_t> bytes) {
  (void)field;
  if (bytes.size() == kDbfMemoPointerBinaryLength) {
    StoreLE32(bytes.data(), block);
    return;
  }
  // Block 0 is written as an all-blank field; other numbers are right-aligned, so 42 in a 10-byte
  // field is eight blanks then "42".
  std::string text = block == 0 ? std::string() : std::to_string(block);
  std::string padded(bytes.size() - std::min(bytes.size(), text.size()), ' ');
  Fill(bytes, padded + text);
}

}  // namespace morvento::xbase
