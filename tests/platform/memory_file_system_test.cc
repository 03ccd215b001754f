// The in-memory file system that fuzz runs use must answer as the machine's file system does,
// or the runs it hosts would take paths the real program never takes: the errors of a bad
// path, "." and "..", locks between opens, bytes that outlive a remove, and copies that share
// nothing.
#include "common/memory_file_system.h"

#include <cerrno>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/platform_error.h"
#include "platform/whole_file.h"

namespace morvento::testing {
namespace {

using platform::LockMode;
using platform::OpenMode;

std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

// The string is sized from Size() and filled by one ReadAt from offset 0. Bytes that a short read
// does not reach stay NUL.
std::string ReadAll(platform::File& file) {
  std::string text(file.Size(), '\0');
  file.ReadAt(0, {reinterpret_cast<std::uint8_t*>(text.data()), text.size()});
  return text;
}

// "/data" with the file "/data/a.dbf" ("abc") and the folder "/data/Ventas".
MemoryFileSystem Sample() {
  MemoryFileSystem fs;
  fs.CreateDirectories("/data/Ventas");
  fs.Open("/data/a.dbf", OpenMode::kCreateNew)->WriteAt(0, Bytes("abc"));
  return fs;
}

// Returns the error number carried by a PlatformError, or 0 when the call returns normally. Any
// other exception passes through.
int ErrorOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const platform::PlatformError& error) {
    return error.error_number();
  }
  return 0;
}

TEST(MemoryFileSystemTest, OpenFailsWithTheErrorsOfTheSystem) {
  struct Case {
    std::string path;
    OpenMode mode;
    int error;
  };
  // A file used as a folder gives ENOTDIR. Opening a folder gives EISDIR even in a create mode. A
  // name in a different letter case is not found.
  const Case cases[] = {
      {"/data/missing.dbf", OpenMode::kReadOnly, ENOENT},
      {"/data/missing.dbf", OpenMode::kReadWrite, ENOENT},
      {"/nowhere/a.dbf", OpenMode::kCreateOrTruncate, ENOENT},
      {"/data/a.dbf/x", OpenMode::kCreateOrTruncate, ENOTDIR},
      {"/data/Ventas", OpenMode::kReadOnly, EISDIR},
      {"/data/Ventas", OpenMode::kCreateOrTruncate, EISDIR},
      {"/data/a.dbf", OpenMode::kCreateNew, EEXIST},
      {"/data/A.DBF", OpenMode::kReadOnly, ENOENT},  // names keep their case
      // ".." steps back only through folders that exist.
      {"/data/nowhere/../a.dbf", OpenMode::kReadOnly, ENOENT},
      {"/data/a.dbf/../a.dbf", OpenMode::kReadOnly, ENOTDIR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // A fresh Sample for each row keeps one row's effects from reaching the next.
    MemoryFileSystem fs = Sample();
    EXPECT_EQ(ErrorOf([&] { fs.Open(c.path, c.mode); }), c.error);
  }
}

TEST(MemoryFileSystemTest, PathsResolveAsTheSystemResolvesThem) {
  MemoryFileSystem fs = Sample();
  // These cover ".." through an existing folder, a doubled slash and ".", ".." above the root
  // staying at the root, a path without a leading slash, and an embedded NUL ending the path as in
  // a C string. The explicit length 20 keeps the NUL and the tail inside the std::string.
  const std::string paths[] = {"/data/Ventas/../a.dbf", "//data/./a.dbf", "/../../data/a.dbf",
                               "data/a.dbf", std::string("/data/a.dbf\0/ignored", 20)};
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    EXPECT_EQ(ReadAll(*fs.Open(path, OpenMode::kReadOnly)), "abc");
  }
  // A trailing slash is accepted on a folder path.
  EXPECT_TRUE(fs.IsDirectory("/data/Ventas/"));
  EXPECT_FALSE(fs.IsDirectory("/data/a.dbf"));
  EXPECT_FALSE(fs.Exists("/data/a.dbf/x"));
}

