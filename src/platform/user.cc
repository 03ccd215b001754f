/*
 * Looks up the effective user's password entry for the account name and home folder, and reads and
 * changes this process's environment.
 */
#include "platform/user.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace morvento::platform {
namespace {

constexpr std::size_t kMaxUserNameLength = 255;

const passwd* PasswordEntry(std::vector<char>& buffer, passwd& entry) {
  passwd* result = nullptr;
  // The lookup works in a fixed 16384-byte buffer; when getpwuid_r fails, for example because an
  // entry does not fit, the caller sees nullptr, as it does when no entry exists.
  buffer.resize(16384);
  if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &result) != 0) return nullptr;
  return result;
}

}  // namespace

std::string AccountUserName() {
  std::vector<char> buffer;
  passwd entry{};
  const passwd* found = PasswordEntry(buffer, entry);
  if (found == nullptr || found->pw_name == nullptr) return "";
  std::string name = found->pw_name;
  if (name.size() > kMaxUserNameLength) name.resize(kMaxUserNameLength);
  return name;
}

std::string HomeFolder() {
  // A set but empty HOME counts as unset and falls through to the password database.
  if (auto home = EnvironmentValue("HOME"); home && !home->empty()) return *home;
  std::vector<char> buffer;
  passwd entry{};
  const passwd* found = PasswordEntry(buffer, entry);
  return found != nullptr && found->pw_dir != nullptr ? found->pw_dir : "";
}

std::optional<std::string> EnvironmentValue(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

void SetEnvironmentValue(const std::string& name, const std::string& value) {
  ::setenv(name.c_str(), value.c_str(), 1);
}

void RemoveEnvironmentValue(const std::string& name) { ::unsetenv(name.c_str()); }

}  // namespace morvento::platform
