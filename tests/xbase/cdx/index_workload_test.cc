// Random workloads through the work-area layer on a table with several tags (character,
// numeric, date, compound, FOR, descending, unique, UPPER() of names with accented letters,
// under each letter-case rule): appends, replaces of key fields, deletes, recalls and packs.
// Afterwards every tag walks, both ways, in the order an in-memory model of the records gives, the
// verifier finds nothing, and an independent CDX reader (the index_dump program of Debian's
// libdbd-xbase-perl) lists every tag in the same order.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>

#include <gtest/gtest.h>

#include "common/temp_dir.h"
#include "xbase/area/area_index.h"
#include "xbase/area/work_areas.h"
#include "xbase/core/date.h"
#include "xbase/core/text.h"

namespace morvento::xbase {
namespace {

constexpr const char* kIndexDump = "/usr/bin/index_dump";

// The first letters of names, and their UPPER() under each rule, written out by hand.
struct Stem {
  std::string_view text;
  std::string_view ascii_upper;
  std::string_view ansi_upper;
};
const Stem kStems[] = {
    {"N", "N", "N"},
    {"n", "N", "N"},
    {"ñ"_cp1252, "ñ"_cp1252, "Ñ"_cp1252},
    {"Ñ"_cp1252, "Ñ"_cp1252, "Ñ"_cp1252},
    {"á"_cp1252, "á"_cp1252, "Á"_cp1252},
    {"É"_cp1252, "É"_cp1252, "É"_cp1252},
};

struct Record {
  std::string name;  // 10 characters, blank-padded
  std::string upper_ascii;
  std::string upper_ansi;
  double amount = 0;
  std::int64_t day = 0;  // Julian day, 0 = empty
  bool deleted = false;
};

struct ModelTag {
  IndexOnRequest definition;
  const char* reader_type;  // what the independent reader must be told
  std::function<bool(const Record&, const Record&)> less;
  std::function<bool(const Record&)> condition;
};

std::string DaySortText(const Record& r) { return Dtos(Date::FromJulian(r.day)); }

std::vector<ModelTag> Tags(LetterCase rule) {
  const auto upper = [rule](const Record& r) {
    return rule == LetterCase::kAnsi ? r.upper_ansi : r.upper_ascii;
  };
  return {
      {{"NAME", "NAME"}, "char", [](auto& a, auto& b) { return a.name < b.name; }, nullptr},
      {{"AMOUNT", "AMOUNT"}, "num", [](auto& a, auto& b) { return a.amount < b.amount; }, nullptr},
      {{"DAY", "DAY"}, "date", [](auto& a, auto& b) { return a.day < b.day; }, nullptr},
      {{"NAMEDAY", "NAME+DTOS(DAY)"},
       "char",
       [](auto& a, auto& b) { return a.name + DaySortText(a) < b.name + DaySortText(b); },
       nullptr},
      {{"POSITIVE", "NAME", "AMOUNT>0"},
       "char",
       [](auto& a, auto& b) { return a.name < b.name; },
       [](const Record& r) { return r.amount > 0; }},
      {{"DOWN", "AMOUNT", "", true},
       "num",
       [](auto& a, auto& b) { return a.amount < b.amount; },
       nullptr},
      {{"FIRSTS", "UPPER(NAME)", "", false, true},
       "char",
       [upper](auto& a, auto& b) { return upper(a) < upper(b); },
       nullptr},
  };
}

// Record numbers of a tag in index order, from the model.
std::vector<std::uint32_t> ModelOrder(const std::vector<Record>& records, const ModelTag& tag) {
  std::vector<std::uint32_t> order;
  for (std::uint32_t r = 1; r <= records.size(); ++r) {
    if (!tag.condition || tag.condition(records[r - 1])) order.push_back(r);
  }
  const auto& less = tag.less;
  std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    return less(records[a - 1], records[b - 1]);
  });
  if (tag.definition.unique) {
    const auto same = [&](std::uint32_t a, std::uint32_t b) {
      return !less(records[a - 1], records[b - 1]) && !less(records[b - 1], records[a - 1]);
    };
    order.erase(std::unique(order.begin(), order.end(), same), order.end());
  }
  if (tag.definition.descending) std::reverse(order.begin(), order.end());
  return order;
}

