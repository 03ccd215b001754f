// Several processes (fork) append and replace key fields of one shared table through their own
// work areas while another process scans it in index order. Afterwards no record is lost, every
// record holds what its writer last wrote, every tag verifies clean and walks in key order; the
// reader never failed and never met a record it could not explain. Names begin with accented
// letters too, and a tag on UPPER(NAME) is kept under each letter-case rule.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <map>
#include <random>
#include <regex>

#include <gtest/gtest.h>

#include "common/temp_dir.h"
#include "xbase/area/area_index.h"
#include "xbase/area/work_areas.h"
#include "xbase/core/text.h"

namespace morvento::xbase {
namespace {

constexpr int kWriters = 3;
constexpr int kAppendsPerWriter = 80;
constexpr int kReplacesPerWriter = 80;

// Windows-1252 small and capital n with tilde: the first letter of some names.
constexpr char kSmallEnye = '\xF1';
constexpr char kCapitalEnye = '\xD1';

class IndexSharingTest : public ::testing::TestWithParam<LetterCase> {
 protected:
  void SetUp() override {
    DbfTable::Create({fs_, clock_}, path_, {{"NAME", 'C', 12}, {"AMOUNT", 'N', 8, 1}});
    areas_.SetLetterCase(GetParam());
    WorkArea& area = *areas_.Use(path_, {}, ShareMode::kExclusive);
    area.IndexOn({"NAME", "NAME"});
    area.IndexOn({"AMOUNT", "AMOUNT"});
    area.IndexOn({"BOTH", "NAME+STR(AMOUNT,8,1)", "AMOUNT>=0"});
    area.IndexOn({"UNAME", "UPPER(NAME)"});
    areas_.CloseAll();
  }

  // A writer: appends its records and replaces their key fields, then writes the final value
  // of each of its records ("record name amount" lines) to its report file.
  int RunWriter(int writer) {
    WorkAreas areas({fs_, clock_});
    areas.SetLetterCase(GetParam());
    WorkArea& area = *areas.Use(path_);
    area.OrdSetFocus("BOTH");
    std::mt19937 random(writer + 1);
    std::map<std::uint32_t, std::pair<std::string, double>> mine;
    const auto put = [&](std::uint32_t record) {
      const char first = "W\xF1\xD1"[random() % 3];  // W, small or capital enye
      const std::string name =
          first + std::to_string(writer) + "-" + std::to_string(random() % 500);
      const double amount = static_cast<double>(static_cast<int>(random() % 2000) - 1000) / 10;
      area.FieldPut("NAME", Value(name));
      area.FieldPut("AMOUNT", Value(amount));
      mine[record] = {PadRight(name, 12), amount};
    };
    for (int i = 0; i < kAppendsPerWriter + kReplacesPerWriter; ++i) {
      if (i % 2 == 0 && mine.size() < kAppendsPerWriter) {
        if (!area.AppendBlank()) return 2;
        put(area.RecNo());
      } else {
        auto it = mine.begin();
        std::advance(it, random() % mine.size());
        area.GoTo(it->first);
        while (!area.RLock()) ::usleep(100);
        put(it->first);
      }
    }
    area.Unlock();
    areas.CloseAll();
    std::ofstream report(dir_.File("writer" + std::to_string(writer)));
    for (const auto& [record, value] : mine) {
      report << record << ' ' << value.first << '|' << value.second << '\n';
    }
    return report.good() ? 0 : 3;
  }

  // The reader: scans in the order of the BOTH tag until the writers are done; every record it
  // stands on must be one a writer made (or a blank one being filled in).
  int RunReader() {
    WorkAreas areas({fs_, clock_});
    areas.SetLetterCase(GetParam());
    WorkArea& area = *areas.Use(path_);
    area.OrdSetFocus("BOTH");
    const std::regex written("((W|\xF1|\xD1)[0-9]-[0-9]{1,3})? *");
    int scans = 0;
    const std::uint32_t most = kWriters * kAppendsPerWriter;
    while (scans < 3 || !fs_.Exists(dir_.File("done"))) {
      std::uint32_t steps = 0;
      for (area.GoTop(); !area.Eof(); area.Skip()) {
        if (++steps > 4 * most) return 4;  // walking in circles
        if (area.RecNo() < 1 || area.RecNo() > most) return 5;
        if (!std::regex_match(area.FieldGet("NAME").text(), written)) return 6;
      }
      ++scans;
    }
    return 0;
  }

