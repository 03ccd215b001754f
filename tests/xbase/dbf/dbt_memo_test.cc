// dBASE III tables (version 0x83) keep their memos in a DBT file: 512-byte blocks, each text
// ended by 0x1A. They are read, from a table another program wrote and from small tables
// built here byte by byte; a damaged memo gives a clean error; a memo write is refused while
// the other fields stay writable.
#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/temp_dir.h"
#include "platform/clock.h"
#include "platform/command.h"
#include "platform/file_system.h"
#include "xbase/dbf/dbf_table.h"
#include "xbase/dbf/table_error.h"

namespace morvento::xbase {
namespace {

constexpr const char* kPerl = "/usr/bin/perl";

// Whether Perl and its XBase module can be run here (not under Wine, for one).
bool PerlXBaseAvailable() {
  if (!std::filesystem::exists(kPerl)) return false;
  try {
    return platform::RunCommand({kPerl, "-MXBase", "-e", "1"}).exit_code == 0;
  } catch (const std::exception&) {
    return false;
  }
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A DBT file: the header block (next free block, little-endian) and the given blocks from
// block 1 on, each padded to 512 bytes except the last, which ends where its bytes end, as
// writers leave it.
std::string DbtBytes(std::uint32_t next_free, const std::vector<std::string>& blocks) {
  std::string bytes(512, '\0');
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>(next_free >> (8 * i));
  bytes[16] = 0x03;
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    bytes += blocks[i];
    if (i + 1 < blocks.size()) bytes.resize((bytes.size() + 511) / 512 * 512, '\0');
  }
  return bytes;
}

class DbtMemoTest : public ::testing::Test {
 protected:
  // NOTES.DBF, version 0x83: CODE C(4) and the memo NOTE, one record per pointer (ten ASCII
  // digits, or blanks), beside NOTES.DBT holding `dbt`. Built as a plain table whose NOTE is
  // a 10-character text, then turned into a dBASE III memo table by its version byte and the
  // field's type letter.
  std::string MakeTable(const std::vector<std::string>& pointers, const std::string& dbt) {
    const std::string path = dir_.File("NOTES.DBF");
    DbfTable::Create({fs_, clock_}, path, {{"CODE", 'C', 4}, {"NOTE", 'C', 10}});
    {
      auto table = DbfTable::Open({fs_, clock_}, path, ShareMode::kExclusive);
      for (const std::string& pointer : pointers) {
        std::vector<std::uint8_t> record = table->BlankRecord();
        table->PutValue(record, 0, Value("R" + std::to_string(table->record_count() + 1)));
        table->PutValue(record, 1, Value(pointer));
        table->AppendRecord(record);
      }
    }
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(0);
    file.put(static_cast<char>(0x83));  // version: dBASE III with memo
    file.seekp(32 + 32 + 11);           // second field descriptor, type letter
    file.put('M');
    file.close();
    WriteFile(dir_.File("NOTES.DBT"), dbt);
    return path;
  }

  std::unique_ptr<DbfTable> Open(const std::string& path, bool read_only = false) {
    return DbfTable::Open({fs_, clock_}, path,
                          read_only ? ShareMode::kShared : ShareMode::kExclusive, read_only);
  }

  static Value Note(DbfTable& table, std::uint32_t record) {
    std::vector<std::uint8_t> bytes(table.record_length());
    table.ReadRecord(record, bytes);
    return table.GetValue(bytes, *table.FieldIndex("NOTE"));
  }

