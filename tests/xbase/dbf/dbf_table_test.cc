#include "xbase/dbf/dbf_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "common/temp_dir.h"
#include "xbase/dbf/dbf_format.h"
#include "xbase/dbf/table_error.h"

namespace morvento::xbase {
namespace {

std::vector<std::uint8_t> ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void WriteFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

class DbfTableTest : public ::testing::Test {
 protected:
  TableContext context() { return {fs_, clock_}; }
  std::unique_ptr<DbfTable> CreateAndOpen(const std::vector<FieldDefinition>& fields,
                                          ShareMode mode = ShareMode::kShared) {
    DbfTable::Create(context(), path_, fields);
    return DbfTable::Open(context(), path_, mode);
  }

  testing::TempDir dir_;
  platform::PosixFileSystem fs_;
  platform::FixedClock clock_{{2024, 3, 15, 10, 30, 0}};
  std::string path_ = dir_.File("clientes.dbf");
};

TEST_F(DbfTableTest, CreateWritesTheHeaderOfNewFiles) {
  DbfTable::Create(context(), path_,
                   {{"CCOD", 'C', 6}, {"NSALDO", 'N', 12, 2}, {"notas", 'M'}, {"DALTA", 'D'}});
  const auto bytes = ReadFileBytes(path_);
  const std::size_t header_length = 32 + 4 * 32 + 2;
  ASSERT_EQ(bytes.size(), header_length + 1);
  EXPECT_EQ(bytes[0], 0xF5);  // memo fields: FPT version
  EXPECT_EQ(bytes[1], 124);   // 2024 - 1900
  EXPECT_EQ(bytes[2], 3);
  EXPECT_EQ(bytes[3], 15);
  EXPECT_EQ(LoadLE32(&bytes[4]), 0u);
  EXPECT_EQ(LoadLE16(&bytes[8]), header_length);
  EXPECT_EQ(LoadLE16(&bytes[10]), 1 + 6 + 12 + 10 + 8);
  EXPECT_EQ(bytes[28], 0x00);
  EXPECT_EQ(bytes[29], 0x03);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[32 + 64]), 5), std::string("NOTAS"));
  EXPECT_EQ(bytes[32 + 4 * 32], 0x0D);
  EXPECT_EQ(bytes[32 + 4 * 32 + 1], 0x00);
  EXPECT_EQ(bytes.back(), 0x1A);
  const auto memo = ReadFileBytes(dir_.File("clientes.fpt"));
  ASSERT_EQ(memo.size(), 512u);
  EXPECT_EQ(memo[3], 8);  // next free block: 512 / 64
  EXPECT_EQ(memo[7], 64);

  DbfTable::Create(context(), dir_.File("plain.dbf"), {{"A", 'C', 1}});
  EXPECT_EQ(ReadFileBytes(dir_.File("plain.dbf"))[0], 0x03);
}

TEST_F(DbfTableTest, CreateRefusesFieldListsThatCannotBeStored) {
  const std::vector<std::vector<FieldDefinition>> bad = {
      {},
      {{"TOOLONGNAME1", 'C', 5}},
      {{"1ST", 'C', 5}},
      {{"A", 'C', 0}},
      {{"A", 'C', 255}},
      {{"A", 'N', 21}},
      {{"A", 'N', 5, 4}},
      {{"A", 'D', 10}},
      {{"A", 'X', 5}},
      {{"A", 'C', 5}, {"a", 'N', 5}},
  };
  for (const auto& fields : bad) {
    EXPECT_THROW(DbfTable::Create(context(), path_, fields), TableError) << fields.size();
  }
}

