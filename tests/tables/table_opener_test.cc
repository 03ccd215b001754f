/*
 * Checks the plain table openers. These cover variable names taken from table paths, NameFilePlain
 * finding files under userpath whatever their case, asking again through the batch answers when
 * another open holds the table, and NameFileDos's log line and ErrNameF.txt marker. They also
 * cover IsSafeTableLocation, BlockRec's retries on a held record, and temporary tables named from
 * CLAVE.CFG. The fixture builds "datos" with Principa and Ventas and a CLAVE.CFG at the temp root
 * whose MAINPATH points at "datos", then sets userpath and the process settings. Forked processes
 * hold real locks, so the contention crosses processes.
 */
#include "tables/table_opener.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "common/temp_dir.h"
#include "platform/file_system.h"
#include "tables/clave_cfg.h"
#include "tables/temp_tables.h"

namespace morvento::tables {
namespace {

using xbase::Value;

class TableOpenerTest : public ::testing::Test {
 protected:
  // CLAVE.CFG gets one record; its CNAMETEM starts blank and holds the last temporary name handed
  // out.
  TableOpenerTest() {
    std::filesystem::create_directories(dir_.File("datos/Principa"));
    std::filesystem::create_directories(dir_.File("datos/Ventas"));
    xbase::TableContext context{fs_, clock_};
    xbase::DbfTable::Create(context, dir_.File("datos/Principa/System.Cfg"), {{"SNAME", 'C', 10}});
    xbase::DbfTable::Create(context, dir_.File("datos/Ventas/RENPED.DBF"), {{"RCOD", 'C', 4}});
    xbase::DbfTable::Create(context, dir_.File("CLAVE.CFG"),
                            {{"MAINPATH", 'C', 100}, {"CNAMETEM", 'C', 8}});
    xbase::WorkAreas areas(context);
    xbase::WorkArea* clave =
        areas.Use(dir_.File("CLAVE.CFG"), "CLAVE", xbase::ShareMode::kExclusive);
    clave->AppendBlank();
    clave->FieldPut("MAINPATH", Value(dir_.File("datos")));
    areas.CloseAll();
    run_.userpath = UserPathFrom(dir_.File("datos"));
    run_.ApplyProcessSettings();
  }

  // Reads CNAMETEM through a separate shared area and closes it again, so it sees what OpenTmp
  // stored.
  std::string StoredName() {
    xbase::WorkArea* clave = run_.areas().Use(ClavePath(run_), "CHECK", xbase::ShareMode::kShared);
    std::string name = clave->FieldGet("CNAMETEM").text();
    run_.areas().Close("CHECK");
    return name;
  }