TEST(MemoryFileSystemTest, WritesExtendTruncateAndRespectTheOpenMode) {
  MemoryFileSystem fs = Sample();
  auto file = fs.Open("/data/a.dbf", OpenMode::kReadWrite);
  // Writing at 5 in a three-byte file fills the gap with zero bytes, giving the 7 bytes abc\0\0xy.
  file->WriteAt(5, Bytes("xy"));
  EXPECT_EQ(ReadAll(*file), std::string("abc\0\0xy", 7));
  std::uint8_t tail[4] = {};
  // From offset 5 only x and y remain, so 2 comes back. From 9, past the end, the result is 0 and
  // not an error.
  EXPECT_EQ(file->ReadAt(5, tail), 2u);
  EXPECT_EQ(file->ReadAt(9, tail), 0u);
  file->Truncate(2);
  EXPECT_EQ(platform::ReadWholeFile(fs, "/data/a.dbf"), "ab");

  auto reader = fs.Open("/data/a.dbf", OpenMode::kReadOnly);
  // An open for reading only cannot write or take an exclusive lock, and both fail with EBADF. A
  // shared lock is still allowed.
  EXPECT_EQ(ErrorOf([&] { reader->WriteAt(0, Bytes("z")); }), EBADF);
  EXPECT_EQ(ErrorOf([&] { reader->TryLock(0, 1, LockMode::kExclusive); }), EBADF);
  EXPECT_TRUE(reader->TryLock(0, 1, LockMode::kShared));

  // Truncating through a second open shows in the reader's Size, so the bytes belong to the file
  // and not to each open.
  fs.Open("/data/a.dbf", OpenMode::kCreateOrTruncate);
  EXPECT_EQ(reader->Size(), 0u);

  // With create false, appending to a missing file fails with ENOENT instead of creating it.
  fs.Append("/data/log.txt", "one", /*create=*/true);
  fs.Append("/data/log.txt", "two", /*create=*/false);
  EXPECT_EQ(platform::ReadWholeFile(fs, "/data/log.txt"), "onetwo");
  EXPECT_EQ(ErrorOf([&] { fs.Append("/data/other.txt", "x", false); }), ENOENT);
}

