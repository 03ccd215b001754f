// Every tag of every index the demo installation writes, read by an independent CDX reader
// (see common/index_dump.h): it lists the records of each tag in the order our engine walks
// them, with the same character keys, and our tag holds exactly the keys its records give.
// Skipped, saying so, when the reader is not installed.
#include <gtest/gtest.h>

#include "common/index_dump.h"
#include "common/temp_dir.h"
#include "demo_data.h"
#include "demo_schema.h"
#include "demo_writer.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "xbase/area/area_index.h"
#include "xbase/area/work_areas.h"
#include "xbase/core/text.h"

namespace morvento::demo {
namespace {

const char* ReaderType(xbase::CdxKeyType type) {
  switch (type) {
    case xbase::CdxKeyType::kNumeric:
      return "num";
    case xbase::CdxKeyType::kDate:
      return "date";
    default:
      return "char";
  }
}

TEST(DemoIndexReaderTest, TheIndependentReaderReadsEveryTagAsWeDo) {
  if (!testing::IndexDumpAvailable()) GTEST_SKIP() << "index_dump absent (libdbd-xbase-perl)";
  testing::TempDir dir;
  platform::PosixFileSystem fs;
  const platform::FixedClock clock(platform::CivilTime{2026, 3, 31, 18, 0, 0});
  const std::string folder = dir.path() + "/inst";
  WriteInstallation(DemoTarget{folder, fs, clock}, GenerateDemoRows(DataFolder(folder)));
  int tags = 0;
  for (const DemoTable& t : DemoSchema()) {
    if (t.tags.empty()) continue;
    xbase::WorkAreas areas({fs, clock});
    xbase::WorkArea* area = areas.Use(TablePath(folder, t), "T", xbase::ShareMode::kShared);
    ASSERT_NE(area, nullptr);
    xbase::AreaIndex& index = *area->indexes().at(0);
    for (const DemoTag& demo_tag : t.tags) {
      SCOPED_TRACE(t.logical_name() + " " + demo_tag.name);
      EXPECT_TRUE(index.Verify(demo_tag.name).empty());
      std::vector<testing::DumpedEntry> ours;
      xbase::CdxKeyType type;
      {
        auto access = index.Lock(xbase::CdxLockKind::kRead);
        xbase::CdxTag& tag = *index.FindTag(demo_tag.name);
        type = tag.key_type();
        for (auto at = tag.tree().First(); at.valid(); at = tag.tree().Next(at)) {
          ours.push_back({xbase::RTrim(tag.tree().At(at).key), tag.tree().At(at).record});
        }
      }
      std::string error;
      const auto theirs =
          testing::IndexDump(index.path(), xbase::Upper(demo_tag.name), ReaderType(type), &error);
      ASSERT_TRUE(theirs) << error;
      ASSERT_EQ(theirs->size(), ours.size());
      for (std::size_t i = 0; i < ours.size(); ++i) {
        ASSERT_EQ((*theirs)[i].record, ours[i].record) << "entry " << i;
        if (type == xbase::CdxKeyType::kCharacter) {
          ASSERT_EQ((*theirs)[i].key, ours[i].key) << "entry " << i;
        }
      }
      ++tags;
    }
  }
  EXPECT_GT(tags, 50);
}

}  // namespace
}  // namespace morvento::demo
