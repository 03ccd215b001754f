// Tags keyed on UPPER() follow the letter-case rule their keys show, whatever the setting
// says; a tag that shows no rule follows the setting; a tag holding keys of both rules is
// read but never written.
#include <algorithm>
#include <cstdint>

#include <gtest/gtest.h>

#include "common/temp_dir.h"
#include "xbase/area/area_index.h"
#include "xbase/area/work_areas.h"
#include "xbase/core/text.h"

namespace morvento::xbase {
namespace {

// A name and its UPPER() key under each rule, written out by hand (10 bytes, the field's
// width): the expectations do not come from the code under test.
struct Name {
  std::string_view text;
  std::string_view ascii_key;
  std::string_view ansi_key;
};

const Name kNames[] = {
    {"ángel"_cp1252, "áNGEL     "_cp1252, "ÁNGEL     "_cp1252},
    {"Ñandú"_cp1252, "ÑANDú     "_cp1252, "ÑANDÚ     "_cp1252},
    {"zoe", "ZOE       ", "ZOE       "},
    {"élan"_cp1252, "éLAN      "_cp1252, "ÉLAN      "_cp1252},
    {"Óscar"_cp1252, "ÓSCAR     "_cp1252, "ÓSCAR     "_cp1252},
    {"ana", "ANA       ", "ANA       "},
    {"Íñigo"_cp1252, "ÍñIGO     "_cp1252, "ÍÑIGO     "_cp1252},
};
const Name kAppended = {"úrsula"_cp1252, "úRSULA    "_cp1252, "ÚRSULA    "_cp1252};
const Name kReplacement = {"éxito"_cp1252, "éXITO     "_cp1252, "ÉXITO     "_cp1252};

std::string_view KeyOf(const Name& name, LetterCase rule) {
  return rule == LetterCase::kAnsi ? name.ansi_key : name.ascii_key;
}

// Record numbers in the order of the keys `rule` gives the names (record n holds names[n-1]).
std::vector<std::uint32_t> OrderUnder(const std::vector<Name>& names, LetterCase rule) {
  std::vector<std::pair<std::string_view, std::uint32_t>> keyed;
  for (std::uint32_t r = 1; r <= names.size(); ++r)
    keyed.emplace_back(KeyOf(names[r - 1], rule), r);
  std::sort(keyed.begin(), keyed.end());
  std::vector<std::uint32_t> order;
  for (const auto& entry : keyed) order.push_back(entry.second);
  return order;
}

class TagLetterCaseTest : public ::testing::Test {
 protected:
  // The table with `names`, its tag UNAME on UPPER(NAME) and PLAIN on NAME built under `rule`.
  void Build(const std::vector<Name>& names, LetterCase rule) {
    names_ = names;
    WorkAreas areas({fs_, clock_});
    areas.SetLetterCase(rule);
    DbfTable::Create({fs_, clock_}, path_, {{"NAME", 'C', 10}});
    WorkArea& area = *areas.Use(path_, {}, ShareMode::kExclusive);
    for (const Name& name : names) {
      ASSERT_TRUE(area.AppendBlank());
      area.FieldPut("NAME", Value(std::string(name.text)));
    }
    area.IndexOn({"UNAME", "UPPER(NAME)"});
    area.IndexOn({"PLAIN", "NAME"});
  }

  WorkArea& Open(LetterCase setting) {
    areas_.CloseAll();
    areas_.SetLetterCase(setting);
    areas_.SetLog([this](std::string_view line) { log_.emplace_back(line); });
    WorkArea* area = areas_.Use(path_, {}, ShareMode::kExclusive);
    EXPECT_NE(area, nullptr);
    return *area;
  }

  static TagLetterCase Found(WorkArea& area, const char* tag) {
    AreaIndex& index = *area.indexes().front();
    auto access = index.Lock(CdxLockKind::kRead);
    return index.Keys(*index.FindTag(tag)).letter_case();
  }

