/*
 * Reads the account name and the home folder from the system, and reads, sets and removes process
 * environment variables through the C runtime.
 */
#include "platform/user.h"

#include <cstdlib>

#include "platform/win32/windows_api.h"

namespace morvento::platform {
namespace {

constexpr std::size_t kMaxUserNameLength = 255;

}  // namespace

std::string AccountUserName() {
  wchar_t name[kMaxUserNameLength + 2] = {};
  DWORD length = kMaxUserNameLength + 1;
  // GetUserNameW counts the terminating null in length, so the name itself is length - 1 wide
  // characters; a failed call gives an empty name.
  if (!GetUserNameW(name, &length) || length == 0) return "";
  std::string ansi = AnsiFromWide(std::wstring_view(name, length - 1));
  if (ansi.size() > kMaxUserNameLength) ansi.resize(kMaxUserNameLength);
  return ansi;
}

std::string HomeFolder() {
  if (auto home = EnvironmentValue("USERPROFILE"); home && !home->empty()) return *home;
  return "";
}

std::optional<std::string> EnvironmentValue(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

void SetEnvironmentValue(const std::string& name, const std::string& value) {
  _putenv_s(name.c_str(), value.c_str());
}

// _putenv_s with an empty value removes the variable from the environment.
void RemoveEnvironmentValue(const std::string& name) { _putenv_s(name.c_str(), ""); }

}  // namespace morvento::platform
