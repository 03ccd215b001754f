/*
 * Checks that ApplyLetterCaseSetting reads the Mayusculas key of the Morvento section of
 * Borvel.Ini in the given directory and sets the run's letter-case rule. That rule decides whether
 * UPPER changes bytes above 127 as well as plain letters. The table-driven test starts each run on
 * the opposite rule, so only a setting that really changes it passes, and it checks the rule, an
 * UPPER result and the log. The second test indexes a table before the setting is applied, seeks
 * an accented key under ANSI, then reopens the table from a run on ASCII to see the mismatch
 * logged.
 */
#include "tables/letter_case_setting.h"

#include <gtest/gtest.h>

#include "common/temp_dir.h"
#include "platform/file_system.h"
#include "platform/whole_file.h"
#include "xbase/core/text.h"

namespace morvento::tables {
namespace {

using xbase::LetterCase;
using xbase::Value;

// Members are built in declaration order, so run_ comes last and is built after the file system,
// clock and command runner it is given.
class LetterCaseSettingTest : public ::testing::Test {
 protected:
  // Borvel.Ini in the temp directory is the file ApplyLetterCaseSetting is given through
  // dir_.path().
  void WriteSettings(const std::string& text) {
    platform::WriteWholeFile(fs_, dir_.File("Borvel.Ini"), text);
  }

  testing::TempDir dir_;
  platform::PosixFileSystem fs_;
  platform::FixedClock clock_{{2024, 5, 31, 10, 0, 0}};
  platform::ShellCommandRunner commands_;
  RunContext run_{RunServices{fs_, clock_, commands_}, dir_.path()};
};

TEST_F(LetterCaseSettingTest, TheSettingsFileNamesTheRuleOfTheRun) {
  struct Case {
    const char* file;  // nullptr: no settings file
    LetterCase rule;
    const char* logged;  // part of the log line; nullptr: nothing logged
  };
  // A missing file, a missing section or an explicit ASCII gives ASCII; section and key match
  // whatever their case, with blanks around '=' and LF-only line ends; an unknown value also gives
  // ASCII but is logged.
  const Case cases[] = {
      {nullptr, LetterCase::kAscii, nullptr},
      {"[Drive]\r\nServer=S1\r\n", LetterCase::kAscii, nullptr},
      {"[Morvento]\r\nMayusculas=ANSI\r\n", LetterCase::kAnsi, nullptr},
      {"[morvento]\nmayusculas = ansi\n", LetterCase::kAnsi, nullptr},
      {"[Morvento]\r\nMayusculas=ASCII\r\n", LetterCase::kAscii, nullptr},
      {"[Morvento]\r\nMayusculas=Latin1\r\n", LetterCase::kAscii, "Mayusculas=Latin1 no es"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file ? c.file : "(no file)");
    // Removes the previous case's file, so the first case really runs with no settings file.
    fs_.Remove(dir_.File("Borvel.Ini"));
    if (c.file) WriteSettings(c.file);
    // A fresh run per case keeps one case's log text out of the next case's checks.
    RunContext run{RunServices{fs_, clock_, commands_}, dir_.path()};
    // Starts on the other rule: for an expected kAnsi the run starts at kAscii, so
    // ApplyLetterCaseSetting must change it for the check to pass.
    run.SetLetterCase(LetterCase::kAnsi == c.rule ? LetterCase::kAscii : LetterCase::kAnsi);
    ApplyLetterCaseSetting(run, dir_.path());
    EXPECT_EQ(run.letter_case(), c.rule);
    // The literal is split because a hex escape takes every following hex digit, so "\xF1and"
    // would read the 'a' into the escape.
    const std::string upper = run.Evaluate(
                                     "UPPER('\xF1"
                                     "and\xFA')")
                                  .text();
    // Under ANSI both high bytes change along with "and"; under ASCII only "and" becomes "AND" and
    // the high bytes stay as they were.
    EXPECT_EQ(upper, c.rule == LetterCase::kAnsi ? "\xD1"
                                                   "AND\xDA"
                                                 : "\xF1"
                                                   "AND\xFA");
    // Only the unknown value writes to the log; falling back to ASCII for a missing file or key is
    // silent.
    if (c.logged) {
      EXPECT_NE(run.log_text().find(c.logged), std::string::npos) << run.log_text();
    } else {
      EXPECT_EQ(run.log_text(), "");
    }
  }
}

// The run's rule reaches the indexes it opens, and a tag that follows the other rule is logged
// in the run's log.
TEST_F(LetterCaseSettingTest, IndexesOfTheRunFollowTheSettingAndLogATagOfTheOtherRule) {
  const std::string path = dir_.File("NAMES.DBF");
  {
    // The table is created and indexed in its own WorkAreas, outside the run, and closed at the
    // end of the block before any setting is applied.
    xbase::WorkAreas areas({fs_, clock_});
    xbase::DbfTable::Create({fs_, clock_}, path, {{"NAME", 'C', 8}});
    xbase::WorkArea& area = *areas.Use(path, {}, xbase::ShareMode::kExclusive);
    area.AppendBlank();
    area.FieldPut("NAME", Value(std::string("ana")));
    area.IndexOn({"UNAME", "UPPER(NAME)"});  // no accented key yet: it shows no rule
  }
  WriteSettings("[Morvento]\r\nMayusculas=ANSI\r\n");
  // The setting is applied before the run opens the table, so the area opened through run_.areas()
  // works under ANSI.
  ApplyLetterCaseSetting(run_, dir_.path());
  xbase::WorkArea& area = *run_.areas().Use(path, {}, xbase::ShareMode::kExclusive);
  area.AppendBlank();
  area.FieldPut("NAME", Value(std::string("\xF1"
                                          "and\xFA")));
  area.Flush();
  // The tag made before the setting must still be there after the reopen.
  ASSERT_TRUE(area.OrdSetFocus("UNAME"));
  EXPECT_TRUE(
      area.Seek(Value(std::string("\xD1"
                                  "AND\xDA"))));
  EXPECT_EQ(area.RecNo(), 2u);
  // Nothing is logged here: the tag held only the unaccented key, so its rule could not clash with
  // ANSI.
  EXPECT_EQ(run_.log_text(), "");
  // Closes the exclusive use, so the other run can open the table exclusively too.
  run_.areas().CloseAll();

  // Another installation running ASCII opens the same table: the tag shows ANSI now.
  RunContext other{RunServices{fs_, clock_, commands_}, dir_.path()};
  // This run is set to ASCII directly and reads no settings file.
  other.SetLetterCase(LetterCase::kAscii);
  other.areas().Use(path, {}, xbase::ShareMode::kExclusive);
  // The log names the tag and the rule its stored keys follow.
  EXPECT_NE(other.log_text().find("etiqueta UNAME: claves en mayusculas ANSI"), std::string::npos)
      << other.log_text();
}

}  // namespace
}  // namespace morvento::tables