TEST(MemoryFileSystemTest, LocksConflictBetweenOpensOnly) {
  struct Case {
    std::string name;
    std::uint64_t offset, length;
    LockMode held, wanted;
    std::uint64_t wanted_offset, wanted_length;
    bool granted;
  };
  // Ranges run from offset up to but not including offset plus length. So [100,110) leaves 110
  // free, while 95 with length 6 reaches 100. A length of 0 reaches every later offset, which is
  // why 5000000000 is refused.
  const Case cases[] = {
      {"shared with shared", 100, 10, LockMode::kShared, LockMode::kShared, 105, 10, true},
      {"exclusive over shared", 100, 10, LockMode::kShared, LockMode::kExclusive, 109, 1, false},
      {"shared over exclusive", 100, 10, LockMode::kExclusive, LockMode::kShared, 95, 6, false},
      {"next to it", 100, 10, LockMode::kExclusive, LockMode::kExclusive, 110, 5, true},
      {"far beyond the end", 1000000000, 1, LockMode::kExclusive, LockMode::kExclusive, 1000000000,
       1, false},
      {"length 0 reaches on", 100, 0, LockMode::kExclusive, LockMode::kShared, 5000000000, 1,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryFileSystem fs = Sample();
    auto first = fs.Open("/data/a.dbf", OpenMode::kReadWrite);
    auto second = fs.Open("/data/a.dbf", OpenMode::kReadWrite);
    ASSERT_TRUE(first->TryLock(c.offset, c.length, c.held));
    EXPECT_EQ(second->TryLock(c.wanted_offset, c.wanted_length, c.wanted), c.granted);
    // What the other open was refused, the open that holds the range takes in any mode.
    if (!c.granted) EXPECT_TRUE(first->TryLock(c.wanted_offset, c.wanted_length, c.wanted));
  }
}

TEST(MemoryFileSystemTest, UnlockAndCloseReleaseOnlyWhatTheyName) {
  MemoryFileSystem fs = Sample();
  auto holder = fs.Open("/data/a.dbf", OpenMode::kReadWrite);
  auto other = fs.Open("/data/a.dbf", OpenMode::kReadWrite);
  ASSERT_TRUE(holder->TryLock(0, 30, LockMode::kExclusive));
  holder->Unlock(10, 10);  // leaves [0, 10) and [20, 30)
  EXPECT_TRUE(other->TryLock(10, 10, LockMode::kExclusive));
  EXPECT_FALSE(other->TryLock(9, 1, LockMode::kShared));
  EXPECT_FALSE(other->TryLock(20, 1, LockMode::kShared));
  // The waiting form Lock, asked for a range that another open holds, ends with EDEADLK instead of
  // blocking this thread.
  EXPECT_EQ(ErrorOf([&] { other->Lock(25, 1, LockMode::kShared); }), EDEADLK);
  // Closing the holder frees both pieces it still held, so the whole range 0 to 30 becomes free.
  holder.reset();
  EXPECT_TRUE(other->TryLock(0, 30, LockMode::kExclusive));
}

TEST(MemoryFileSystemTest, RemoveAndRenameKeepWhatIsOpenAndMoveWholeFolders) {
  MemoryFileSystem fs = Sample();
  auto open = fs.Open("/data/a.dbf", OpenMode::kReadOnly);
  // Remove returns true once and then false, and it also returns false under a missing folder. The
  // open made earlier still reads the removed bytes.
  EXPECT_TRUE(fs.Remove("/data/a.dbf"));
  EXPECT_FALSE(fs.Remove("/data/a.dbf"));
  EXPECT_FALSE(fs.Remove("/nowhere/a.dbf"));
  EXPECT_EQ(ReadAll(*open), "abc");
  // A folder is not removed with a false result. Remove throws EISDIR.
  EXPECT_EQ(ErrorOf([&] { fs.Remove("/data/Ventas"); }), EISDIR);

  platform::WriteWholeFile(fs, "/data/Ventas/c.dbf", "c");
  platform::WriteWholeFile(fs, "/data/Ventas-old", "sibling");  // sorts between the folder's
  platform::WriteWholeFile(fs, "/data/b.dbf", "b");             // name and its entries
  // Renaming onto an existing file replaces that file's contents.
  fs.Rename("/data/b.dbf", "/data/Ventas/c.dbf");
  EXPECT_EQ(platform::ReadWholeFile(fs, "/data/Ventas/c.dbf"), "b");
  EXPECT_FALSE(fs.Exists("/data/b.dbf"));

  // The '-' character sorts before '/', so Ventas-old lies between Ventas and Ventas/c.dbf in name
  // order. It must not move with the folder.
  fs.Rename("/data/Ventas", "/data/Compras");
  EXPECT_EQ(platform::ReadWholeFile(fs, "/data/Compras/c.dbf"), "b");
  EXPECT_EQ(platform::ReadWholeFile(fs, "/data/Ventas-old"), "sibling");
  EXPECT_FALSE(fs.Exists("/data/Ventas"));
  // Moving a folder into itself gives EINVAL, and a missing source gives ENOENT.
  EXPECT_EQ(ErrorOf([&] { fs.Rename("/data/Compras", "/data/Compras/x"); }), EINVAL);
  EXPECT_EQ(ErrorOf([&] { fs.Rename("/data/missing", "/data/x"); }), ENOENT);

  std::vector<std::string> names;
  // Only direct entries are listed, with folders marked by a slash here. The names are sorted
  // because no listing order is assumed.
  for (const auto& entry : fs.ListDirectory("/data")) {
    names.push_back(entry.name + (entry.is_directory ? "/" : ""));
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Compras/", "Ventas-old"}));
  EXPECT_EQ(ErrorOf([&] { fs.ListDirectory("/data/Ventas-old"); }), ENOTDIR);
}

TEST(MemoryFileSystemTest, PrivateFoldersAreNewAndRemovedOnlyWhenEmpty) {
  MemoryFileSystem fs = Sample();
  // Two calls with the same folder and prefix must give two different new folders.
  const std::string first = fs.CreatePrivateFolder("/data", "GT");
  const std::string second = fs.CreatePrivateFolder("/data", "GT");
  EXPECT_NE(first, second);
  EXPECT_TRUE(fs.IsDirectory(first));
  platform::WriteWholeFile(fs, first + "/t.dbf", "t");
  // RemoveEmptyFolder returns false while a file is inside, true once the folder is empty, and
  // false for a path that names a file.
  EXPECT_FALSE(fs.RemoveEmptyFolder(first));
  EXPECT_TRUE(fs.Remove(first + "/t.dbf"));
  EXPECT_TRUE(fs.RemoveEmptyFolder(first));
  EXPECT_FALSE(fs.Exists(first));
  EXPECT_FALSE(fs.RemoveEmptyFolder("/data/a.dbf"));
  EXPECT_EQ(ErrorOf([&] { fs.CreatePrivateFolder("/nowhere", "GT"); }), ENOENT);
}

TEST(MemoryFileSystemTest, ACopySharesNoBytesWithItsOriginal) {
  MemoryFileSystem original = Sample();
  auto held = original.Open("/data/a.dbf", OpenMode::kReadWrite);
  ASSERT_TRUE(held->TryLock(0, 10, LockMode::kExclusive));
  // The copy is taken while the original holds an open and a lock. Writes and new files in the
  // copy must not reach the original.
  MemoryFileSystem copy = original;
  copy.Open("/data/a.dbf", OpenMode::kReadWrite)->WriteAt(0, Bytes("X"));
  platform::WriteWholeFile(copy, "/data/new.txt", "n");
  // The original's lock stays with the original.
  EXPECT_TRUE(copy.Open("/data/a.dbf", OpenMode::kReadWrite)->TryLock(0, 10, LockMode::kShared));
  // Files maps each file path to its bytes, so this shows that the original kept only a.dbf with
  // its first contents.
  EXPECT_EQ(original.Files(), (std::map<std::string, std::string>{{"/data/a.dbf", "abc"}}));
  EXPECT_EQ(copy.Files().at("/data/a.dbf"), "Xbc");
  EXPECT_EQ(copy.Files().at("/data/new.txt"), "n");
}

}  // namespace
}  // namespace morvento::testing
