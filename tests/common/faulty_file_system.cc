/*
 * Wraps another file system so that each write, sync, lock or rename passes through a shared State
 * that counts it and, once armed, throws a PlatformError at the chosen operation. FaultyFileSystem
 * and every FaultyFile it opens hold the same State through a shared_ptr, so the counts, the
 * injected tally and the access log gather operations made through open files as well as through
 * the file system itself. Apart from CreatePrivateFolder, each logged operation is recorded before
 * it is passed on, so it appears even when the inner call or the fault then throws. Reads, sizes
 * and unlocks are passed straight through, neither counted nor logged.
 */
#include "common/faulty_file_system.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <span>

#include "platform/platform_error.h"

namespace morvento::testing {

// Counts are indexed by the FaultKind value, one slot for each of the four kinds.
struct FaultyFileSystem::State {
  std::array<int, 4> counts = {};
  bool armed = false;
  Fault fault;
  int injected = 0;
  std::vector<PathAccess> accesses;

  // Counts one operation of `kind` and raises the fault's error when it is the one to fail.
  void Pass(FaultKind kind, const std::string& operation, const std::string& path) {
    if (!Strikes(kind)) return;
    ++injected;
    throw platform::PlatformError(operation, path, fault.error_number,
                                  std::strerror(fault.error_number));
  }

  // Example with nth 3: the first two operations of the kind pass and the third fails; when
  // sticky, the fourth and every later one fail too, until Disarm, or until the next Arm resets
  // the counts.
  bool Strikes(FaultKind kind) {
    // The count grows before the armed check, so count() also reports operations seen while
    // disarmed or while a fault of another kind is armed.
    const int seen = ++counts[static_cast<std::size_t>(kind)];
    if (!armed || fault.kind != kind) return false;
    return seen == fault.nth || (fault.sticky && seen > fault.nth);
  }
};

namespace {

using platform::File;
using platform::LockMode;

class FaultyFile final : public File {
 public:
  // The state is shared, so a file opened before Arm is still struck by a fault armed later.
  FaultyFile(std::unique_ptr<File> inner, std::shared_ptr<FaultyFileSystem::State> state)
      : inner_(std::move(inner)), state_(std::move(state)) {}

  const std::string& path() const override { return inner_->path(); }
  std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> data) override {
    return inner_->ReadAt(offset, data);
  }
  void WriteAt(std::uint64_t offset, std::span<const std::uint8_t> data) override {
    state_->accesses.push_back({"write", path()});
    // A struck 10-byte write stores bytes 0 to 4 and then throws; a 1-byte write stores nothing.
    if (state_->Strikes(FaultKind::kWrite)) {
      // Half the bytes reach the file before the disk gives out.
      if (data.size() > 1) inner_->WriteAt(offset, data.first(data.size() / 2));
      // Bumped by hand because this path throws through Failure instead of State::Pass.
      ++state_->injected;
      throw Failure("write");
    }
    inner_->WriteAt(offset, data);
  }
  std::uint64_t Size() override { return inner_->Size(); }
  void Truncate(std::uint64_t size) override {
    state_->accesses.push_back({"truncate", path()});
    // Truncate shares the write count with WriteAt and Append, so nth counts all three together.
    state_->Pass(FaultKind::kWrite, "truncate", path());
    inner_->Truncate(size);
  }
  void Sync() override {
    state_->Pass(FaultKind::kSync, "sync", path());
    inner_->Sync();
  }
  bool TryLock(std::uint64_t offset, std::uint64_t length, LockMode mode) override {
    // The fault throws before the inner lock is tried, so a struck lock leaves nothing held.
    state_->Pass(FaultKind::kLock, "lock", path());
    return inner_->TryLock(offset, length, mode);
  }
  void Lock(std::uint64_t offset, std::uint64_t length, LockMode mode) override {
    state_->Pass(FaultKind::kLock, "lock", path());
    inner_->Lock(offset, length, mode);
  }
  // Unlock is never counted or struck, so locks can still be dropped after a fault.
  void Unlock(std::uint64_t offset, std::uint64_t length) override {
    inner_->Unlock(offset, length);
  }

 private:
  platform::PlatformError Failure(const std::string& operation) const {
    const int error_number = state_->fault.error_number;
    return platform::PlatformError(operation, path(), error_number, std::strerror(error_number));
  }