TEST_F(DbfTableTest, CopiedStructureCreatesTheSameFields) {
  const std::vector<FieldDefinition> fields = {{"NAME", 'C', 8},  {"AMOUNT", 'N', 10, 2},
                                               {"WHEN", 'D', 8},  {"NOTE", 'M', 10},
                                               {"COUNT", 'I', 4}, {"PRICE", 'Y', 8, 4}};
  auto table = CreateAndOpen(fields);
  const std::string copy = dir_.File("copia.dbf");
  DbfTable::Create(context(), copy, table->Structure());
  auto copied = DbfTable::Open(context(), copy, ShareMode::kShared);
  ASSERT_EQ(copied->fields().size(), fields.size());
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const DbfField& field = copied->fields()[i];
    EXPECT_EQ(field.name, fields[i].name);
    EXPECT_EQ(field.type, fields[i].type);
    EXPECT_EQ(field.length, fields[i].length);
    EXPECT_EQ(field.decimals, fields[i].decimals);
  }
  EXPECT_EQ(copied->record_count(), 0u);
  EXPECT_TRUE(copied->has_memo_file());
}

TEST_F(DbfTableTest, ValuesOfEveryTypeRoundTrip) {
  auto table = CreateAndOpen({{"NAME", 'C', 8},
                              {"AMOUNT", 'N', 10, 2},
                              {"RATE", 'F', 8, 3},
                              {"WHEN", 'D'},
                              {"OK", 'L'},
                              {"NOTE", 'M'},
                              {"COUNT", 'I'},
                              {"RATIO", 'B', 0, 2},
                              {"PRICE", 'Y'},
                              {"STAMP", 'T'}});
  ASSERT_NE(table, nullptr);
  auto record = table->BlankRecord();
  const std::vector<Value> values = {
      Value("ab\xF1"), Value(Numeric{-1234.5, 10, 2}),
      Value(3.25),     Value(Date::FromCivil(2023, 12, 31)),
      Value(true),     Value(std::string(200, 'x')),
      Value(-42),      Value(0.125),
      Value(32.38),    Value("20240315133539"),
  };
  for (std::size_t i = 0; i < values.size(); ++i) table->PutValue(record, i, values[i]);
  const std::uint32_t n = table->AppendRecord(record);
  EXPECT_EQ(n, 1u);
  EXPECT_TRUE(table->IsRecordLocked(1));

  std::vector<std::uint8_t> read(table->record_length());
  table->ReadRecord(1, read);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(&read[1]), 8), "ab\xF1     ");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(&read[9]), 10), "  -1234.50");
  EXPECT_EQ(table->GetValue(read, 0).text(), "ab\xF1     ");
  const Numeric amount = table->GetValue(read, 1).numeric();
  EXPECT_DOUBLE_EQ(amount.value, -1234.5);
  EXPECT_EQ(amount.width, 10);
  EXPECT_EQ(amount.decimals, 2);
  EXPECT_DOUBLE_EQ(table->GetValue(read, 2).number(), 3.25);
  EXPECT_EQ(table->GetValue(read, 3).date(), Date::FromCivil(2023, 12, 31));
  EXPECT_TRUE(table->GetValue(read, 4).logical());
  EXPECT_EQ(table->GetValue(read, 5).text(), std::string(200, 'x'));
  EXPECT_DOUBLE_EQ(table->GetValue(read, 6).number(), -42);
  EXPECT_DOUBLE_EQ(table->GetValue(read, 7).number(), 0.125);
  EXPECT_DOUBLE_EQ(table->GetValue(read, 8).number(), 32.38);
  EXPECT_EQ(LoadLE64(&read[read.size() - 16]), 323800u);  // currency: value x 10000
  EXPECT_EQ(table->GetValue(read, 9).text(), "20240315133539");
  EXPECT_EQ(LoadLE32(&read[read.size() - 8]), 2460385u);  // Julian day of 2024-03-15
}

