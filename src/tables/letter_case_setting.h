// The installation's letter-case rule of UPPER() and LOWER() (xbase/core/letter_case.h), read
// from the settings file of the program folder:
//
//   "Borvel.Ini"
//   [Morvento]
//   Mayusculas=ASCII      only a-z change (the default, also when the file or key is absent)
//   Mayusculas=ANSI       the accented letters of Windows-1252 change as well
//
// The rule is the run's: expressions the run compiles and the keys of the indexes it opens
// follow it, except a tag whose keys show the other rule (xbase/area/tag_letter_case.h).
#ifndef MORVENTO_TABLES_LETTER_CASE_SETTING_H_
#define MORVENTO_TABLES_LETTER_CASE_SETTING_H_

#include <string_view>

#include "platform/ini_file.h"
#include "tables/run_context.h"

namespace morvento::tables {

inline constexpr std::string_view kLetterCaseKey = "Mayusculas";

// Applies the rule `settings` names. A value naming no rule keeps ASCII and logs a line, so
// that a typing error in the file is seen instead of silently changing nothing.
void ApplyLetterCaseSetting(RunContext& run, const platform::IniFile& settings);
// The same with "Borvel.Ini" of `folder` (ReadProgramSettings).
void ApplyLetterCaseSetting(RunContext& run, const std::string& folder);

}  // namespace morvento::tables

#endif  // MORVENTO_TABLES_LETTER_CASE_SETTING_H_
