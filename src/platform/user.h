// Who runs the program and where its per-user settings live.
#ifndef MORVENTO_PLATFORM_USER_H_
#define MORVENTO_PLATFORM_USER_H_

#include <optional>
#include <string>

namespace morvento::platform {

// The login name of the account running the process (at most 255 bytes), "" when the system
// knows none.
std::string AccountUserName();

// The account's home folder ($HOME, else the password database), "" when unknown.
std::string HomeFolder();

// The value of an environment variable; nullopt when it is not set.
std::optional<std::string> EnvironmentValue(const std::string& name);
// Sets an environment variable of this process (and of the programs it starts).
void SetEnvironmentValue(const std::string& name, const std::string& value);
void RemoveEnvironmentValue(const std::string& name);

}  // namespace morvento::platform

#endif  // MORVENTO_PLATFORM_USER_H_