TEST_F(DbfTableTest, EmptyValuesAndWrongKinds) {
  auto table = CreateAndOpen({{"NAME", 'C', 4},
                              {"N", 'N', 5},
                              {"D", 'D'},
                              {"L", 'L'},
                              {"M", 'M'},
                              {"T", 'T'},
                              {"I", 'I'}});
  auto record = table->BlankRecord();
  EXPECT_EQ(table->GetValue(record, 0).text(), "    ");
  EXPECT_DOUBLE_EQ(table->GetValue(record, 1).number(), 0);
  EXPECT_TRUE(table->GetValue(record, 2).date().empty());
  EXPECT_FALSE(table->GetValue(record, 3).logical());
  EXPECT_EQ(table->GetValue(record, 4).text(), "");
  EXPECT_EQ(table->GetValue(record, 5).text(), std::string(14, ' '));
  EXPECT_THROW(table->PutValue(record, 0, Value(1)), TableError);
  EXPECT_THROW(table->PutValue(record, 1, Value("1")), TableError);
  EXPECT_THROW(table->PutValue(record, 2, Value("20240101")), TableError);
  EXPECT_THROW(table->PutValue(record, 3, Value(1)), TableError);
  EXPECT_THROW(table->PutValue(record, 4, Value(1)), TableError);
  EXPECT_THROW(table->PutValue(record, 5, Value("2024")), TableError);
  EXPECT_THROW(table->PutValue(record, 6, Value(5e9)), TableError);
  // A number too wide for its N field is stored as asterisks, as the runtime does.
  table->PutValue(record, 1, Value(123456));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(&record[5]), 5), "*****");
}

TEST_F(DbfTableTest, MemoGrowsInPlaceWhenItFitsAndMovesOtherwise) {
  auto table = CreateAndOpen({{"NOTE", 'M'}});
  auto record = table->BlankRecord();
  table->PutValue(record, 0, Value(std::string(10, 'a')));  // 8 + 10 bytes: one block
  const std::string first_pointer(reinterpret_cast<char*>(&record[1]), 10);
  EXPECT_EQ(first_pointer, "         8");
  table->PutValue(record, 0, Value(std::string(56, 'b')));  // 64 bytes: still one block
  EXPECT_EQ(std::string(reinterpret_cast<char*>(&record[1]), 10), first_pointer);
  table->PutValue(record, 0, Value(std::string(57, 'c')));  // needs two blocks: moves to 9
  EXPECT_EQ(std::string(reinterpret_cast<char*>(&record[1]), 10), "         9");
  EXPECT_EQ(table->GetValue(record, 0).text(), std::string(57, 'c'));
  table->PutValue(record, 0, Value(""));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(&record[1]), 10), std::string(10, ' '));
  const auto memo = ReadFileBytes(dir_.File("clientes.fpt"));
  EXPECT_EQ(memo[3], 11);  // next free advanced past the two-block value
}

TEST_F(DbfTableTest, MemoHeaderBytesOfTheOtherProgramAreKept) {
  { auto table = CreateAndOpen({{"NOTE", 'M'}}); }
  auto memo = ReadFileBytes(dir_.File("clientes.fpt"));
  const std::string stamp = "STAMP123";
  std::copy(stamp.begin(), stamp.end(), memo.begin() + 8);
  memo[300] = 0x5A;
  WriteFileBytes(dir_.File("clientes.fpt"), memo);
  auto table = DbfTable::Open(context(), path_, ShareMode::kShared);
  auto record = table->BlankRecord();
  table->PutValue(record, 0, Value(std::string(500, 'z')));
  const auto after = ReadFileBytes(dir_.File("clientes.fpt"));
  EXPECT_TRUE(std::equal(memo.begin() + 4, memo.begin() + 512, after.begin() + 4));
}

TEST_F(DbfTableTest, DeletedFlagPackAndZap) {
  auto table = CreateAndOpen({{"N", 'N', 3}}, ShareMode::kExclusive);
  for (int i = 1; i <= 5; ++i) {
    auto record = table->BlankRecord();
    table->PutValue(record, 0, Value(i));
    if (i % 2 == 0) record[0] = kDbfDeletedFlag;
    table->AppendRecord(record);
  }
  table->Pack();
  EXPECT_EQ(table->record_count(), 3u);
  std::vector<std::uint8_t> record(table->record_length());
  for (std::uint32_t i = 1; i <= 3; ++i) {
    table->ReadRecord(i, record);
    EXPECT_DOUBLE_EQ(table->GetValue(record, 0).number(), 2 * i - 1);
  }
  // The size from the file system: where share modes are enforced, the exclusive open keeps
  // any other reader of the file out.
  EXPECT_EQ(std::filesystem::file_size(path_), 32 + 32 + 2 + 3 * 4 + 1u);
  table->Zap();
  EXPECT_EQ(table->RefreshRecordCount(), 0u);
  EXPECT_EQ(std::filesystem::file_size(path_), 32 + 32 + 2 + 1u);
}

