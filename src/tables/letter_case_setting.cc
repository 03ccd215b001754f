/*
 * Sets the run's letter-case rule from the Mayusculas key of the program settings. ASCII holds
 * when the key is absent, and also when the key names no rule, which is logged. The folder
 * overload reads the settings file first.
 */
#include "tables/letter_case_setting.h"

#include "sql/connection_setup.h"
#include "tables/program_settings.h"

namespace morvento::tables {

void ApplyLetterCaseSetting(RunContext& run, const platform::IniFile& settings) {
  const std::optional<std::string> value =
      settings.Get(sql::kProgramSettingsSection, kLetterCaseKey);
  xbase::LetterCase rule = xbase::LetterCase::kAscii;
  if (value) {
    if (const auto named = xbase::ParseLetterCase(*value)) {
      rule = *named;
    } else {
      run.Log("Mayusculas=" + *value + " no es ASCII ni ANSI; se usa ASCII.");
    }
  }
  run.SetLetterCase(rule);
}

void ApplyLetterCaseSetting(RunContext& run, const std::string& folder) {
  ApplyLetterCaseSetting(run, ReadProgramSettings(run, folder));
}

}  // namespace morvento::tables
