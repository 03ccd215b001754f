#include "platform/append.h"

#include "platform/win32/windows_api.h"

namespace morvento::platform {

// A handle opened for appending only (FILE_APPEND_DATA) writes each WriteFile at the end of the
// file as one piece, whoever else appends at the same time.
bool AppendToFile(const std::string& path, std::string_view bytes, bool create) {
  UniqueHandle handle(CreateFileW(WideFromAnsi(path).c_str(), FILE_APPEND_DATA,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  create ? OPEN_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                  nullptr));
  if (!handle.valid()) return false;
  DWORD put = 0;
  return WriteFile(handle.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr) &&
         put == bytes.size();
}

}  // namespace morvento::platform