std::vector<std::uint32_t> Walk(WorkArea& area, bool forwards) {
  std::vector<std::uint32_t> seen;
  if (forwards) {
    for (area.GoTop(); !area.Eof(); area.Skip()) seen.push_back(area.RecNo());
  } else {
    for (area.GoBottom(); !area.Bof(); area.Skip(-1)) seen.push_back(area.RecNo());
    std::reverse(seen.begin(), seen.end());
  }
  return seen;
}

// Runs the independent reader and answers the record numbers it lists, in its order.
std::vector<std::uint32_t> ReaderOrder(const std::string& path, const std::string& tag,
                                       const char* type) {
  // Our stand-in for the date module lies beside this file.
  const std::string perl_lib = std::string(MORVENTO_SOURCE_DIR) + "/tests/xbase/index_perl";
  const std::string command = "PERL5LIB='" + perl_lib + "' " + kIndexDump + " -type=" + type +
                              " '" + path + "' " + tag + " 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  std::vector<std::uint32_t> records;
  char* line = nullptr;
  size_t capacity = 0;
  ssize_t length = 0;
  while (pipe != nullptr && (length = ::getline(&line, &capacity, pipe)) > 0) {
    // Keys may hold any byte, zero included: the record number is the last word.
    const std::string text = RTrim(std::string(line, length - (line[length - 1] == '\n')));
    const std::string last = text.substr(text.rfind(' ') + 1);
    if (last.empty() || last.find_first_not_of("0123456789") != std::string::npos) {
      ADD_FAILURE() << "the reader wrote: " << text;
      break;
    }
    records.push_back(static_cast<std::uint32_t>(std::stoul(last)));
  }
  std::free(line);
  if (pipe != nullptr) {
    EXPECT_EQ(::pclose(pipe), 0);
  }
  return records;
}

class IndexWorkloadTest : public ::testing::TestWithParam<LetterCase> {
 protected:
  void SetUp() override {
    areas_.SetLetterCase(GetParam());
    DbfTable::Create({fs_, clock_}, path_,
                     {{"NAME", 'C', 10}, {"AMOUNT", 'N', 10, 2}, {"DAY", 'D'}, {"OTHER", 'C', 4}});
    WorkArea& area = *areas_.Use(path_);
    ASSERT_TRUE(area.FLock());
    for (const ModelTag& tag : Tags(GetParam())) area.IndexOn(tag.definition);
    area.Unlock();
  }

  Record RandomRecord() {
    Record r;
    const Stem& stem = kStems[stems_() % std::size(kStems)];
    const std::string number = std::to_string(random_() % 60);
    r.name = PadRight(std::string(stem.text) + number, 10);
    r.upper_ascii = PadRight(std::string(stem.ascii_upper) + number, 10);
    r.upper_ansi = PadRight(std::string(stem.ansi_upper) + number, 10);
    r.amount = static_cast<double>(static_cast<int>(random_() % 2001) - 1000) / 4;
    r.day = random_() % 10 == 0 ? 0 : Date::FromCivil(2000, 1, 1).julian() + random_() % 5000;
    return r;
  }

  void Store(WorkArea& area, const Record& r) {
    area.FieldPut("NAME", Value(r.name));
    area.FieldPut("AMOUNT", Value(r.amount));
    area.FieldPut("DAY", Value(Date::FromJulian(r.day)));
  }

