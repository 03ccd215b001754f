#include "tables/letter_case_setting.h"

#include "platform/platform_error.h"
#include "sql/connection_setup.h"

namespace morvento::tables {

void ApplyLetterCaseSetting(RunContext& run, const platform::IniFile& settings) {
  const std::optional<std::string> value = settings.Get(kLetterCaseSection, kLetterCaseKey);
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
  platform::IniFile settings;
  try {
    settings =
        platform::IniFile::Load(run.fs(), folder + "/" + std::string(sql::kSettingsFileName));
  } catch (const platform::PlatformError& error) {
    run.Log(std::string("No se lee ") + std::string(sql::kSettingsFileName) + ": " + error.what() +
            "; se usa Mayusculas=ASCII.");
  }
  ApplyLetterCaseSetting(run, settings);
}

}  // namespace morvento::tables
