// Writers killed half-way: forked processes append, replace, delete and recall records of a
// shared table with three tags (character, numeric, and a compound of character and date) and
// a memo field, one after another, each killed with SIGKILL after a random number of
// microseconds. After every kill the table must open, every record a writer saw committed must
// be there once with its values, its deletion mark and its memo, and whatever the index lost
// must be something a reindex repairs; every few kills, and at the end, a reindex of the table
// itself must leave every tag clean.
//
// A writer tells the parent what it does through a report file: a line before each write
// (intent) and a line once the write has returned (commit). A write killed between the two
// may or may not have reached the table; the parent accepts either outcome and then holds
// whichever it finds to the same rules as a committed one. A memo that still fits its blocks
// is rewritten in place when the field is put, before the record itself is written at the
// unlock, so a replace killed between the two may also leave the new memo beside the old
// fields; the parent accepts that third outcome too, and counts it.
//
// MORVENTO_CRASH_LOOPS sets the number of kills (60 by default); MORVENTO_CRASH_SEED replays
// the random choices of a run (the kill moments still depend on the machine's timing).
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "common/child_process.h"
#include "common/crash_campaign.h"
#include "common/faulty_file_system.h"
#include "common/index_findings.h"
#include "common/reliability_figures.h"
#include "common/temp_dir.h"
#include "xbase/area/area_index.h"
#include "xbase/area/work_areas.h"
#include "xbase/cdx/cdx_error.h"
#include "xbase/cdx/cdx_format.h"
#include "xbase/core/date.h"
#include "xbase/core/text.h"

namespace morvento::xbase {
namespace {

constexpr int kDefaultKills = 60;
constexpr int kKillsBetweenReindexes = 20;
// Long enough for a writer to open the table and get through a few dozen writes; short
// enough that many kills land while it opens, appends or replaces.
constexpr std::uint32_t kMostMicrosecondsBeforeKill = 40'000;
// Past this size writers mostly replace, so that the checks after each kill stay quick.
constexpr std::uint32_t kRecordsBeforeMostlyReplacing = 2'500;

constexpr int kNameLength = 10;
// Memos from empty to several blocks of a new memo file (kFptNewFileBlockSize), so that a
// rewrite sometimes fits the blocks the memo has and sometimes needs new ones.
constexpr std::size_t kLongestNote = 300;

// A memo's text: its tag (which ends in '|') repeated up to its length; the report carries
// only the tag and the length.
std::string NoteText(const std::string& tag, std::size_t length) {
  std::string text;
  while (text.size() < length) text += tag;
  return text.substr(0, length);
}

struct Row {
  std::string id;    // "W<loop>-<n>", unique over the run
  std::string name;  // blank-padded to kNameLength
  std::int64_t cents = 0;
  std::int64_t julian = 0;
  bool deleted = false;
  std::string note;  // the NOTE memo