  void RunWorkload(WorkArea& area, int operations) {
    for (int op = 0; op < operations; ++op) {
      const unsigned dice = random_() % 100;
      if (dice < 40 || model_.empty()) {
        ASSERT_TRUE(area.AppendBlank());
        model_.push_back(RandomRecord());
        Store(area, model_.back());
      } else if (dice < 99) {
        const std::uint32_t record = 1 + random_() % model_.size();
        area.GoTo(record);
        ASSERT_TRUE(area.RLock());
        Record& r = model_[record - 1];
        if (dice < 85) {
          const Record fresh = RandomRecord();
          if (random_() % 2) {
            r.name = fresh.name;
            r.upper_ascii = fresh.upper_ascii;
            r.upper_ansi = fresh.upper_ansi;
          }
          if (random_() % 2) r.amount = fresh.amount;
          if (random_() % 2) r.day = fresh.day;
          Store(area, r);
          area.FieldPut("OTHER", Value("X"));  // a field no key reads
        } else {
          r.deleted = !r.deleted;
          r.deleted ? area.Delete() : area.Recall();
        }
      } else {
        ASSERT_TRUE(area.FLock());
        area.Pack();
        area.Unlock();
        std::erase_if(model_, [](const Record& r) { return r.deleted; });
      }
    }
    area.Unlock();
  }

  void ExpectTagsMatchModel(WorkArea& area) {
    AreaIndex& index = *area.indexes().front();
    for (const ModelTag& tag : Tags(GetParam())) {
      SCOPED_TRACE(tag.definition.tag);
      ASSERT_TRUE(area.OrdSetFocus(tag.definition.tag));
      const std::vector<std::uint32_t> expected = ModelOrder(model_, tag);
      EXPECT_EQ(Walk(area, true), expected);
      EXPECT_EQ(Walk(area, false), expected);
      for (const CdxFinding& finding : index.Verify(tag.definition.tag)) {
        ADD_FAILURE() << "offset " << finding.offset << ": " << finding.what;
      }
    }
  }

  testing::TempDir dir_;
  platform::PosixFileSystem fs_;
  platform::FixedClock clock_{{2024, 3, 15, 10, 30, 0}};
  std::string path_ = dir_.File("WORK.DBF");
  WorkAreas areas_{{fs_, clock_}};
  std::mt19937 random_{20240315};
  std::mt19937 stems_{20240316};  // apart, so that the other fields get the same values
  std::vector<Record> model_;
};

TEST_P(IndexWorkloadTest, EveryTagFollowsTheModelAfterRandomWrites) {
  WorkArea& area = *areas_.Find("WORK");
  area.OrdSetFocus("NAMEDAY");  // writes while walking in index order
  RunWorkload(area, 2500);
  ExpectTagsMatchModel(area);
  // And after the table is opened again, reading the index from the file alone.
  areas_.CloseAll();
  ExpectTagsMatchModel(*areas_.Use(path_));
}

TEST_P(IndexWorkloadTest, AnIndependentReaderListsEveryTagInOurOrder) {
  if (FILE* f = std::fopen(kIndexDump, "r")) {
    std::fclose(f);
  } else {
    GTEST_SKIP() << kIndexDump << " absent (package libdbd-xbase-perl)";
  }
  WorkArea& area = *areas_.Find("WORK");
  RunWorkload(area, 1200);
  const std::string index_path = area.indexes().front()->path();
  for (const ModelTag& tag : Tags(GetParam())) {
    SCOPED_TRACE(tag.definition.tag);
    // The reader walks the keys as stored: ascending, also for a descending tag.
    std::vector<std::uint32_t> stored = ModelOrder(model_, tag);
    if (tag.definition.descending) std::reverse(stored.begin(), stored.end());
    ASSERT_TRUE(area.OrdSetFocus(tag.definition.tag));
    std::vector<std::uint32_t> ours = Walk(area, true);
    if (tag.definition.descending) std::reverse(ours.begin(), ours.end());
    EXPECT_EQ(ours, stored);
    EXPECT_EQ(ReaderOrder(index_path, tag.definition.tag, tag.reader_type), stored);
  }
}

INSTANTIATE_TEST_SUITE_P(LetterCases, IndexWorkloadTest,
                         ::testing::Values(LetterCase::kAscii, LetterCase::kAnsi),
                         [](const auto& info) { return std::string(LetterCaseName(info.param)); });

}  // namespace
}  // namespace morvento::xbase
