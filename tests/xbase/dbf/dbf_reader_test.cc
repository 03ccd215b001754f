// Read compatibility: our reading of a table must equal what an independent reader (dbfread,
// a Debian package) sees, for the tables other programs made and for the tables we write.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "common/temp_dir.h"
#include "platform/command.h"
#include "xbase/core/text.h"
#include "xbase/dbf/dbf_field_codec.h"
#include "xbase/dbf/dbf_table.h"
#include "xbase/dbf/table_error.h"

namespace morvento::xbase {
namespace {

namespace fs = std::filesystem;

constexpr const char* kPython = "/usr/bin/python3";

std::string Hex(std::string_view bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

std::string Fixed4(double v) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.4f", v);
  return buffer;
}

// One field in the canonical form of dbf_dump_dbfread.py; nullopt for the types it leaves out.
std::optional<std::string> Canonical(DbfTable& table, std::span<const std::uint8_t> record,
                                     std::size_t index) {
  const DbfField& field = table.fields()[index];
  const auto bytes = record.subspan(field.offset, field.length);
  const std::string_view raw(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  switch (field.type) {
    case 'C': {
      std::string text(raw);
      while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
      return Hex(text);
    }
    case 'N':
    case 'F':
      if (raw.find_first_not_of(' ') == std::string_view::npos) return "blank";
      return Fixed4(DecodeFieldValue(field, bytes).number());
    case 'I':
    case 'B':
    case 'Y':
      return Fixed4(DecodeFieldValue(field, bytes).number());
    case 'D': {
      const Date date = DecodeFieldValue(field, bytes).date();
      return date.empty() ? "" : Dtos(date);
    }
    case 'L':
      return DecodeFieldValue(field, bytes).logical() ? "T" : "F";
    case 'T':
      return RTrim(DecodeFieldValue(field, bytes).text());
    case 'M':
    case 'G':
    case 'P':
      if (!table.has_memo_file()) return "";
      if (const Value memo = table.GetValue(record, index); !memo.is_nil()) return Hex(memo.text());
      return "";
    default:
      return std::nullopt;
  }
}

std::string OurDump(const TableContext& context, const std::string& path) {
  auto table = DbfTable::Open(context, path, ShareMode::kShared, /*read_only=*/true);
  std::vector<std::uint8_t> record(table->record_length());
  std::string out;
  for (std::uint32_t n = 1; n <= table->record_count(); ++n) {
    table->ReadRecord(n, record);
    if (record[0] == kDbfDeletedFlag) continue;
    std::string line;
    for (std::size_t i = 0; i < table->fields().size(); ++i) {
      const auto text = Canonical(*table, record, i);
      if (!text) continue;
      if (!line.empty()) line += '|';
      line += table->fields()[i].name + "=" + *text;
    }
    out += line + "\n";
  }
  return out;
}

bool IndependentReaderAvailable() {
  if (!fs::exists(kPython)) return false;
  return platform::RunCommand({kPython, "-c", "import dbfread"}).exit_code == 0;
}

platform::CommandResult IndependentDump(const std::string& path) {
  const std::string script = std::string(MORVENTO_SOURCE_DIR) + "/tests/xbase/dbf_dump_dbfread.py";
  return platform::RunCommand({kPython, script, path});
}

class DbfReaderTest : public ::testing::Test {
 protected:
  TableContext context() { return {fs_, clock_}; }
  platform::PosixFileSystem fs_;
  platform::FixedClock clock_{{2024, 3, 15, 10, 30, 0}};
};

bool IsTableFile(const fs::path& path) {
  std::string extension = Upper(path.extension().string());
  return extension == ".DBF" || extension == ".DBC";
}

TEST_F(DbfReaderTest, FixtureTablesOpenAndMatchAnIndependentReader) {
  const fs::path root = MORVENTO_FIXTURES;
  if (!fs::is_directory(root)) GTEST_SKIP() << "fixture folder " << root << " is absent";
  const bool compare = IndependentReaderAvailable();
  if (!compare) std::cerr << "dbfread is not installed: only our own reading is checked\n";
  int tables = 0;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file() || !IsTableFile(entry.path())) continue;
    const std::string path = entry.path().string();
    ++tables;
    std::string ours;
    ASSERT_NO_THROW(ours = OurDump(context(), path)) << path;
    if (!compare) continue;
    const auto theirs = IndependentDump(path);
    ASSERT_EQ(theirs.exit_code, 0) << path;
    EXPECT_EQ(ours, theirs.output) << path;
  }
  EXPECT_GT(tables, 0) << "no tables found under " << root;
}

// B fields are left out: in a version 0x03 file the independent reader takes B for a binary
// memo, as dBASE IV does, while the xBase-driver family stores a double there.
TEST_F(DbfReaderTest, TablesWeWriteMatchAnIndependentReader) {
  if (!IndependentReaderAvailable()) GTEST_SKIP() << "dbfread (python3-dbfread) is not installed";
  testing::TempDir dir;
  const std::string path = dir.File("ours.dbf");
  DbfTable::Create(context(), path,
                   {{"NAME", 'C', 12},
                    {"AMOUNT", 'N', 12, 2},
                    {"QTY", 'N', 5},
                    {"WHEN", 'D'},
                    {"PAID", 'L'},
                    {"NOTE", 'M'},
                    {"COUNT", 'I'},
                    {"PRICE", 'Y'},
                    {"STAMP", 'T'}});
  auto table = DbfTable::Open(context(), path, ShareMode::kExclusive);
  for (int i = 0; i < 40; ++i) {
    auto record = table->BlankRecord();
    if (i % 7 != 3) {  // every seventh record stays blank
      table->PutValue(record, 0, Value("Cliente \xD1" + std::to_string(i)));
      table->PutValue(record, 1, Value(i * 1234.56 - 20000));
      table->PutValue(record, 2, Value(i));
      table->PutValue(record, 3, Value(Date::FromCivil(1990 + i, 1 + i % 12, 1 + i % 28)));
      table->PutValue(record, 4, Value(i % 2 == 0));
      table->PutValue(record, 5,
                      Value(std::string(static_cast<std::size_t>(i * 13), 'a' + i % 26)));
      table->PutValue(record, 6, Value(-i * 100000));
      table->PutValue(record, 7, Value(i * 1.2345));
      table->PutValue(record, 8, Value("2024031" + std::to_string(i % 10) + "235959"));
    }
    if (i % 5 == 4) record[0] = kDbfDeletedFlag;
    table->AppendRecord(record);
  }
  table.reset();
  const auto theirs = IndependentDump(path);
  ASSERT_EQ(theirs.exit_code, 0);
  const std::string ours = OurDump(context(), path);
  EXPECT_EQ(std::count(ours.begin(), ours.end(), '\n'), 32);
  EXPECT_EQ(ours, theirs.output);
}

}  // namespace
}  // namespace morvento::xbase