  // The fields the record itself holds (the memo lives in the memo file).
  bool SameRecord(const Row& other) const {
    return name == other.name && cents == other.cents && julian == other.julian &&
           deleted == other.deleted;
  }
  bool SameValues(const Row& other) const { return SameRecord(other) && note == other.note; }
};

std::ostream& operator<<(std::ostream& out, const Row& row) {
  return out << row.id << " '" << row.name << "' " << row.cents << " " << row.julian
             << (row.deleted ? " deleted" : "") << " memo of " << row.note.size();
}

// One line of a writer's report: kind, record number (0 for an append not yet made), row
// (id, name, cents, julian day, deletion mark, memo tag and length).
//   a  about to append      A  appended and written
//   r  about to replace     R  replaced
//   d  about to delete or recall (the row as it will be)   D  deleted or recalled
//   E  the writer met an error (the rest of the line is the message)
struct ReportLine {
  char kind = 0;
  std::uint32_t record = 0;
  Row row;
  std::string error;
};

std::vector<ReportLine> ReadReport(const std::string& path) {
  std::vector<ReportLine> lines;
  std::ifstream in(path);
  std::string text;
  // A line the kill cut short has no newline at its end; std::getline cannot tell, so the
  // writer ends every line with '.' and a cut line is one without it.
  while (std::getline(in, text)) {
    if (text.empty() || text.back() != '.') break;
    text.pop_back();
    ReportLine line;
    std::istringstream fields(text);
    fields >> line.kind;
    if (line.kind == 'E') {
      std::getline(fields, line.error);
    } else {
      std::string name, note_tag;
      std::size_t note_length = 0;
      fields >> line.record >> line.row.id >> name >> line.row.cents >> line.row.julian >>
          line.row.deleted >> note_tag >> note_length;
      line.row.name = PadRight(name, kNameLength);
      line.row.note = NoteText(note_tag, note_length);
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

class CrashLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DbfTable::Create(context_, path_,
                     {{"ID", 'C', 12},
                      {"NAME", 'C', kNameLength},
                      {"AMOUNT", 'N', 10, 2},
                      {"DAY", 'D'},
                      {"NOTE", 'M'}});
    WorkAreas areas(context_);
    WorkArea& area = *areas.Use(path_, {}, ShareMode::kExclusive);
    area.IndexOn({"NAME", "NAME"});
    area.IndexOn({"AMOUNT", "AMOUNT"});
    area.IndexOn({"NAMEDAY", "NAME+DTOS(DAY)"});
  }

  // The writer of loop `loop`: appends, replaces, deletes and recalls until it is killed. Every
  // write is the one a program's write action makes: append blank (or lock), put the fields or
  // the mark, unlock.
  bool RunWriter(int loop, std::uint64_t seed, const std::string& report_path) {
    const int report = ::open(report_path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (report < 0) return false;
    const auto say = [&](char kind, std::uint32_t record, const Row& row) {
      const std::size_t bar = row.note.find('|');
      const std::string tag = bar == std::string::npos ? "-" : row.note.substr(0, bar + 1);
      const std::string line = std::string(1, kind) + " " + std::to_string(record) + " " + row.id +
                               " " + RTrim(row.name) + " " + std::to_string(row.cents) + " " +
                               std::to_string(row.julian) + " " + (row.deleted ? "1" : "0") + " " +
                               tag + " " + std::to_string(row.note.size()) + ".\n";
      // One write call per line: a kill lands before or after it, never inside.
      return ::write(report, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    };
    std::mt19937_64 random(seed);
    const auto fresh_values = [&](Row& row) {
      row.name = PadRight("N" + std::to_string(random() % 400), kNameLength);
      row.cents = static_cast<std::int64_t>(random() % 2'000'000) - 1'000'000;
      row.julian =
          Date::FromCivil(2000, 1, 1).julian() + static_cast<std::int64_t>(random() % 9000);
      const std::string tag = "m" + std::to_string(random() % 1000) + "|";
      // At least the tag, so that the tag can be read back from the text.
      row.note = NoteText(tag, random() % 4 == 0 ? 0 : tag.size() + random() % kLongestNote);
    };
    try {
      WorkAreas areas(context_);
      WorkArea* opened = areas.Use(path_);
      if (opened == nullptr) throw std::runtime_error("the table was refused");
      WorkArea& area = *opened;
      const auto put = [&](const Row& row) {
        area.FieldPut("NAME", Value(row.name));
        area.FieldPut("AMOUNT", Value(static_cast<double>(row.cents) / 100));
        area.FieldPut("DAY", Value(Date::FromJulian(row.julian)));
        area.FieldPut("NOTE", Value(row.note));
      };
      for (int n = 0;; ++n) {
        const std::uint32_t count = area.RecCount();
        const unsigned append_percent = count < kRecordsBeforeMostlyReplacing ? 60 : 10;
        const unsigned choice = static_cast<unsigned>(random() % 100);
        if (count == 0 || choice < append_percent) {
          Row row;
          row.id = "W" + std::to_string(loop) + "-" + std::to_string(n);
          fresh_values(row);
          if (!say('a', 0, row)) return false;
          if (!area.AppendBlank()) throw std::runtime_error("append refused");
          area.FieldPut("ID", Value(row.id));
          put(row);
          area.Unlock();
          if (!say('A', area.RecNo(), row)) return false;
        } else {
          const std::uint32_t record = 1 + static_cast<std::uint32_t>(random() % count);
          area.GoTo(record);
          while (!area.RLock()) ::usleep(100);
          Row row;
          row.id = RTrim(area.FieldGet("ID").text());
          if (row.id.empty()) {
            area.Unlock();  // an append a kill stopped before its fields were written
            continue;
          }
          if (choice >= 85) {
            // Delete or recall: the rest of the row stays as the table holds it.
            row.name = area.FieldGet("NAME").text();
            row.cents = std::llround(area.FieldGet("AMOUNT").number() * 100);
            row.julian = area.FieldGet("DAY").date().julian();
            row.note = area.FieldGet("NOTE").text();
            row.deleted = !area.Deleted();
            if (!say('d', record, row)) return false;
            if (row.deleted) {
              area.Delete();
            } else {
              area.Recall();
            }
            area.Unlock();
            if (!say('D', record, row)) return false;
            continue;
          }
          row.deleted = area.Deleted();
          fresh_values(row);
          if (!say('r', record, row)) return false;
          put(row);
          area.Unlock();
          if (!say('R', record, row)) return false;
        }
      }
    } catch (const std::exception& error) {
      const std::string line = std::string("E ") + error.what() + ".\n";
      (void)!::write(report, line.data(), line.size());
    }
    ::close(report);
    return false;
  }

  // Takes in what writer `loop` reported and compares the table with the model. Answers the
  // error the writer met, if any.
  std::optional<std::string> CheckAfterKill(int loop, const std::string& report_path) {
    std::optional<ReportLine> pending;
    std::optional<std::string> writer_error;
    for (const ReportLine& line : ReadReport(report_path)) {
      switch (line.kind) {
        case 'a':
        case 'r':
        case 'd':
          pending = line;
          break;
        case 'A': {
          const auto held = model_.find(line.record);
          if (held != model_.end()) {
            ADD_FAILURE() << "loop " << loop << ": append " << line.row << " got record "
                          << line.record << ", which holds " << held->second;
          }
          model_[line.record] = line.row;
          pending.reset();
          break;
        }
        case 'R':
        case 'D':
          model_[line.record] = line.row;
          pending.reset();
          break;
        case 'E':
          // The record may have been written before the index refused its keys: what was
          // pending stays possible.
          writer_error = line.error;
          break;
      }
    }
    CheckRecords(loop, pending);
    return writer_error;
  }

  void CheckRecords(int loop, const std::optional<ReportLine>& pending) {
    WorkAreas areas(context_);
    WorkArea* area = nullptr;
    try {
      area = areas.Use(path_);
    } catch (const std::exception& error) {
      ADD_FAILURE() << "loop " << loop << ": the table does not open: " << error.what();
      return;
    }
    ASSERT_NE(area, nullptr) << "loop " << loop << ": the table was refused";
    area->OrdSetFocus(0);
    const std::uint32_t count = area->RecCount();
    std::set<std::string> ids;
    for (std::uint32_t record = 1; record <= count; ++record) {
      area->GoTo(record);
      Row found{RTrim(area->FieldGet("ID").text()),
                area->FieldGet("NAME").text(),
                std::llround(area->FieldGet("AMOUNT").number() * 100),
                area->FieldGet("DAY").date().julian(),
                area->Deleted(),
                area->FieldGet("NOTE").text()};
      const auto held = model_.find(record);
      if (found.id.empty()) {
        if (held != model_.end()) {
          ADD_FAILURE() << "loop " << loop << ": record " << record << " lost: " << held->second;
          ++records_lost_;
        }
        continue;
      }
      ++records_checked_;
      if (!ids.insert(found.id).second) {
        ADD_FAILURE() << "loop " << loop << ": " << found.id << " stored twice";
      }
      const bool pending_here = pending && (pending->kind == 'a' || pending->record == record) &&
                                pending->row.id == found.id;
      const bool held_here = held != model_.end() && held->second.id == found.id;
      if (held_here && held->second.SameValues(found)) continue;
      if (pending_here && pending->row.SameValues(found)) {
        model_[record] = found;  // the interrupted write reached the table: it stays
        continue;
      }
      if (pending_here && pending->kind == 'r' && held_here && held->second.SameRecord(found) &&
          found.note == pending->row.note) {
        ++memos_ahead_of_their_record_;  // the memo was rewritten in place, the record not yet
        model_[record] = found;
        continue;
      }
      if (held == model_.end()) {
        ADD_FAILURE() << "loop " << loop << ": record " << record << " holds " << found
                      << ", which no writer wrote";
      } else {
        ADD_FAILURE() << "loop " << loop << ": record " << record << " holds " << found
                      << " instead of " << held->second;
      }
    }
    for (auto held = model_.upper_bound(count); held != model_.end(); ++held) {
      ADD_FAILURE() << "loop " << loop << ": record " << held->first
                    << " lost past the count: " << held->second;
      ++records_lost_;
    }
    const std::vector<std::string> findings = testing::IndexFindings(*area);
    if (findings.empty()) return;
    ++kills_with_findings_;
    for (const std::string& finding : findings) ++finding_kinds_[testing::FindingKind(finding)];
    areas.CloseAll();
    ExpectReindexOfACopyIsClean(loop, findings);
  }

  // The state a kill left is repairable when a reindex of a copy of it leaves no finding; the
  // table itself goes on damaged, as it would between a crash and the next reindex.
  void ExpectReindexOfACopyIsClean(int loop, const std::vector<std::string>& findings) {
    const std::vector<std::string> left =
        testing::FindingsAfterReindexOfACopy(context_, path_, dir_.File("COPY.DBF"));
    if (left.empty()) return;
    std::ostringstream message;
    message << "loop " << loop << ": a reindex left " << left.size() << " findings, first "
            << left.front() << "; of the " << findings.size() << " before it, first "
            << findings.front();
    // Every later state grows from this one: going on would only repeat the failure.
    FAIL() << message.str();
  }

  void ReindexTableAndExpectClean(const std::string& when) {
    WorkAreas areas(context_);
    WorkArea& area = *areas.Use(path_);
    ASSERT_TRUE(area.FLock());
    area.Reindex();
    area.Unlock();
    ++reindexes_;
    const std::vector<std::string> left = testing::IndexFindings(area);
    if (!left.empty()) {
      FAIL() << when << ": a reindex left " << left.size() << " findings, first " << left.front();
    }
  }

  // Runs `kills` writers one after another and checks the table after each.
  void RunLoops(std::uint64_t seed, int kills) {
    std::printf("crash loop: seed %llu, %d kills\n", static_cast<unsigned long long>(seed), kills);
    std::mt19937_64 random(seed);
    for (int loop = 0; loop < kills && !HasFatalFailure(); ++loop) {
      const std::uint64_t writer_seed = random();
      const auto delay = static_cast<useconds_t>(random() % kMostMicrosecondsBeforeKill);
      const std::string report = dir_.File("report" + std::to_string(loop));
      std::fflush(nullptr);  // nothing buffered is written twice by the child
      const pid_t writer =
          testing::SpawnChild([&] { return RunWriter(loop, writer_seed, report); });
      ASSERT_GT(writer, 0);
      ::usleep(delay);
      ::kill(writer, SIGKILL);
      int status = 0;
      ::waitpid(writer, &status, 0);
      const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
      const std::optional<std::string> error = CheckAfterKill(loop, report);
      if (error) {
        ++writes_refused_;
        refusals_[testing::FindingKind("x: " + *error)]++;
      } else if (!killed) {
        ADD_FAILURE() << "loop " << loop << " (delay " << delay
                      << " us): the writer ended by itself, status " << status;
      }
      crashes_survived_ += killed;
      if ((loop + 1) % kKillsBetweenReindexes == 0 || loop + 1 == kills) {
        ReindexTableAndExpectClean("after loop " + std::to_string(loop));
      }
    }
    Report(seed);
  }

  int DeletedInModel() const {
    int deleted = 0;
    for (const auto& [record, row] : model_) deleted += row.deleted;
    return deleted;
  }

  void Report(std::uint64_t seed) {
    testing::ReportFigures(
        "crash loop",
        {{"seed", static_cast<std::int64_t>(seed)},
         {"crashes survived", crashes_survived_},
         {"records checked", static_cast<std::int64_t>(records_checked_)},
         {"records lost", records_lost_},
         {"kills that left index findings", kills_with_findings_},
         {"writes refused", writes_refused_},
         {"reindexes", reindexes_},
         {"records deleted at the end", DeletedInModel()},
         {"replaces killed with only their memo written", memos_ahead_of_their_record_}});
    for (const auto& [kind, times] : finding_kinds_) {
      std::printf("  index finding \"%s\": %d\n", kind.c_str(), times);
    }
    for (const auto& [kind, times] : refusals_) {
      std::printf("  write refused \"%s\": %d\n", kind.c_str(), times);
    }
  }

  testing::TempDir dir_;
  platform::PosixFileSystem fs_;
  platform::FixedClock clock_{{2024, 3, 15, 10, 30, 0}};
  TableContext context_{fs_, clock_};
  std::string path_ = dir_.File("CRASH.DBF");
  std::map<std::uint32_t, Row> model_;  // committed rows by record number
  int crashes_survived_ = 0;
  std::uint64_t records_checked_ = 0;
  int records_lost_ = 0;
  int kills_with_findings_ = 0;
  int writes_refused_ = 0;
  int reindexes_ = 0;
  int memos_ahead_of_their_record_ = 0;
  std::map<std::string, int> finding_kinds_;
  std::map<std::string, int> refusals_;
};

// The pages of every tag's tree that are also on the free list: the next allocation would
// hand such a page to a second owner, and no reindex could then tell the two apart.
std::vector<std::uint32_t> PagesLinkedAndFree(AreaIndex& index, const std::string& index_path) {
  std::ifstream file(index_path, std::ios::binary);
  const auto read_u32 = [&](std::uint32_t offset) {
    unsigned char bytes[4] = {};
    file.seekg(offset);
    file.read(reinterpret_cast<char*>(bytes), 4);
    return static_cast<std::uint32_t>(bytes[0] | bytes[1] << 8 | bytes[2] << 16 |
                                      static_cast<std::uint32_t>(bytes[3]) << 24);
  };
  std::set<std::uint32_t> free_pages;
  for (std::uint32_t page = read_u32(cdx::kHeaderFreeList);
       page != 0 && page != cdx::kNoPage && page % cdx::kPageSize == 0 &&
       free_pages.insert(page).second;
       page = read_u32(page)) {
  }
  std::vector<std::uint32_t> both;
  auto access = index.Lock(CdxLockKind::kRead);
  for (const std::string& name : index.TagNames()) {
    CdxTree& tree = index.FindTag(name)->tree();
    std::vector<std::uint32_t> pending = {tree.root()};
    std::set<std::uint32_t> seen;
    while (!pending.empty()) {
      const std::uint32_t page = pending.back();
      pending.pop_back();
      if (!seen.insert(page).second) continue;
      if (free_pages.contains(page)) both.push_back(page);
      try {
        const CdxNode& node = tree.Node(page);
        if (!node.leaf()) {
          for (const CdxEntry& entry : node.entries) pending.push_back(entry.child);
        }
      } catch (const CdxCorruption&) {
        // A page the stop left half-made: what lies below it is a reindex's to repair.
      }
    }
  }
  return both;
}

// A writer stopped at each write in turn (every later write lost, as a kill loses them) while
// renaming records so that leaves of the NAME tag empty and merge: no page may be left both in
// a tree and on the free list, and a reindex leaves every tag clean.
TEST(CrashPointTest, AStopAtAnyWriteOfShrinkingTreesLeavesNoPageLinkedAndFree) {
  platform::PosixFileSystem fs;
  platform::FixedClock clock{{2024, 3, 15, 10, 30, 0}};
  testing::TempDir pristine;
  const std::string pristine_path = pristine.File("CRASH.DBF");
  DbfTable::Create({fs, clock}, pristine_path,
                   {{"NAME", 'C', kNameLength}, {"AMOUNT", 'N', 10, 2}, {"DAY", 'D'}});
  {
    WorkAreas areas({fs, clock});
    WorkArea& area = *areas.Use(pristine_path, {}, ShareMode::kExclusive);
    for (int i = 1; i <= 200; ++i) {
      area.AppendBlank();
      area.FieldPut("NAME", Value("A" + std::to_string(1000 + i)));
      area.FieldPut("AMOUNT", Value(i * 1.5));
      area.FieldPut("DAY", Value(Date::FromCivil(2020, 1, 1 + i % 28)));
    }
    area.IndexOn({"NAME", "NAME"});
    area.IndexOn({"AMOUNT", "AMOUNT"});
    area.IndexOn({"NAMEDAY", "NAME+DTOS(DAY)"});
  }
  int stops = 0;
  for (int nth = 1;; ++nth) {
    SCOPED_TRACE("stopped at write " + std::to_string(nth));
    testing::TempDir dir;
    const std::string path = dir.File("CRASH.DBF");
    for (const char* name : {"CRASH.DBF", "CRASH.CDX"}) {
      std::ifstream in(pristine.File(name), std::ios::binary);
      std::ofstream out(dir.File(name), std::ios::binary);
      out << in.rdbuf();
    }
    testing::FaultyFileSystem stopping(fs);
    stopping.Arm({testing::FaultKind::kWrite, nth, EIO, true});
    try {
      WorkAreas areas({stopping, clock});
      WorkArea& area = *areas.Use(path);
      // The first records leave the front of the NAME tree for its end.
      for (std::uint32_t record = 1; record <= 60; ++record) {
        area.GoTo(record);
        if (!area.RLock()) break;
        area.FieldPut("NAME", Value("Z" + std::to_string(1000 + record)));
        area.Unlock();
      }
      areas.CloseAll();
    } catch (const std::exception&) {
      // The stop: nothing this writer did afterwards reached the file.
    }
    if (stopping.faults_injected() == 0) break;
    ++stops;
    WorkAreas areas({fs, clock});
    WorkArea& area = *areas.Use(path);
    AreaIndex& index = *area.indexes().front();
    EXPECT_EQ(PagesLinkedAndFree(index, dir.File("CRASH.CDX")), std::vector<std::uint32_t>{});
    ASSERT_TRUE(area.FLock());
    area.Reindex();
    for (const std::string& tag : index.ListTags()) {
      for (const CdxFinding& finding : index.Verify(tag)) {
        ADD_FAILURE() << "after a reindex: " << finding.what;
      }
    }
    EXPECT_EQ(PagesLinkedAndFree(index, dir.File("CRASH.CDX")), std::vector<std::uint32_t>{});
    if (HasFailure()) break;
  }
  testing::ReportFigures("crash points", {{"stops survived", stops}});
  EXPECT_GT(stops, 100);  // the renames reached their merges
}

TEST_F(CrashLoopTest, KilledWritersLoseNothingAndReindexRepairsTheIndex) {
  RunLoops(testing::CrashSeed(), testing::CrashKills(kDefaultKills));
  EXPECT_EQ(records_lost_, 0);
  EXPECT_GT(records_checked_, 0u);
}

}  // namespace
}  // namespace morvento::xbase
