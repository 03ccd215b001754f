// The people's tool on a table's production index: --tags, --keys in index order, --check
// finding a record whose key the index does not hold, and --reindex repairing it.
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <regex>

#include <gtest/gtest.h>

#include "common/temp_dir.h"
#include "xbase/area/work_areas.h"

namespace morvento::xbase {
namespace {

// Each test first opens this path only to see whether the tool exists, and skips when it does not.
const std::string kTool = std::string(MORVENTO_BINARY_DIR) + "/morvento-table";

// exit_code stays -1 when the pipe could not be opened or the tool did not exit normally; output
// holds standard output and standard error together.
struct ToolRun {
  int exit_code = -1;
  std::string output;
};

// Joins the arguments into one shell command line without quoting, adds 2>&1 so error messages
// reach the output, reads in 4096-byte chunks until fread returns 0, and decodes the pclose
// status.
ToolRun RunTool(const std::string& arguments) {
  FILE* pipe = ::popen((kTool + " " + arguments + " 2>&1").c_str(), "r");
  ToolRun run;
  char buffer[4096];
  for (size_t n; pipe != nullptr && (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
    run.output.append(buffer, n);
  }
  const int status = pipe == nullptr ? -1 : ::pclose(pipe);
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// Three records: CARLA 41 (record 1), ANA 29 (record 2), BRUNO 35 (record 3). NAME orders them 2,
// 3, 1, and OLDEST keeps only ages over 30, highest first, so it holds records 1 and 3.
TEST(IndexToolTest, ListsChecksAndRebuildsTheProductionIndex) {
  if (std::FILE* f = std::fopen(kTool.c_str(), "r")) {
    std::fclose(f);
  } else {
    GTEST_SKIP() << kTool << " not built";
  }
  testing::TempDir dir;
  platform::PosixFileSystem fs;
  platform::FixedClock clock{{2024, 3, 15, 10, 30, 0}};
  const std::string path = dir.File("people.dbf");
  // A record is 1 deletion byte + 6 + 3 = 10 bytes, which the direct patch below counts on.
  DbfTable::Create({fs, clock}, path, {{"NAME", 'C', 6}, {"AGE", 'N', 3}});
  {
    // The block ends the work areas' lifetime before the tool is run on the files.
    WorkAreas areas({fs, clock});
    WorkArea& area = *areas.Use(path, {}, ShareMode::kExclusive);
    for (const auto& [name, age] : {std::pair{"CARLA", 41}, {"ANA", 29}, {"BRUNO", 35}}) {
      area.AppendBlank();
      area.FieldPut("NAME", Value(name));
      area.FieldPut("AGE", Value(age));
    }
    area.IndexOn({"NAME", "NAME"});
    area.IndexOn({"OLDEST", "AGE", "AGE>30", true});
  }
  const ToolRun tags = RunTool("--tags " + path);
  EXPECT_EQ(tags.exit_code, 0) << tags.output;
  EXPECT_NE(tags.output.find("OLDEST     numeric     8 AGE  FOR AGE>30  DESCENDING"),
            std::string::npos)
      << tags.output;
  // Each line is the record number, a tab and the key. Character keys keep their padding to 6, and
  // the tag name matches regardless of letter case.
  EXPECT_EQ(RunTool("--keys=name " + path).output, "2\tANA   \n3\tBRUNO \n1\tCARLA \n");
  // Numeric keys print with six decimals.
  EXPECT_EQ(RunTool("--keys=OLDEST " + path).output, "1\t41.000000\n3\t35.000000\n");
  EXPECT_EQ(RunTool("--check " + path).exit_code, 0);

  {  // Another program changes a name without telling the index.
    // Writes the table file directly, so the index still holds the old key ANA for record 2.
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    char header[10];
    file.read(header, sizeof header);
    // Bytes 8 and 9 are the header length, low byte first.
    const int header_length = static_cast<unsigned char>(header[8]) | header[9] << 8;
    // Record 2 starts one 10-byte record past the header, and the + 1 skips its deletion flag.
    file.seekp(header_length + 1 * 10 + 1);  // record 2 (10 bytes each), field NAME
    file.write("ZOE   ", 6);
  }
  const ToolRun damaged = RunTool("--check " + path);
  // A check that finds a wrong key exits with 3, and the untouched OLDEST tag is still reported
  // ok.
  EXPECT_EQ(damaged.exit_code, 3);
  // The leaf that holds the stale key is named by its offset (past the 1024-byte file header).
  EXPECT_TRUE(std::regex_search(damaged.output,
                                std::regex("page [1-9][0-9]*: NAME: record 2 has a wrong key")))
      << damaged.output;
  EXPECT_NE(damaged.output.find("OLDEST     ok"), std::string::npos) << damaged.output;

  // After rebuilding, ZOE (record 2) sorts last: 3 BRUNO, 1 CARLA, 2 ZOE. An unknown tag exits
  // with 1.
  EXPECT_EQ(RunTool("--reindex " + path).exit_code, 0);
  EXPECT_EQ(RunTool("--check " + path).exit_code, 0);
  EXPECT_EQ(RunTool("--keys=NAME " + path).output, "3\tBRUNO \n1\tCARLA \n2\tZOE   \n");
  EXPECT_EQ(RunTool("--keys=NOSUCH " + path).exit_code, 1);
}

// The ANSI rule is set only while the tags are built. The tool runs with its own setting, ASCII
// unless --case says otherwise, and an unknown --case value exits with 2.
TEST(IndexToolTest, TagsShowTheLetterCaseRuleOfEachTag) {
  if (std::FILE* f = std::fopen(kTool.c_str(), "r")) {
    std::fclose(f);
  } else {
    GTEST_SKIP() << kTool << " not built";
  }
  testing::TempDir dir;
  platform::PosixFileSystem fs;
  platform::FixedClock clock{{2024, 3, 15, 10, 30, 0}};
  const auto make = [&](const std::string& path, std::vector<std::string> names) {
    DbfTable::Create({fs, clock}, path, {{"NAME", 'C', 6}});
    WorkAreas areas({fs, clock});
    areas.SetLetterCase(LetterCase::kAnsi);
    WorkArea& area = *areas.Use(path, {}, ShareMode::kExclusive);
    for (const std::string& name : names) {
      area.AppendBlank();
      area.FieldPut("NAME", Value(name));
    }
    area.IndexOn({"UNAME", "UPPER(NAME)"});
    area.IndexOn({"PLAIN", "NAME"});
  };
  const std::string accented = dir.File("accented.dbf");
  // This name changes under ANSI UPPER(), so the keys themselves show the rule: "(keys)". In the
  // plain table every name has the same keys under both rules, so the tool can only report its
  // setting.
  make(accented, {"ana", "\xE1ngel"});  // ángel
  const std::string plain = dir.File("plain.dbf");
  make(plain, {"ana", "zoe"});

  const ToolRun shown = RunTool("--tags " + accented);
  EXPECT_EQ(shown.exit_code, 0) << shown.output;
  EXPECT_TRUE(
      std::regex_search(shown.output, std::regex("UNAME .*UPPER\\(NAME\\)  case ANSI \\(keys\\)")))
      << shown.output;
  // A tag without UPPER() has no letter-case rule, shown as "-".
  EXPECT_TRUE(std::regex_search(shown.output, std::regex("PLAIN .* NAME  case -"))) << shown.output;
  // The setting (ASCII by default) differs from what the keys show: the tool says so.
  EXPECT_NE(shown.output.find("claves en mayusculas ANSI"), std::string::npos) << shown.output;

  EXPECT_NE(RunTool("--tags " + plain).output.find("UPPER(NAME)  case ASCII (setting)"),
            std::string::npos);
  EXPECT_NE(RunTool("--case=ansi --tags " + plain).output.find("UPPER(NAME)  case ANSI (setting)"),
            std::string::npos);
  EXPECT_EQ(RunTool("--case=latin --tags " + plain).exit_code, 2);
}

}  // namespace
}  // namespace morvento::xbase
