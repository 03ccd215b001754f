/*
 * Reads the settings file of a folder; when it cannot be read, empty settings come back so callers
 * keep their defaults.
 */
#include "tables/program_settings.h"

#include "platform/platform_error.h"
#include "sql/connection_setup.h"

namespace morvento::tables {

platform::IniFile ReadProgramSettings(RunContext& run, const std::string& folder) {
  const std::string path = folder + "/" + std::string(sql::kSettingsFileName);
  try {
    return platform::IniFile::Load(run.fs(), path);
  } catch (const platform::PlatformError& error) {
    run.Log("No se lee " + path + ": " + error.what() + "; se usan los valores por omision.");
    return platform::IniFile();
  }
}

}  // namespace morvento::tables
