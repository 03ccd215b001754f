/*
 * Checks two helpers against tables of cases. IncNameTem counts a name up like an odometer over A
 * to Z: it carries to the left, drops trailing blanks and grows to nine letters. Delay sleeps on a
 * fixed clock only in whole 100 ms ticks.
 */
#include "tables/temp_names.h"

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "tables/delay.h"

namespace morvento::tables {
namespace {

TEST(IncNameTem, OdometerOverTheLetters) {
  struct Case {
    const char* name;
    const char* next;
  };
  const Case cases[] = {
      {"AAAAAAAA", "AAAAAAAB"}, {"AAAAAAAZ", "AAAAAABA"}, {"AAAAAZZZ", "AAAABAAA"},
      {"ABCDEFGH", "ABCDEFGI"}, {"AAAA    ", "AAAB"},     {"ZZZZZZZZ", "AAAAAAAAA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IncNameTem(c.name), c.next);
  }
}

TEST(Delay, CountsWholeTicksOnly) {
  struct Case {
    double seconds;
    long waited_ms;
  };
  // Ticks are cut, not rounded: 0.25 s holds two whole ticks and waits 200 ms, 0.05 s waits
  // nothing, and a negative time waits nothing.
  const Case cases[] = {{0.01, 0},  {0.05, 0}, {0.1, 100}, {0.25, 200},
                        {0.3, 300}, {1, 1000}, {-1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    platform::FixedClock clock({2024, 1, 1, 0, 0, 0});
    Delay(clock, c.seconds);
    EXPECT_EQ(clock.slept_ms(), c.waited_ms);
  }
}

}  // namespace
}  // namespace morvento::tables
