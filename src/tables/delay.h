// DELAY: waits in ticks of 100 milliseconds, whole ticks only: 0.1 waits 100 ms, 0.25 waits
// 200 ms, and anything below 0.1 (the 0.01 of the record-lock retries among them) waits
// nothing.
#ifndef MORVENTO_TABLES_DELAY_H_
#define MORVENTO_TABLES_DELAY_H_

#include "platform/clock.h"

namespace morvento::tables {

inline constexpr int kDelayTickMs = 100;

void Delay(const platform::Clock& clock, double seconds);

}  // namespace morvento::tables

#endif  // MORVENTO_TABLES_DELAY_H_
