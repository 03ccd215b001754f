/*
 * Checks ParseLockWait, which turns a text number of seconds into milliseconds or nullopt, and
 * ApplyLockWaitSetting, which reads EsperaBloqueo from the Morvento section of Borvel.Ini in the
 * run's directory. A valid value becomes the lock wait of the run's work areas and reaches tables
 * opened afterwards. A missing file or key leaves the default without a word, while an invalid
 * value leaves the default and is logged.
 */
#include "tables/lock_wait_setting.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>

#include "common/temp_dir.h"
#include "platform/file_system.h"
#include "xbase/core/lock_wait.h"

namespace morvento::tables {
namespace {

using std::chrono::milliseconds;

// Accepted are digits with at most one decimal point, with digits on at least one side, from 0 to
// 3600 seconds: "0.5" gives 500 ms and "2." gives 2000 ms. Signs, exponents, a second point,
// units, 3601 and over-long numbers give nullopt.
TEST(LockWaitSettingTest, ValuesInSeconds) {
  struct Case {
    const char* text;
    std::optional<milliseconds> wait;
  };
  const Case cases[] = {
      {"30", milliseconds(30'000)},
      {"0.5", milliseconds(500)},
      {"0", milliseconds(0)},
      {"2.", milliseconds(2'000)},
      {".25", milliseconds(250)},
      {"3600", milliseconds(3'600'000)},
      {"", std::nullopt},
      {".", std::nullopt},
      {"diez", std::nullopt},
      {"-1", std::nullopt},
      {"1e3", std::nullopt},
      {"1.2.3", std::nullopt},
      {"5 s", std::nullopt},
      {"3601", std::nullopt},
      {"99999999999999999999", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseLockWait(c.text), c.wait);
  }
}

// Same services as the other fixture, but the settings file is written with a plain output stream.
class LockWaitSettingRunTest : public ::testing::Test {
 protected:
  void WriteSettings(const std::string& text) {
    // Binary mode writes the "\r\n" pairs exactly as given.
    std::ofstream(dir_.File("Borvel.Ini"), std::ios::binary) << text;
  }

  testing::TempDir dir_;
  platform::PosixFileSystem fs_;
  platform::FixedClock clock_{{2024, 5, 31, 10, 0, 0}};
  platform::ShellCommandRunner commands_;
  RunContext run_{RunServices{fs_, clock_, commands_}, dir_.path()};
};

TEST_F(LockWaitSettingRunTest, TheSettingReachesEveryTableOpenedAfterIt) {
  // The key sits in a second section after another one, so the whole file is searched for the
  // Morvento section.
  WriteSettings("[Drive]\r\nServer=srv\r\n[Morvento]\r\nEsperaBloqueo=0.25\r\n");
  // Only the run is passed, so the file is read from the directory the run was built with,
  // dir_.path().
  ApplyLockWaitSetting(run_);
  EXPECT_EQ(run_.areas().lock_wait(), milliseconds(250));
  const std::string path = dir_.File("t.dbf");
  xbase::DbfTable::Create({fs_, clock_}, path, {{"A", 'C', 1}});
  // The table is opened after the setting, and its context gets the run's wait of 250 ms.
  xbase::WorkArea* area = run_.areas().Use(path);
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(area->table().context().lock_wait, milliseconds(250));
  // A valid value writes nothing to the log.
  EXPECT_TRUE(run_.log_text().empty());
}

TEST_F(LockWaitSettingRunTest, WithoutAValidValueTheDefaultHolds) {
  // No file, no key: nothing to say. A value that is no number of seconds: a log line.
  ApplyLockWaitSetting(run_);
  // The section exists but has no EsperaBloqueo key, which is also silent.
  WriteSettings("[Morvento]\r\nMayusculas=ANSI\r\n");
  ApplyLockWaitSetting(run_);
  EXPECT_EQ(run_.areas().lock_wait(), xbase::kDefaultLockWait);
  EXPECT_TRUE(run_.log_text().empty());

  WriteSettings("[Morvento]\r\nEsperaBloqueo=diez\r\n");
  ApplyLockWaitSetting(run_);
  EXPECT_EQ(run_.areas().lock_wait(), xbase::kDefaultLockWait);
  // The message names the key, the file and the bad value, and reports the wait that stays in
  // force, 30 seconds.
  EXPECT_NE(run_.log_text().find("Valor no valido de EsperaBloqueo en Borvel.Ini: diez; se espera "
                                 "30 segundos\r\n"),
            std::string::npos)
      << run_.log_text();
}

}  // namespace
}  // namespace morvento::tables
