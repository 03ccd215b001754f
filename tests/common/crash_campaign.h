// The size and seed of a crash campaign: MORVENTO_CRASH_LOOPS sets the number of kills,
// MORVENTO_CRASH_SEED replays a campaign whose seed a report printed; without it each run draws
// a fresh seed.
#ifndef MORVENTO_TESTS_COMMON_CRASH_CAMPAIGN_H_
#define MORVENTO_TESTS_COMMON_CRASH_CAMPAIGN_H_

#include <cstdint>
#include <cstdlib>
#include <random>

namespace morvento::testing {

inline int CrashKills(int fallback) {
  const char* text = std::getenv("MORVENTO_CRASH_LOOPS");
  return text != nullptr && *text != '\0' ? std::atoi(text) : fallback;
}

inline std::uint64_t CrashSeed() {
  const char* text = std::getenv("MORVENTO_CRASH_SEED");
  return text != nullptr && *text != '\0' ? std::strtoull(text, nullptr, 10)
                                          : std::random_device()();
}

}  // namespace morvento::testing

#endif  // MORVENTO_TESTS_COMMON_CRASH_CAMPAIGN_H_
