// The run's private folder for documents: unique files created exclusively, names from table
// values kept inside the folder, and only what the run created removed at its end.
#include "documents/run_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/temp_dir.h"

namespace morvento::documents {
namespace {

TEST(RunFolder, NamesFromTablesStayInsideTheFolder) {
  EXPECT_EQ(SafeFileName("0000003-FAA-000100001234.pdf"), "0000003-FAA-000100001234.pdf");
  EXPECT_EQ(SafeFileName("../x\\y/z:1.pdf"), ".._x_y_z_1.pdf");
  EXPECT_EQ(SafeFileName(std::string("a\nb\x01", 4)), "a_b_");
  EXPECT_EQ(SafeFileName(""), "documento");
  EXPECT_EQ(SafeFileName(".."), "documento");
}

TEST(RunFolder, EachRunHasItsOwnFolderAndRemovesOnlyWhatItMade) {
  testing::TempDir dir;
  platform::PosixFileSystem fs;
  const std::string parent = dir.File("GTemp");
  std::string first_path, kept;
  {
    RunFolder one(fs, parent);
    RunFolder two(fs, parent);
    EXPECT_NE(one.path(), two.path());
    first_path = one.NewFile("doc.pdf");
    const std::string second = one.NewFile("doc.pdf");
    EXPECT_EQ(std::filesystem::path(first_path).filename(), "doc.pdf");
    EXPECT_EQ(std::filesystem::path(second).filename(), "doc-2.pdf");
    EXPECT_EQ(std::filesystem::path(two.NewFile("doc.pdf")).filename(), "doc.pdf");
    // A file someone else put into the folder is not the run's to remove.
    kept = one.path() + "/other.txt";
    std::ofstream(kept) << "not ours";
    const std::string discarded = one.NewFile("qr.jpg");
    one.Discard(discarded);
    EXPECT_FALSE(std::filesystem::exists(discarded));
  }
  EXPECT_FALSE(std::filesystem::exists(first_path));
  EXPECT_TRUE(std::filesystem::exists(kept));
  std::filesystem::remove(kept);
  std::filesystem::remove(std::filesystem::path(kept).parent_path());
  EXPECT_TRUE(std::filesystem::is_empty(parent));
}

}  // namespace
}  // namespace morvento::documents
