// Indexes damaged on purpose: navigation stops with a corruption error naming the page, and
// the verifier reports the damage instead of looping or crashing.
#include <cstdint>
#include <functional>

#include <gtest/gtest.h>

#include "common/temp_dir.h"
#include "platform/file_system.h"
#include "xbase/cdx/cdx_error.h"
#include "xbase/cdx/cdx_index.h"
#include "xbase/cdx/cdx_verifier.h"

namespace morvento::xbase {
namespace {

// File offsets of the built tag's pages, which tests patch and compare against findings.
struct Layout {
  std::uint32_t root;
  std::uint32_t first_leaf;
  std::uint32_t last_leaf;
};

class CdxDamageTest : public ::testing::Test {
 protected:
  // Builds a two-level tag of 2000 keys and answers where its pages are.
  Layout Build() {
    platform::PosixFileSystem files;
    auto index = CdxIndex::Create(files.Open(path_, platform::OpenMode::kCreateNew), {});
    auto access = index->Lock(CdxLockKind::kWrite);
    std::vector<CdxEntry> entries;
    for (std::uint32_t r = 1; r <= 2000; ++r) {
      entries.push_back({EncodeCharacterKey("N" + std::to_string(r * 13 % 2000), 8), r, 0});
    }
    CdxTree& tree = index->AddTag({"T", "t", "", 8}, entries).tree();
    return Layout{tree.root(), tree.First().leaf, tree.Last().leaf};
  }
  // Reads a whole page through a fresh open of the file, edits it in memory and writes it back to
  // the same offset.
  void Patch(std::uint32_t offset, const std::function<void(CdxPage&)>& change) {
    platform::PosixFileSystem files;
    auto file = files.Open(path_, platform::OpenMode::kReadWrite);
    CdxPage page;
    file->ReadExactlyAt(offset, page);
    change(page);
    file->WriteAt(offset, page);
  }
  // Expects navigation to throw a corruption error naming this file. It then drops the tree's
  // cache, so the verifier reads pages from disk and not the ones navigation loaded.
  std::vector<CdxFinding> Check(const std::function<void(CdxTree&)>& navigate) {
    platform::PosixFileSystem files;
    auto index = CdxIndex::Open(files.Open(path_, platform::OpenMode::kReadOnly), {});
    auto access = index->Lock(CdxLockKind::kRead);
    CdxTag& tag = *index->FindTag("T");
    try {
      navigate(tag.tree());
      ADD_FAILURE() << "navigation went on over the damage";
    } catch (const CdxCorruption& e) {
      EXPECT_EQ(e.file(), path_);
    }
    tag.tree().DropCache();
    return VerifyTag(tag, nullptr);
  }
  // The loop body is empty because only the walk itself matters: it must throw when it reaches the
  // damage.
  static void WalkForward(CdxTree& tree) {
    for (CdxPosition at = tree.First(); at.valid(); at = tree.Next(at)) {
    }
  }

  testing::TempDir dir_;
  std::string path_ = dir_.File("damaged.cdx");
};

TEST_F(CdxDamageTest, ChildPointerPastTheEnd) {
  const Layout layout = Build();
  // Writes a big-endian offset far beyond the file into the root page. The finding below reports
  // that same value as its offset.
  Patch(layout.root, [](CdxPage& p) { cdx::PutU32Be(&p[12 + 8 + 4], 0x7FFFFE00); });
  const auto findings = Check(&WalkForward);
  ASSERT_FALSE(findings.empty());
  EXPECT_NE(findings[0].what.find("past the end"), std::string::npos) << findings[0].what;
  EXPECT_EQ(findings[0].offset, 0x7FFFFE00u);
}

TEST_F(CdxDamageTest, CycleInTheSiblingChain) {
  const Layout layout = Build();
  // Pointing the last leaf's right sibling at the first leaf turns the chain into a cycle. The
  // walk must report it once, at the last leaf, instead of looping.
  Patch(layout.last_leaf, [&](CdxPage& p) { cdx::PutU32(&p[cdx::kNodeRight], layout.first_leaf); });
  const auto findings = Check(&WalkForward);
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_EQ(findings[0].offset, layout.last_leaf);
  EXPECT_NE(findings[0].what.find("sibling chain"), std::string::npos);
}

TEST_F(CdxDamageTest, BadKeyCount) {
  const Layout layout = Build();
  // A count far more than one page can hold; a lower-bound search must stop on it rather than read
  // past the page.
  Patch(layout.first_leaf, [](CdxPage& p) { cdx::PutU16(&p[cdx::kNodeCount], 0x7FFF); });
  const auto findings = Check([](CdxTree& tree) { tree.LowerBound("N", 0); });
  ASSERT_FALSE(findings.empty());
  EXPECT_EQ(findings[0].offset, layout.first_leaf);
}

TEST_F(CdxDamageTest, InteriorEntryThatIsNotTheLastKeyOfItsChild) {
  const Layout layout = Build();
  // Changes one key byte in the root's first entry. Only the verifier is run here, and it must
  // report exactly one finding, at the root.
  Patch(layout.root, [](CdxPage& p) { p[12] = 'A'; });
  platform::PosixFileSystem files;
  auto index = CdxIndex::Open(files.Open(path_, platform::OpenMode::kReadOnly), {});
  auto access = index->Lock(CdxLockKind::kRead);
  const auto findings = VerifyTag(*index->FindTag("T"), nullptr);
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_EQ(findings[0].offset, layout.root);
  EXPECT_NE(findings[0].what.find("interior entry 0"), std::string::npos);
}

}  // namespace
}  // namespace morvento::xbase
