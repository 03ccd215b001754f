// The Windows API for the Windows implementation of the platform layer, and the two things
// every part of it needs: names turned into the system's wide names, and the error of a failed
// call. Program texts and file names are Windows-1252 bytes; the system's ANSI code page is
// the conversion between them and the wide names of the API.
#ifndef MORVENTO_PLATFORM_WIN32_WINDOWS_API_H_
#define MORVENTO_PLATFORM_WIN32_WINDOWS_API_H_

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// The API's macro would rename FileSystem::CreateDirectory in the files that see it.
#undef CreateDirectory

#include <string>
#include <string_view>

#include "platform/platform_error.h"

namespace morvento::platform {

// Bytes of the ANSI code page to a wide name, and back.
std::wstring WideFromAnsi(std::string_view text);
std::string AnsiFromWide(std::wstring_view text);

// The error of the last failed API call (GetLastError), with the system's message.
PlatformError WindowsError(std::string operation, std::string path);
PlatformError WindowsError(std::string operation, std::string path, DWORD code);

// Owns a kernel handle and closes it.
class UniqueHandle {
 public:
  UniqueHandle() = default;
  explicit UniqueHandle(HANDLE handle) : handle_(handle) {}
  UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.Release()) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept;
  ~UniqueHandle() { Reset(); }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;

  HANDLE get() const { return handle_; }
  bool valid() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }
  HANDLE Release();
  void Reset(HANDLE handle = nullptr);

 private:
  HANDLE handle_ = nullptr;
};

}  // namespace morvento::platform

#endif  // MORVENTO_PLATFORM_WIN32_WINDOWS_API_H_