TEST_F(DbfTableTest, PackAndZapNeedExclusiveUse) {
  auto table = CreateAndOpen({{"N", 'N', 3}});
  EXPECT_THROW(table->Pack(), TableError);
  EXPECT_THROW(table->Zap(), TableError);
  ASSERT_TRUE(table->LockFile());
  EXPECT_NO_THROW(table->Zap());
}

TEST_F(DbfTableTest, ConflictingShareModesRefuseTheOpen) {
  DbfTable::Create(context(), path_, {{"N", 'N', 3}});
  auto shared = DbfTable::Open(context(), path_, ShareMode::kShared);
  ASSERT_NE(shared, nullptr);
  EXPECT_NE(DbfTable::Open(context(), path_, ShareMode::kShared), nullptr);
  EXPECT_EQ(DbfTable::Open(context(), path_, ShareMode::kExclusive), nullptr);
  shared.reset();
  auto exclusive = DbfTable::Open(context(), path_, ShareMode::kExclusive);
  ASSERT_NE(exclusive, nullptr);
  EXPECT_EQ(DbfTable::Open(context(), path_, ShareMode::kShared), nullptr);
}

TEST_F(DbfTableTest, MissingFileIsATableError) {
  EXPECT_THROW(DbfTable::Open(context(), dir_.File("nothere.dbf"), ShareMode::kShared), TableError);
}

// Damaged files: each case starts from a good two-record table and breaks it.
TEST_F(DbfTableTest, DamagedFilesGiveACleanErrorNamingTheFile) {
  {
    auto table = CreateAndOpen({{"NAME", 'C', 4}, {"NOTE", 'M'}});
    auto record = table->BlankRecord();
    table->PutValue(record, 1, Value("memo"));
    table->AppendRecord(record);
    table->AppendRecord(record);
  }
  const auto good = ReadFileBytes(path_);
  const std::size_t header_length = 32 + 2 * 32 + 2;
  struct Case {
    const char* name;
    std::function<void(std::vector<std::uint8_t>&)> damage;
  };
  const Case cases[] = {
      {"truncated header", [](auto& b) { b.resize(20); }},
      {"truncated field list", [](auto& b) { b.resize(50); }},
      {"no terminator",
       [&](auto& b) {
         b[32 + 64] = 'X';
         b[32 + 65] = 'X';
       }},
      {"record count larger than the file", [](auto& b) { StoreLE32(&b[4], 1000); }},
      {"record length not the sum of fields", [](auto& b) { StoreLE16(&b[10], 99); }},
      {"zero-length field", [](auto& b) { b[32 + 16] = 0; }},
  };
  for (const Case& c : cases) {
    auto bytes = good;
    c.damage(bytes);
    WriteFileBytes(path_, bytes);
    try {
      DbfTable::Open(context(), path_, ShareMode::kShared);
      ADD_FAILURE() << c.name << ": opened";
    } catch (const TableCorruption& e) {
      EXPECT_NE(std::string(e.what()).find(path_), std::string::npos) << c.name << e.what();
    }
  }
  // A memo pointer past the end of the memo file is found when the value is read.
  auto bytes = good;
  std::copy_n("     99999", 10, bytes.begin() + header_length + 5);
  WriteFileBytes(path_, bytes);
  auto table = DbfTable::Open(context(), path_, ShareMode::kShared);
  std::vector<std::uint8_t> record(table->record_length());
  table->ReadRecord(1, record);
  EXPECT_THROW(table->GetValue(record, 1), TableCorruption);
  table->ReadRecord(2, record);
  EXPECT_EQ(table->GetValue(record, 1).text(), "memo");
  std::copy_n("   12x    ", 10, record.begin() + 5);
  EXPECT_THROW(table->GetValue(record, 1), TableCorruption);
}

}  // namespace
}  // namespace morvento::xbase
