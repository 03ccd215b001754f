#include "tables/lock_wait_setting.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "sql/connection_setup.h"
#include "tables/program_settings.h"
#include "xbase/core/lock_wait.h"

namespace morvento::tables {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<std::chrono::milliseconds> ParseLockWait(std::string_view seconds) {
  // Digits with at most one decimal point and a digit somewhere: no sign, exponent or blank
  // inside, so that the number means what it looks like on every machine.
  bool digit = false;
  bool point = false;
  for (char c : seconds) {
    if (IsDigit(c)) {
      digit = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return std::nullopt;
    }
  }
  if (!digit) return std::nullopt;
  const double value = std::strtod(std::string(seconds).c_str(), nullptr);
  if (!(value <= kLongestLockWaitSeconds)) return std::nullopt;
  return std::chrono::milliseconds(static_cast<long long>(std::llround(value * 1000)));
}

void ApplyLockWaitSetting(RunContext& run, const platform::IniFile& settings) {
  const std::optional<std::string> text = settings.Get(sql::kProgramSettingsSection, kLockWaitKey);
  if (!text) return;
  if (const auto wait = ParseLockWait(*text)) {
    run.areas().SetLockWait(*wait);
    return;
  }
  run.Log("Valor no valido de " + std::string(kLockWaitKey) + " en " +
          std::string(sql::kSettingsFileName) + ": " + *text + "; se espera " +
          std::to_string(xbase::kDefaultLockWait.count() / 1000) + " segundos");
}

void ApplyLockWaitSetting(RunContext& run) {
  ApplyLockWaitSetting(run, ReadProgramSettings(run, run.working_folder()));
}

}  // namespace morvento::tables
