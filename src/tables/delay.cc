#include "tables/delay.h"

#include <algorithm>
#include <cmath>

namespace morvento::tables {

void Delay(const platform::Clock& clock, double seconds) {
  if (!std::isfinite(seconds) || seconds <= 0) return;
  // A little tolerance so that 0.3 (0.29999... in binary) still counts three ticks.
  const double ticks = std::floor(seconds * 10 + 1e-9);
  if (ticks < 1) return;
  clock.SleepFor(static_cast<int>(std::min(ticks, 36000.0)) * kDelayTickMs);
}

}  // namespace morvento::tables