  std::unique_ptr<File> inner_;
  std::shared_ptr<FaultyFileSystem::State> state_;
};

// Any mode other than read-only is logged as an open that may write.
const char* OpenOperation(platform::OpenMode mode) {
  return mode == platform::OpenMode::kReadOnly ? "open" : "open-write";
}

}  // namespace

std::string_view FaultKindName(FaultKind kind) {
  switch (kind) {
    case FaultKind::kWrite:
      return "write";
    case FaultKind::kSync:
      return "sync";
    case FaultKind::kLock:
      return "lock";
    case FaultKind::kRename:
      return "rename";
  }
  // Reached only for a value outside the four named kinds.
  return "?";
}

FaultyFileSystem::FaultyFileSystem(platform::FileSystem& inner)
    : inner_(inner), state_(std::make_shared<State>()) {}

// Only the counts start afresh; the injected tally and the access log carry on.
void FaultyFileSystem::Arm(const Fault& fault) {
  state_->fault = fault;
  state_->armed = true;
  state_->counts = {};
}

void FaultyFileSystem::Disarm() { state_->armed = false; }

int FaultyFileSystem::count(FaultKind kind) const {
  return state_->counts[static_cast<std::size_t>(kind)];
}

int FaultyFileSystem::faults_injected() const { return state_->injected; }

const std::vector<PathAccess>& FaultyFileSystem::accesses() const { return state_->accesses; }

void FaultyFileSystem::ClearAccesses() { state_->accesses.clear(); }

std::unique_ptr<platform::File> FaultyFileSystem::Open(const std::string& path,
                                                       platform::OpenMode mode) {
  // Logged before the inner open, so a failed open still appears; opens themselves are never
  // struck.
  state_->accesses.push_back({OpenOperation(mode), path});
  return std::make_unique<FaultyFile>(inner_.Open(path, mode), state_);
}

std::unique_ptr<platform::File> FaultyFileSystem::OpenWithSharing(const std::string& path,
                                                                  platform::OpenMode mode,
                                                                  platform::Sharing sharing) {
  state_->accesses.push_back({OpenOperation(mode), path});
  return std::make_unique<FaultyFile>(inner_.OpenWithSharing(path, mode, sharing), state_);
}

void FaultyFileSystem::Append(const std::string& path, std::string_view bytes, bool create) {
  state_->accesses.push_back({"append", path});
  state_->Pass(FaultKind::kWrite, "append", path);
  inner_.Append(path, bytes, create);
}

bool FaultyFileSystem::Exists(const std::string& path) {
  state_->accesses.push_back({"exists", path});
  return inner_.Exists(path);
}

bool FaultyFileSystem::IsDirectory(const std::string& path) {
  // Logged under the same name as Exists.
  state_->accesses.push_back({"exists", path});
  return inner_.IsDirectory(path);
}

std::vector<platform::DirectoryEntry> FaultyFileSystem::ListDirectory(const std::string& path) {
  state_->accesses.push_back({"list", path});
  return inner_.ListDirectory(path);
}

bool FaultyFileSystem::Remove(const std::string& path) {
  state_->accesses.push_back({"remove", path});
  return inner_.Remove(path);
}

void FaultyFileSystem::Rename(const std::string& from, const std::string& to) {
  // Both paths are logged before the fault check, and a struck rename throws before the inner
  // rename is called.
  state_->accesses.push_back({"rename", from});
  state_->accesses.push_back({"rename", to});
  state_->Pass(FaultKind::kRename, "rename to " + to, from);
  inner_.Rename(from, to);
}

void FaultyFileSystem::CreateDirectory(const std::string& path) {
  state_->accesses.push_back({"mkdir", path});
  inner_.CreateDirectory(path);
}

std::string FaultyFileSystem::CreatePrivateFolder(const std::string& parent,
                                                  std::string_view prefix) {
  // Logged after the inner call, because only then is the folder's name known; a failed creation
  // leaves no entry.
  std::string path = inner_.CreatePrivateFolder(parent, prefix);
  state_->accesses.push_back({"mkdir", path});
  return path;
}

bool FaultyFileSystem::RemoveEmptyFolder(const std::string& path) {
  state_->accesses.push_back({"remove", path});
  return inner_.RemoveEmptyFolder(path);
}

}  // namespace morvento::testing
