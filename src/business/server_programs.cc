/*
 * Reads the server programs' folder from the settings file, answering empty unless the machine is
 * marked as the server.
 */
#include "business/server_programs.h"

#include <exception>

#include "platform/ini_file.h"
#include "xbase/core/text.h"

namespace morvento::business {

namespace {
constexpr std::string_view kSettingsFile = "Borvel.Ini";
constexpr std::string_view kServerMachine = "1";
}  // namespace

std::string GetRutaExe(tables::RunContext& run) {
  try {
    // The file is looked up in the run's working folder through the run's file system.
    const platform::IniFile ini = platform::IniFile::Load(run.fs(), run.WorkingFile(kSettingsFile));
    if (xbase::AllTrim(ini.GetOr("Instalacion", "Tipo_PC", "0")) != kServerMachine) return {};
    return ini.GetOr("Server", "EXEs", "");
  } catch (const std::exception&) {
    return {};
  }
}

}  // namespace morvento::business
