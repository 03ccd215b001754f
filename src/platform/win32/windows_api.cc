/*
 * Converts between ANSI code page bytes and wide text, builds a PlatformError from a Windows error
 * code with the system's message, and owns kernel handles. Each conversion calls the API twice:
 * first with no buffer to learn the length, then again to fill a buffer of exactly that length.
 */
#include "platform/win32/windows_api.h"

#include <utility>

namespace morvento::platform {

std::wstring WideFromAnsi(std::string_view text) {
  // An empty input returns at once, since a conversion of zero characters fails instead of giving
  // an empty result.
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int length = MultiByteToWideChar(CP_ACP, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), size, wide.data(), length);
  return wide;
}

std::string AnsiFromWide(std::wstring_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int length =
      WideCharToMultiByte(CP_ACP, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string ansi(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_ACP, 0, text.data(), size, ansi.data(), length, nullptr, nullptr);
  return ansi;
}

PlatformError WindowsError(std::string operation, std::string path) {
  return WindowsError(std::move(operation), std::move(path), GetLastError());
}

PlatformError WindowsError(std::string operation, std::string path, DWORD code) {
  char* message = nullptr;
  const DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<char*>(&message), 0, nullptr);
  // FormatMessageA allocates the message itself and LocalFree releases it. A zero length leaves
  // the reason empty. Otherwise the text loses its trailing line break and blanks before the code
  // is appended, e.g. "Access is denied. (Windows error 5)".
  std::string reason = length > 0 ? std::string(message, length) : "";
  LocalFree(message);
  while (!reason.empty() &&
         (reason.back() == '\n' || reason.back() == '\r' || reason.back() == ' ')) {
    reason.pop_back();
  }
  reason += " (Windows error " + std::to_string(code) + ")";
  return PlatformError(std::move(operation), std::move(path), static_cast<int>(code), reason);
}

UniqueHandle& UniqueHandle::operator=(UniqueHandle&& other) noexcept {
  // The self-check keeps a self-move from closing the handle it still holds.
  if (this != &other) Reset(other.Release());
  return *this;
}

HANDLE UniqueHandle::Release() { return std::exchange(handle_, nullptr); }

void UniqueHandle::Reset(HANDLE handle) {
  // Null and INVALID_HANDLE_VALUE both count as no handle, so neither reaches CloseHandle.
  if (valid()) CloseHandle(handle_);
  handle_ = handle;
}

}  // namespace morvento::platform
