// A second process for the lock and share tests: it tries one open or one lock on a file that
// the test process holds, prints what happened and ends, so every conflict is shown between
// two real processes. Started by the tests through the platform's process runner.
//
//   lock_probe open  <path> shared|exclusive           -> "opened" | "refused"
//   lock_probe table <path> shared|exclusive           -> "opened" | "refused"
//   lock_probe lock  <path> <offset> <length> shared|exclusive -> "granted" | "refused"
//
// "open" asks the system alone (its share modes); "table" opens the way the table engine does,
// share mode and open-mode byte together. Exit status 2 on a bad command line or an error.
#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/file_system.h"
#include "xbase/dbf/dbf_table.h"

namespace {

using morvento::platform::LockMode;
using morvento::platform::NativeFileSystem;
using morvento::platform::OpenMode;
using morvento::platform::Sharing;

bool IsExclusive(const std::string& word) { return word == "exclusive"; }

std::string TryOpen(const std::string& path, bool exclusive) {
  NativeFileSystem fs;
  try {
    fs.OpenWithSharing(path, OpenMode::kReadWrite,
                       exclusive ? Sharing::kExclusive : Sharing::kShared);
    return "opened";
  } catch (const morvento::platform::SharingViolation&) {
    return "refused";
  }
}

std::string TryTable(const std::string& path, bool exclusive) {
  NativeFileSystem fs;
  morvento::platform::SystemClock clock;
  const morvento::xbase::TableContext context{fs, clock};
  const auto table = morvento::xbase::DbfTable::Open(
      context, path,
      exclusive ? morvento::xbase::ShareMode::kExclusive : morvento::xbase::ShareMode::kShared);
  return table ? "opened" : "refused";
}

std::string TryLock(const std::string& path, std::uint64_t offset, std::uint64_t length,
                    bool exclusive) {
  NativeFileSystem fs;
  const auto file = fs.Open(path, OpenMode::kReadWrite);
  return file->TryLock(offset, length, exclusive ? LockMode::kExclusive : LockMode::kShared)
             ? "granted"
             : "refused";
}

std::string Answer(const std::vector<std::string>& args) {
  if (args.size() == 3 && args[0] == "open") return TryOpen(args[1], IsExclusive(args[2]));
  if (args.size() == 3 && args[0] == "table") return TryTable(args[1], IsExclusive(args[2]));
  if (args.size() == 5 && args[0] == "lock") {
    return TryLock(args[1], std::stoull(args[2]), std::stoull(args[3]), IsExclusive(args[4]));
  }
  throw std::invalid_argument("usage: lock_probe open|table|lock <path> ...");
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const std::string answer = Answer(std::vector<std::string>(argv + 1, argv + argc));
    std::fputs(answer.c_str(), stdout);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "lock_probe: %s\n", e.what());
    return 2;
  }
}
