/*
 * Reads the machine's local calendar time and sleeps the calling thread, for the clock a run uses
 * outside tests.
 */
#include "platform/clock.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace morvento::platform {

CivilTime SystemClock::Now() const {
  std::time_t now = std::time(nullptr);
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  // tm counts years from 1900 and months from 0, so May 2024 arrives as 124 and 4.
  return CivilTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                   local.tm_hour,        local.tm_min,     local.tm_sec};
}

void SystemClock::SleepFor(int milliseconds) const {
  if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace morvento::platform
