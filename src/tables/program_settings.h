// This program's own settings in "Borvel.Ini" of the program folder, read once per run and
// handed to each setting that takes its value from there (lock waits, letter case).
#ifndef MORVENTO_TABLES_PROGRAM_SETTINGS_H_
#define MORVENTO_TABLES_PROGRAM_SETTINGS_H_

#include <string>

#include "platform/ini_file.h"
#include "tables/run_context.h"

namespace morvento::tables {

// "Borvel.Ini" of `folder`. A file that cannot be read gives no settings, so every setting
// keeps its default, and a log line says why.
platform::IniFile ReadProgramSettings(RunContext& run, const std::string& folder);

}  // namespace morvento::tables

#endif  // MORVENTO_TABLES_PROGRAM_SETTINGS_H_
