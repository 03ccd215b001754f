// An index written by our engine after a random workload, read back by an independent CDX
// reader (the index_dump program of Debian's libdbd-xbase-perl): every tag lists the same
// records in the same order as our walk. Skipped, saying so, when the reader is not installed.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <sstream>

#include <gtest/gtest.h>

#include "common/index_dump.h"
#include "common/temp_dir.h"
#include "platform/file_system.h"
#include "xbase/cdx/cdx_index.h"
#include "xbase/core/text.h"

namespace morvento::xbase {
namespace {

constexpr const char* kIndexDump = "/usr/bin/index_dump";

// Runs the independent reader and answers the record numbers it lists, in its order.
std::vector<std::uint32_t> ListedRecords(const std::string& path, const std::string& tag,
                                         const char* type) {
  const std::string command =
      std::string(kIndexDump) + " -type=" + type + " '" + path + "' " + tag + " 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  std::vector<std::uint32_t> records;
  char line[512];
  while (pipe != nullptr && std::fgets(line, sizeof line, pipe) != nullptr) {
    std::string text = RTrim(std::string(line).substr(0, std::strlen(line) - 1));
    const size_t space = text.rfind(' ');
    records.push_back(static_cast<std::uint32_t>(std::stoul(text.substr(space + 1))));
  }
  if (pipe != nullptr) EXPECT_EQ(::pclose(pipe), 0);
  return records;
}

TEST(CdxIndependentReaderTest, ListsEveryTagInOurOrder) {
  if (FILE* f = std::fopen(kIndexDump, "r")) {
    std::fclose(f);
  } else {
    GTEST_SKIP() << kIndexDump << " absent (package libdbd-xbase-perl)";
  }
  testing::TempDir dir;
  const std::string path = dir.File("workload.cdx");
  platform::PosixFileSystem files;
  auto index = CdxIndex::Create(files.Open(path, platform::OpenMode::kCreateNew), {});
  auto access = index->Lock(CdxLockKind::kWrite);
  CdxTag& name = index->AddTag({"NAME", "name", "", 10}, {});
  CdxTag& amount = index->AddTag({"AMOUNT", "amount", "", 8, CdxKeyType::kNumeric}, {});
  std::mt19937 random(7);
  std::vector<std::pair<std::string, std::string>> keys(3001);
  for (std::uint32_t r = 1; r <= 3000; ++r) {
    keys[r] = {EncodeCharacterKey("C" + std::to_string(random() % 500), 10),
               EncodeDoubleKey(static_cast<double>(random() % 2000) - 1000)};
    name.Insert(keys[r].first, r);
    amount.Insert(keys[r].second, r);
  }
  for (std::uint32_t r = 1; r <= 3000; r += 3) {  // deletes, then replaces of key fields
    name.Remove(keys[r].first, r);
    amount.Remove(keys[r].second, r);
    if (r % 2 == 0) {
      name.Insert(EncodeCharacterKey("R" + std::to_string(r), 10), r);
      amount.Insert(EncodeDoubleKey(r * 0.5), r);
    }
  }
  index->MarkChanged();
  for (CdxTag* tag : {&name, &amount}) {
    SCOPED_TRACE(tag->name());
    std::vector<std::uint32_t> ours;
    for (CdxPosition at = tag->tree().First(); at.valid(); at = tag->tree().Next(at)) {
      ours.push_back(tag->tree().At(at).record);
    }
    const char* type = tag->key_type() == CdxKeyType::kCharacter ? "char" : "num";
    EXPECT_EQ(ListedRecords(path, tag->name(), type), ours);
  }
}

// A key that shares bytes with a previous key ending in blanks: the reader rebuilds the previous
// key without its blanks, so our entry must not claim shared bytes among them.
TEST(CdxIndependentReaderTest, ReadsKeysThatFollowAKeyWithTrailingBlanks) {
  if (!testing::IndexDumpAvailable()) GTEST_SKIP() << kIndexDump << " absent";
  testing::TempDir dir;
  const std::string path = dir.File("cuotas.cdx");
  platform::PosixFileSystem files;
  auto index = CdxIndex::Create(files.Open(path, platform::OpenMode::kCreateNew), {});
  auto access = index->Lock(CdxLockKind::kWrite);
  const std::vector<std::string> texts = {"00   !&",  "00   !& E", "00   !& EX", "00 A",
                                          "00 A   B", "01",        "01       "};
  std::vector<CdxEntry> entries;
  for (std::uint32_t r = 1; r <= texts.size(); ++r) {
    entries.push_back({EncodeCharacterKey(texts[r - 1], 10), r, 0});
  }
  index->AddTag({"CUOFAL", "CUOFAL", "", 10}, entries);
  index->MarkChanged();
  std::string error;
  const auto dumped = testing::IndexDump(path, "CUOFAL", "char", &error);
  ASSERT_TRUE(dumped) << error;
  ASSERT_EQ(dumped->size(), texts.size());
  for (std::uint32_t r = 1; r <= texts.size(); ++r) {
    EXPECT_EQ((*dumped)[r - 1].key, RTrim(texts[r - 1])) << "record " << r;
    EXPECT_EQ((*dumped)[r - 1].record, r);
  }
}

}  // namespace
}  // namespace morvento::xbase
