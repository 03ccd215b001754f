// A file system for tests that fails what a real disk fails: it passes every call to the file
// system it wraps, and the N-th write, sync, lock or rename (counted from Arm) raises the
// PlatformError of a real failure (ENOSPC for a full disk, EIO for a dying one). A failing write
// first writes half of its bytes, as a disk that fills up in the middle of a write does. A
// sticky fault fails every later operation of its kind too: a full disk stays full.
//
// It also records every path the program touches (opens, appends, listings, renames, removals,
// folders made), so that a test can show that a run stayed inside its folders.
#ifndef MORVENTO_TESTS_COMMON_FAULTY_FILE_SYSTEM_H_
#define MORVENTO_TESTS_COMMON_FAULTY_FILE_SYSTEM_H_

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace morvento::testing {

// The operations a fault can hit. Writes are File::WriteAt, File::Truncate and
// FileSystem::Append; locks are File::Lock and File::TryLock.
enum class FaultKind { kWrite, kSync, kLock, kRename };

std::string_view FaultKindName(FaultKind kind);

struct Fault {
  FaultKind kind = FaultKind::kWrite;
  int nth = 1;           // 1-based, counted from Arm
  int error_number = 0;  // the errno the failure carries (ENOSPC, EIO)
  bool sticky = false;   // every later operation of the kind fails as well
};

// One touch of a path: what was done ("open", "open-write" for an open that may write,
// "write", "truncate", "append", "list", "rename", "remove", "mkdir", "exists") and the path as
// the program named it.
struct PathAccess {
  std::string operation;
  std::string path;
};

class FaultyFileSystem final : public platform::FileSystem {
 public:
  explicit FaultyFileSystem(platform::FileSystem& inner);

  // Starts counting operations afresh; the fault strikes at its N-th operation.
  void Arm(const Fault& fault);
  // No more faults; the counts go on.
  void Disarm();
  // Operations of a kind seen since the last Arm (or since construction).
  int count(FaultKind kind) const;
  // Operations that failed because of the fault.
  int faults_injected() const;

  const std::vector<PathAccess>& accesses() const;
  void ClearAccesses();

  std::unique_ptr<platform::File> Open(const std::string& path, platform::OpenMode mode) override;
  std::unique_ptr<platform::File> OpenWithSharing(const std::string& path, platform::OpenMode mode,
                                                  platform::Sharing sharing) override;
  void Append(const std::string& path, std::string_view bytes, bool create) override;
  bool Exists(const std::string& path) override;
  bool IsDirectory(const std::string& path) override;
  std::vector<platform::DirectoryEntry> ListDirectory(const std::string& path) override;
  bool Remove(const std::string& path) override;
  void Rename(const std::string& from, const std::string& to) override;
  void CreateDirectory(const std::string& path) override;
  std::string CreatePrivateFolder(const std::string& parent, std::string_view prefix) override;
  bool RemoveEmptyFolder(const std::string& path) override;

  // Shared with the files this file system opened, which may outlive a test's reference.
  struct State;

 private:
  platform::FileSystem& inner_;
  std::shared_ptr<State> state_;
};

}  // namespace morvento::testing

#endif  // MORVENTO_TESTS_COMMON_FAULTY_FILE_SYSTEM_H_