  template <typename Body>
  pid_t Fork(Body body) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      int code = 1;
      try {
        code = body();
      } catch (const std::exception& error) {
        std::fprintf(stderr, "child failed: %s\n", error.what());
      }
      ::_exit(code);
    }
    return pid;
  }

  testing::TempDir dir_;
  platform::PosixFileSystem fs_;
  platform::FixedClock clock_{{2024, 3, 15, 10, 30, 0}};
  std::string path_ = dir_.File("shared.dbf");
  WorkAreas areas_{{fs_, clock_}};
};

int ExitCode(pid_t pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST_P(IndexSharingTest, WritersAndAReaderInSeparateProcesses) {
  const pid_t reader = Fork([&] { return RunReader(); });
  std::vector<pid_t> writers;
  for (int w = 0; w < kWriters; ++w) writers.push_back(Fork([&, w] { return RunWriter(w); }));
  for (pid_t writer : writers) EXPECT_EQ(ExitCode(writer), 0);
  fs_.Open(dir_.File("done"), platform::OpenMode::kCreateNew);
  EXPECT_EQ(ExitCode(reader), 0);

  // Every record is someone's, and holds what its writer wrote last.
  std::map<std::uint32_t, std::string> expected;
  for (int w = 0; w < kWriters; ++w) {
    std::ifstream report(dir_.File("writer" + std::to_string(w)));
    std::uint32_t record = 0;
    std::string value;
    while (report >> record && std::getline(report, value)) expected[record] = value.substr(1);
  }
  WorkArea& area = *areas_.Use(path_);
  ASSERT_EQ(area.RecCount(), static_cast<std::uint32_t>(kWriters * kAppendsPerWriter));
  ASSERT_EQ(expected.size(), area.RecCount()) << "a record was lost or written twice";
  for (const auto& [record, value] : expected) {
    area.GoTo(record);
    std::ostringstream stored;
    stored << area.FieldGet("NAME").text() << '|' << area.FieldGet("AMOUNT").number();
    EXPECT_EQ(stored.str(), value) << "record " << record;
  }
  for (const std::string& tag : area.indexes().front()->ListTags()) {
    for (const CdxFinding& finding : area.indexes().front()->Verify(tag)) {
      ADD_FAILURE() << tag << " offset " << finding.offset << ": " << finding.what;
    }
  }
  area.OrdSetFocus("NAME");
  std::string previous;
  std::uint32_t seen = 0;
  for (area.GoTop(); !area.Eof(); area.Skip(), ++seen) {
    const std::string name = area.FieldGet("NAME").text();
    EXPECT_LE(previous, name);
    previous = name;
  }
  EXPECT_EQ(seen, area.RecCount());

  // UPPER(NAME) in the order of the rule: the small enye sorts as itself under ASCII and as
  // the capital under ANSI (the other letters of the names have no case to change).
  const auto upper = [&](std::string name) {
    if (GetParam() == LetterCase::kAnsi && name[0] == kSmallEnye) name[0] = kCapitalEnye;
    return name;
  };
  area.OrdSetFocus("UNAME");
  previous.clear();
  seen = 0;
  for (area.GoTop(); !area.Eof(); area.Skip(), ++seen) {
    const std::string key = upper(area.FieldGet("NAME").text());
    EXPECT_LE(previous, key);
    previous = key;
  }
  EXPECT_EQ(seen, area.RecCount());
}

INSTANTIATE_TEST_SUITE_P(LetterCases, IndexSharingTest,
                         ::testing::Values(LetterCase::kAscii, LetterCase::kAnsi),
                         [](const auto& info) { return std::string(LetterCaseName(info.param)); });

}  // namespace
}  // namespace morvento::xbase