  static std::vector<std::uint32_t> Walk(WorkArea& area) {
    std::vector<std::uint32_t> seen;
    for (area.GoTop(); !area.Eof(); area.Skip()) seen.push_back(area.RecNo());
    return seen;
  }

  static void ExpectClean(WorkArea& area) {
    for (const char* tag : {"UNAME", "PLAIN"}) {
      for (const CdxFinding& finding : area.indexes().front()->Verify(tag)) {
        ADD_FAILURE() << tag << " offset " << finding.offset << ": " << finding.what;
      }
    }
  }

  testing::TempDir dir_;
  platform::PosixFileSystem fs_;
  platform::FixedClock clock_{{2024, 3, 15, 10, 30, 0}};
  std::string path_ = dir_.File("NAMES.DBF");
  WorkAreas areas_{{fs_, clock_}};
  std::vector<Name> names_;
  std::vector<std::string> log_;
};

struct RuleCase {
  LetterCase built;
  LetterCase setting;
};

TEST_F(TagLetterCaseTest, ATagKeepsTheRuleItsKeysShowThroughSeeksAndWrites) {
  const RuleCase cases[] = {
      {LetterCase::kAnsi, LetterCase::kAscii},
      {LetterCase::kAscii, LetterCase::kAnsi},
      {LetterCase::kAnsi, LetterCase::kAnsi},
      {LetterCase::kAscii, LetterCase::kAscii},
  };
  for (const RuleCase& c : cases) {
    SCOPED_TRACE(std::string("built ") + std::string(LetterCaseName(c.built)) + ", setting " +
                 std::string(LetterCaseName(c.setting)));
    fs_.Remove(path_);
    fs_.Remove(dir_.File("NAMES.CDX"));
    log_.clear();
    Build({std::begin(kNames), std::end(kNames)}, c.built);
    WorkArea& area = Open(c.setting);

    const TagLetterCase found = Found(area, "UNAME");
    EXPECT_TRUE(found.case_keyed);
    EXPECT_EQ(found.rule, c.built);
    EXPECT_EQ(found.evidence,
              c.built == LetterCase::kAnsi ? CaseEvidence::kAnsi : CaseEvidence::kAscii);
    EXPECT_FALSE(Found(area, "PLAIN").case_keyed);
    if (c.built == c.setting) {
      EXPECT_TRUE(log_.empty());
    } else {
      ASSERT_EQ(log_.size(), 1u);
      EXPECT_NE(log_[0].find("UNAME"), std::string::npos) << log_[0];
      EXPECT_NE(log_[0].find("mayusculas " + std::string(LetterCaseName(c.built))),
                std::string::npos)
          << log_[0];
    }

    ASSERT_TRUE(area.OrdSetFocus("UNAME"));
    EXPECT_EQ(Walk(area), OrderUnder(names_, c.built));
    ASSERT_TRUE(area.Seek(Value(std::string(KeyOf(kNames[0], c.built)))));
    EXPECT_EQ(area.RecNo(), 1u);

    // An append and a replace put keys of the tag's rule, where a seek finds them.
    ASSERT_TRUE(area.AppendBlank());
    area.FieldPut("NAME", Value(std::string(kAppended.text)));
    names_.push_back(kAppended);
    area.GoTo(3);
    area.FieldPut("NAME", Value(std::string(kReplacement.text)));
    names_[2] = kReplacement;
    area.Flush();
    EXPECT_EQ(Walk(area), OrderUnder(names_, c.built));
    ExpectClean(area);
    ASSERT_TRUE(area.Seek(Value(std::string(KeyOf(kAppended, c.built)))));
    EXPECT_EQ(area.RecNo(), static_cast<std::uint32_t>(names_.size()));
    areas_.CloseAll();
  }
}

TEST_F(TagLetterCaseTest, KeysThatShowNoRuleLeaveTheSetting) {
  Build({{"ana", "ANA       ", "ANA       "}, {"zoe", "ZOE       ", "ZOE       "}},
        LetterCase::kAscii);
  WorkArea& area = Open(LetterCase::kAnsi);
  const TagLetterCase found = Found(area, "UNAME");
  EXPECT_EQ(found.evidence, CaseEvidence::kNone);
  EXPECT_EQ(found.rule, LetterCase::kAnsi);
  EXPECT_EQ(DescribeLetterCase(found), "ANSI (setting)");
  EXPECT_TRUE(log_.empty());

  ASSERT_TRUE(area.AppendBlank());
  area.FieldPut("NAME", Value(std::string(kNames[0].text)));
  names_.push_back(kNames[0]);
  area.Flush();
  ASSERT_TRUE(area.OrdSetFocus("UNAME"));
  EXPECT_EQ(Walk(area), OrderUnder(names_, LetterCase::kAnsi));
  ExpectClean(area);

  // Opened again, the key just written shows the rule.
  WorkArea& again = Open(LetterCase::kAscii);
  EXPECT_EQ(Found(again, "UNAME").evidence, CaseEvidence::kAnsi);
  EXPECT_EQ(Found(again, "UNAME").rule, LetterCase::kAnsi);
}

TEST_F(TagLetterCaseTest, ATagWithKeysOfBothRulesIsReadButNotWrittenUntilRebuilt) {
  Build({kNames[0], kNames[2], kNames[3]}, LetterCase::kAscii);
  {
    // Record 3's key as the other rule makes it, as a second writer with another setting
    // would have left it.
    WorkArea& area = Open(LetterCase::kAscii);
    AreaIndex& index = *area.indexes().front();
    auto access = index.Lock(CdxLockKind::kWrite);
    CdxTag& tag = *index.FindTag("UNAME");
    ASSERT_TRUE(tag.Remove(std::string(kNames[3].ascii_key), 3));
    ASSERT_TRUE(tag.Insert(std::string(kNames[3].ansi_key), 3));
    index.index().MarkChanged();
    access.Publish();
  }
  log_.clear();
  WorkArea& area = Open(LetterCase::kAscii);
  const TagLetterCase found = Found(area, "UNAME");
  EXPECT_EQ(found.evidence, CaseEvidence::kBoth);
  EXPECT_EQ(found.rule, LetterCase::kAscii);
  ASSERT_EQ(log_.size(), 1u);
  EXPECT_NE(log_[0].find("ASCII y ANSI"), std::string::npos) << log_[0];

  // Reading works: the walk follows the keys as stored.
  ASSERT_TRUE(area.OrdSetFocus("UNAME"));
  EXPECT_EQ(Walk(area), (std::vector<std::uint32_t>{2, 3, 1}));  // ZOE, ÉLAN, áNGEL

  // Writing is refused before anything reaches the file.
  const std::uint32_t count = area.RecCount();
  try {
    area.AppendBlank();
    ADD_FAILURE() << "append accepted";
  } catch (const RuntimeError& error) {
    EXPECT_NE(std::string(error.what()).find("two letter-case rules"), std::string::npos)
        << error.what();
  }
  EXPECT_EQ(area.RecCount(), count);
  area.GoTo(2);
  area.FieldPut("NAME", Value(std::string("zz")));
  EXPECT_THROW(area.Flush(), RuntimeError);
  WorkArea& reopened = Open(LetterCase::kAscii);
  reopened.GoTo(2);
  EXPECT_EQ(reopened.FieldGet("NAME").text(), PadRight("zoe", 10));

  // A rebuild makes every key follow one rule; then writes go through.
  reopened.Reindex();
  EXPECT_EQ(Found(reopened, "UNAME").evidence, CaseEvidence::kNone);
  ASSERT_TRUE(reopened.AppendBlank());
  reopened.FieldPut("NAME", Value(std::string(kAppended.text)));
  reopened.Flush();
  names_.push_back(kAppended);
  ASSERT_TRUE(reopened.OrdSetFocus("UNAME"));
  EXPECT_EQ(Walk(reopened), OrderUnder(names_, LetterCase::kAscii));
  ExpectClean(reopened);
}

}  // namespace
}  // namespace morvento::xbase