  testing::TempDir dir_;
  platform::PosixFileSystem fs_;
  platform::FixedClock clock_{{2024, 3, 15, 10, 30, 0}};
};

TEST_F(DbtMemoTest, ReadsTextsOfOneAndOfSeveralBlocks) {
  const std::string long_text = std::string(700, 'x') + "\r\nfin \xE1";  // Windows-1252
  const std::string path = MakeTable({"         1", "", "         2", "         1"},
                                     DbtBytes(5, {"short note\x1A\x1A", long_text + "\x1A\x1A"}));
  auto table = Open(path, /*read_only=*/true);
  ASSERT_TRUE(table->has_memo_file());
  EXPECT_EQ(Note(*table, 1).text(), "short note");
  EXPECT_EQ(Note(*table, 2).text(), "");
  EXPECT_EQ(Note(*table, 3).text(), long_text);
  EXPECT_EQ(Note(*table, 4).text(), "short note") << "two records may share a value";
}

TEST_F(DbtMemoTest, DamagedMemosGiveACleanError) {
  struct Case {
    const char* what;
    const char* pointer;
    std::string dbt;
  };
  const Case cases[] = {
      {"block past the end of the file", "         7", DbtBytes(2, {"short\x1A\x1A"})},
      {"text without its end-of-text byte", "         1", DbtBytes(2, {std::string(600, 'y')})},
      {"a file of its header only", "         1", DbtBytes(1, {})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto table = Open(MakeTable({c.pointer}, c.dbt), /*read_only=*/true);
    EXPECT_THROW(Note(*table, 1), TableCorruption);
    table.reset();
    std::filesystem::remove(dir_.File("NOTES.DBF"));
  }
}

TEST_F(DbtMemoTest, MemoWritesAreRefusedOtherFieldsAreWritten) {
  const std::string dbt = DbtBytes(2, {"kept\x1A\x1A"});
  const std::string path = MakeTable({"         1"}, dbt);
  auto table = Open(path);
  std::vector<std::uint8_t> record(table->record_length());
  table->ReadRecord(1, record);
  try {
    table->PutValue(record, *table->FieldIndex("NOTE"), Value("changed"));
    ADD_FAILURE() << "the memo was written";
  } catch (const TableError& error) {
    EXPECT_EQ(error.subcode(), kTableReadOnly) << error.what();
  }
  table->PutValue(record, *table->FieldIndex("CODE"), Value("NEW"));
  table->WriteRecord(1, record);
  table.reset();
  table = Open(path, /*read_only=*/true);
  table->ReadRecord(1, record);
  EXPECT_EQ(table->GetValue(record, *table->FieldIndex("CODE")).text(), "NEW ");
  EXPECT_EQ(Note(*table, 1).text(), "kept");
  std::ifstream memo(dir_.File("NOTES.DBT"), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(memo), {}), dbt) << "the DBT changed";
}

// A table written by another program (Debian's Perl XBase module, which writes dBASE III
// tables with DBT memos). Skipped where it is not installed.
TEST_F(DbtMemoTest, ReadsATableAnotherProgramWrote) {
  if (!PerlXBaseAvailable()) {
    GTEST_SKIP() << "Perl's XBase module absent (package libdbd-xbase-perl)";
  }
  const std::string path = dir_.File("made.dbf");
  const std::string long_text = std::string(1200, 'l') + "\r\nend \xE1";
  const std::vector<std::string> notes = {"short note", "", long_text, "third"};
  std::string script =
      "use XBase; my $t = XBase->create(name => $ARGV[0], field_names => "
      "['CODE','NOTE'], field_types => ['C','M'], field_lengths => [4,10], "
      "field_decimals => [0,0]) or die XBase->errstr;";
  for (std::size_t i = 0; i < notes.size(); ++i) {
    script += "$t->set_record(" + std::to_string(i) + ", 'R" + std::to_string(i + 1) + "', $ARGV[" +
              std::to_string(i + 1) + "]) or die $t->errstr;";
  }
  script += "$t->close;";
  std::vector<std::string> line = {kPerl, "-e", script, path};
  line.insert(line.end(), notes.begin(), notes.end());
  ASSERT_EQ(platform::RunCommand(line).exit_code, 0);
  auto table = Open(path, /*read_only=*/true);
  ASSERT_EQ(table->header().version, 0x83);
  ASSERT_TRUE(table->has_memo_file());
  ASSERT_EQ(table->record_count(), notes.size());
  for (std::uint32_t r = 1; r <= notes.size(); ++r) {
    EXPECT_EQ(Note(*table, r).text(), notes[r - 1]) << "record " << r;
  }
}

}  // namespace
}  // namespace morvento::xbase
