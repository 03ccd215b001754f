#include "platform/private_folder.h"

#include <cstdint>

#include "platform/win32/windows_api.h"

namespace morvento::platform {
namespace {

constexpr std::string_view kNameCharacters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr int kSuffixLength = 6;
// CreateDirectoryW refuses a name that exists, so a clash only costs another try; this many
// clashes in a row mean something else is wrong.
constexpr int kAttempts = 100;

// Six name characters drawn from the process, the high-resolution counter and the attempt.
std::string Suffix(int attempt) {
  LARGE_INTEGER counter;
  QueryPerformanceCounter(&counter);
  std::uint64_t seed = static_cast<std::uint64_t>(counter.QuadPart) * 0x9E3779B97F4A7C15ULL ^
                       (static_cast<std::uint64_t>(GetCurrentProcessId()) << 20) ^
                       static_cast<std::uint64_t>(attempt);
  std::string suffix;
  for (int i = 0; i < kSuffixLength; ++i) {
    suffix += kNameCharacters[seed % kNameCharacters.size()];
    seed /= kNameCharacters.size();
    seed ^= seed << 13;
  }
  return suffix;
}

}  // namespace

std::string CreatePrivateFolder(const std::string& parent, std::string_view prefix) {
  const std::string stem = parent + "\\" + std::string(prefix);
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    const std::string path = stem + Suffix(attempt);
    if (CreateDirectoryW(WideFromAnsi(path).c_str(), nullptr)) return path;
    const DWORD code = GetLastError();
    if (code != ERROR_ALREADY_EXISTS) throw WindowsError("CreateDirectory", path, code);
  }
  throw WindowsError("CreateDirectory", stem + "XXXXXX", ERROR_ALREADY_EXISTS);
}

bool RemoveEmptyFolder(const std::string& path) {
  return RemoveDirectoryW(WideFromAnsi(path).c_str()) != 0;
}

}  // namespace morvento::platform
