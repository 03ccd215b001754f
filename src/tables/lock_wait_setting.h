// The installation's bound on lock waits: key `EsperaBloqueo` of section [Morvento] in
// "Borvel.Ini" of the working folder, in seconds (decimals allowed: "0.5"). The table engine
// waits that long for a header or index lock, or the lock of a new record, that another
// process holds, then gives the request up. Without the key, or with a value that is not a
// number from 0 to kLongestLockWaitSeconds, the engine's default (30 s) holds.
#ifndef MORVENTO_TABLES_LOCK_WAIT_SETTING_H_
#define MORVENTO_TABLES_LOCK_WAIT_SETTING_H_

#include <chrono>
#include <optional>
#include <string_view>

#include "platform/ini_file.h"
#include "tables/run_context.h"

namespace morvento::tables {

inline constexpr std::string_view kLockWaitKey = "EsperaBloqueo";
// An hour: anything longer is a typing error, not a wait anyone wants.
inline constexpr double kLongestLockWaitSeconds = 3600;

// The bound a value of the key gives; nothing when the text is not a valid number of seconds.
std::optional<std::chrono::milliseconds> ParseLockWait(std::string_view seconds);

// Makes the key's value in `settings` the bound of every table the run opens from now on. An
// invalid value is logged and leaves the default.
void ApplyLockWaitSetting(RunContext& run, const platform::IniFile& settings);
// The same with the run's "Borvel.Ini" (ReadProgramSettings).
void ApplyLockWaitSetting(RunContext& run);

}  // namespace morvento::tables

#endif  // MORVENTO_TABLES_LOCK_WAIT_SETTING_H_