  testing::TempDir dir_;
  platform::PosixFileSystem fs_;
  platform::FixedClock clock_{{2024, 5, 31, 10, 0, 0}};
  platform::ShellCommandRunner commands_;
  RunContext run_{RunServices{fs_, clock_, commands_}, dir_.path()};
};

TEST_F(TableOpenerTest, VariableNamesAndPlainOpens) {
  // The variable name is the last path part in upper case, without its extension.
  EXPECT_EQ(TableVariableName("Principa\\System.Cfg"), "SYSTEM");
  EXPECT_EQ(TableVariableName("Ventas\\Facturas"), "FACTURAS");
  // The file is found whatever the case the name is written in, without ".DBF" for .Cfg.
  EXPECT_EQ(NameFilePlain(run_, "Principa\\System.Cfg"), run_.userpath + "\\Principa\\System.Cfg");
  EXPECT_TRUE(run_.areas().IsOpen("SYSTEM"));
  NameFilePlain(run_, "VEntas\\REnPed");
  // The table opened last becomes current, under an alias taken from the file name in upper case.
  EXPECT_EQ(run_.areas().current()->alias(), "RENPED");
  // A missing table opens nothing and reports nothing.
  NameFilePlain(run_, "Ventas\\NoSuch");
  EXPECT_FALSE(run_.areas().IsOpen("NOSUCH"));
  EXPECT_EQ(run_.log_text(), "");
}

TEST_F(TableOpenerTest, RefusedOpenAsksAndLogsThenCancels) {
  xbase::TableContext context{fs_, clock_};
  // A second WorkAreas in the same process holds RENPED exclusively, so run_'s open is refused.
  xbase::WorkAreas other(context);
  ASSERT_NE(other.Use(dir_.File("datos/Ventas/RENPED.DBF"), "HELD", xbase::ShareMode::kExclusive),
            nullptr);
  // Two retries mean three askings: two answered Retry and a final Cancel.
  run_.batch_answers().retries = 2;
  NameFilePlain(run_, "Ventas\\RenPed");
  EXPECT_FALSE(run_.areas().IsOpen("RENPED"));
  // Asked three times: twice answered Retry, then Cancel.
  const std::string question =
      "ERROR DE APERTURA: Atenci\xF3n no se puede tener acceso a RENPED no siga con este "
      "proceso !!!\r\n";
  std::string log = run_.log_text();
  int asked = 0;
  // Counts each occurrence by searching again from one past the previous match.
  for (std::size_t at = log.find(question); at != std::string::npos;
       at = log.find(question, at + 1))
    ++asked;
  EXPECT_EQ(asked, 3);
  // Quiet opens ask nothing.
  NameFilePlain(run_, "Ventas\\RenPed", {.quiet = true});
  EXPECT_EQ(run_.log_text(), log);
}

TEST_F(TableOpenerTest, NameFileDosLogsAndWritesTheMarker) {
  // No Facturas table exists in this fixture, so the open fails.
  NameFileDos(run_, "Ventas\\Facturas");
  EXPECT_NE(run_.log_text().find("La tabla " + run_.userpath +
                                 "\\Ventas\\Facturas.DBF no esta "
                                 "disponible\r\n"),
            std::string::npos);
  // The marker goes to the run's directory and holds the full path, with no line end.
  std::ifstream marker(dir_.File("ErrNameF.txt"));
  std::string text((std::istreambuf_iterator<char>(marker)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, run_.userpath + "\\Ventas\\Facturas.DBF");
}

TEST_F(TableOpenerTest, SafeTableLocations) {
  struct Case {
    const char* folder;
    const char* table;
    bool safe;
  };
  // Only a relative folder with no ".." part, no drive and no leading slash of either kind is
  // safe, and only with a non-empty table name that has no separator and is not "..".
  const Case cases[] = {
      {"Ventas", "Clientes", true},   {"Ventas\\Sub", "T", true}, {"..", "Clientes", false},
      {"Ventas\\..\\..", "X", false}, {"C:\\", "X", false},       {"\\etc", "passwd", false},
      {"/etc", "passwd", false},      {"Ventas", "..\\x", false}, {"Ventas", "a/b", false},
      {"Ventas", "", false},          {"Ventas", "..", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.folder) + " | " + c.table);
    EXPECT_EQ(IsSafeTableLocation(c.folder, c.table), c.safe);
  }
}

TEST_F(TableOpenerTest, RecordLockRetriesAndLogs) {
  // run_ opens RENPED shared and adds record 1, then unlocks it so the child can lock it.
  xbase::WorkArea* mine =
      run_.areas().Use(dir_.File("datos/Ventas/RENPED.DBF"), "RENPED", xbase::ShareMode::kShared);
  ASSERT_TRUE(mine->AppendBlank());
  mine->Unlock();
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t holder = fork();
  // The child locks record 1, reports "y" or "n", then pauses until the parent kills it, so the
  // lock is held for the whole of BlockRec.
  if (holder == 0) {
    xbase::TableContext context{fs_, clock_};
    xbase::WorkAreas areas(context);
    xbase::WorkArea* area =
        areas.Use(dir_.File("datos/Ventas/RENPED.DBF"), "R", xbase::ShareMode::kShared);
    const bool locked = area->RLock();
    (void)!write(ready[1], locked ? "y" : "n", 1);
    pause();
    _exit(0);
  }
  char answer = 0;
  ASSERT_EQ(read(ready[0], &answer, 1), 1);
  ASSERT_EQ(answer, 'y');
  // BlockRec gives up while the record is held and returns false, logging the table and record
  // number on each try, 99 times in all.
  EXPECT_FALSE(BlockRec(run_));
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  const std::string line = "Intentando acceder tabla RENPED 1\r\n";
  int lines = 0;
  for (std::size_t at = run_.log_text().find(line); at != std::string::npos;
       at = run_.log_text().find(line, at + 1))
    ++lines;
  EXPECT_EQ(lines, 99);
  // The holder is gone: the lock is free again.
  EXPECT_TRUE(BlockRec(run_));
}

TEST_F(TableOpenerTest, TemporaryTablesTakeNamesUnderTheLockAndAreRemoved) {
  // AAAAAABA.TMP is in GTemp already: the name after AAAAAAAZ is skipped.
  std::filesystem::create_directories(dir_.File("GTemp"));
  {
    // Stores AAAAAAAZ so the next name carries over to AAAAAABA; that file already exists, so
    // OpenTmp moves on to AAAAAABB. The write is made under a record lock and is committed when
    // the area closes.
    xbase::WorkArea* clave = run_.areas().Use(ClavePath(run_), "CLAVE", xbase::ShareMode::kShared);
    clave->RLock();
    clave->FieldPut("CNAMETEM", Value("AAAAAAAZ"));
    run_.areas().Close("CLAVE");
  }
  std::ofstream(dir_.File("GTemp/AAAAAABA.TMP")) << "x";
  // The memo field makes OpenTmp create an .FPT file beside the .TMP.
  const auto path = OpenTmp(run_, "Tempo", {{"TCOD", 'C', 6}, {"TOBS", 'M', 10}});
  ASSERT_TRUE(path);
  // The path returned is relative: the GTemp folder and the new name with .TMP.
  EXPECT_EQ(*path, "GTemp\\AAAAAABB.TMP");
  ASSERT_NE(run_.areas().current(), nullptr);
  EXPECT_EQ(run_.areas().current()->alias(), "TEMPO");
  EXPECT_EQ(StoredName(), "AAAAAABB");
  EXPECT_TRUE(std::filesystem::exists(dir_.File("GTemp/AAAAAABB.TMP")));
  EXPECT_TRUE(std::filesystem::exists(dir_.File("GTemp/AAAAAABB.FPT")));
  // Cerrar closes the temporary area and deletes both of its files.
  Cerrar(run_);
  EXPECT_FALSE(run_.areas().IsOpen("TEMPO"));
  EXPECT_FALSE(std::filesystem::exists(dir_.File("GTemp/AAAAAABB.TMP")));
  EXPECT_FALSE(std::filesystem::exists(dir_.File("GTemp/AAAAAABB.FPT")));
}

// Four processes each open five temporary tables at once and write each name, or "none", to a
// pipe; all 20 names must be present and distinct.
TEST_F(TableOpenerTest, ConcurrentRunsNeverShareATemporaryName) {
  constexpr int kRuns = 4;
  constexpr int kTablesEach = 5;
  int names[2];
  ASSERT_EQ(pipe(names), 0);
  std::vector<pid_t> children;
  for (int i = 0; i < kRuns; ++i) {
    pid_t pid = fork();
    if (pid == 0) {
      // Real waits between lock tries, as in a real run.
      platform::SystemClock clock;
      RunContext run{RunServices{fs_, clock, commands_}, dir_.path()};
      for (int k = 0; k < kTablesEach; ++k) {
        auto path = OpenTmp(run, "T" + std::to_string(k), {{"A", 'C', 1}});
        std::string line = (path ? *path : std::string("none")) + "\n";
        (void)!write(names[1], line.data(), line.size());
      }
      run.areas().CloseAll();
      _exit(0);
    }
    children.push_back(pid);
  }
  // The parent closes its write end, so read sees end of file once every child has exited.
  close(names[1]);
  for (pid_t pid : children) waitpid(pid, nullptr, 0);
  std::string all;
  char buf[256];
  for (ssize_t n; (n = read(names[0], buf, sizeof buf)) > 0;) all.append(buf, n);
  std::set<std::string> unique;
  std::size_t count = 0;
  // Splits on newlines, counting the lines and gathering the distinct names.
  for (std::size_t start = 0, end; (end = all.find('\n', start)) != std::string::npos;
       start = end + 1, ++count) {
    unique.insert(all.substr(start, end - start));
  }
  EXPECT_EQ(count, static_cast<std::size_t>(kRuns * kTablesEach));
  EXPECT_EQ(unique.size(), count);
  EXPECT_EQ(unique.count("none"), 0u);
}

}  // namespace
}  // namespace morvento::tables
