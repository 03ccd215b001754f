/*
 * Checks the date value and its text forms: civil dates to Julian day numbers and back, impossible
 * days turning into the empty date, day arithmetic, the fixed Dtos and IsoDate forms, and Dtoc and
 * Ctod, whose layout and century follow a DateSettings; each form has its own way of printing an
 * empty date.
 */
#include "xbase/core/date.h"

#include <gtest/gtest.h>

namespace morvento::xbase {
namespace {

TEST(Date, JulianDayNumbers) {
  EXPECT_EQ(Date::FromCivil(2000, 1, 1).julian(), 2451545);
  EXPECT_EQ(Date::FromCivil(1970, 1, 1).julian(), 2440588);
  const CivilDate back = Date::FromJulian(2460462).civil();
  EXPECT_EQ(back.year, 2024);
  EXPECT_EQ(back.month, 5);
  EXPECT_EQ(back.day, 31);
}

// 2024 and 2000 are leap years (2000 is divisible by 400) while 2023 and 1900 are not, so only
// their February 29 gives the empty date; month 13 and April 31 are refused too, not rolled over
// into the next month.
TEST(Date, ImpossibleDaysAreEmpty) {
  EXPECT_TRUE(Date::FromCivil(2024, 2, 30).empty());
  EXPECT_TRUE(Date::FromCivil(2023, 2, 29).empty());
  EXPECT_FALSE(Date::FromCivil(2024, 2, 29).empty());
  EXPECT_FALSE(Date::FromCivil(2000, 2, 29).empty());
  EXPECT_TRUE(Date::FromCivil(1900, 2, 29).empty());
  EXPECT_TRUE(Date::FromCivil(2024, 13, 1).empty());
  EXPECT_TRUE(Date::FromCivil(2024, 4, 31).empty());
}

TEST(Date, ArithmeticOverMonthAndYearEnds) {
  const Date d = Date::FromCivil(2024, 1, 31);
  EXPECT_EQ(d.AddDays(1), Date::FromCivil(2024, 2, 1));
  EXPECT_EQ(d.AddDays(29), Date::FromCivil(2024, 2, 29));
  EXPECT_EQ(Date::FromCivil(2023, 12, 31).AddDays(1), Date::FromCivil(2024, 1, 1));
  EXPECT_EQ(Date::FromCivil(2024, 3, 1) - Date::FromCivil(2024, 2, 1), 29);
  // An empty date stays empty under arithmetic instead of turning into a real day.
  EXPECT_TRUE(Date().AddDays(5).empty());
  EXPECT_EQ(Date::FromCivil(2024, 6, 2).day_of_week(), 1);  // a Sunday
  EXPECT_EQ(Date::FromCivil(2024, 6, 8).day_of_week(), 7);  // a Saturday
}

TEST(Date, DtosAndStod) {
  EXPECT_EQ(Dtos(Date::FromCivil(2024, 5, 31)), "20240531");
  EXPECT_EQ(Dtos(Date()), "        ");
  EXPECT_EQ(Stod("20240531"), Date::FromCivil(2024, 5, 31));
  EXPECT_TRUE(Stod("        ").empty());
  EXPECT_TRUE(Stod("20240230").empty());
  // Seven digits and a letter O among the digits both give the empty date, so Stod accepts only
  // eight digits that make a valid day.
  EXPECT_TRUE(Stod("2024053").empty());
  EXPECT_TRUE(Stod("2024O531").empty());
}

TEST(Date, IsoDate) {
  EXPECT_EQ(IsoDate(Date::FromCivil(2024, 3, 9)), "2024-03-09");
  EXPECT_EQ(IsoDate(Date::FromCivil(999, 12, 31)), "0999-12-31");
  EXPECT_EQ(IsoDate(Date()), "0000-00-00");
}

struct TextCase {
  const char* text;
  int year, month, day;  // year 0: the empty date
};

// Under the process settings two-digit years from 60 to 99 fall in the 1900s and those from 00 to
// 59 in the 2000s, so "59" is 2059 and "60" is 1960; four-digit years are taken as written.
TEST(Date, CtodWithProcessSettingsUsesEpoch1960) {
  const DateSettings settings = DateSettings::Process();
  const TextCase cases[] = {
      {"01/01/59", 2059, 1, 1},
      {"01/01/60", 1960, 1, 1},
      {"31/12/99", 1999, 12, 31},
      {"15/08/2024", 2024, 8, 15},
      {"30/02/2024", 0, 0, 0},
      {"  /  /    ", 0, 0, 0},
      {"", 0, 0, 0},
      {"29/02/00", 2000, 2, 29},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.text);
    const Date d = Ctod(c.text, settings);
    if (c.year == 0) {
      EXPECT_TRUE(d.empty());
    } else {
      EXPECT_EQ(d, Date::FromCivil(c.year, c.month, c.day));
    }
  }
}

TEST(Date, DtocFollowsTheSettings) {
  const Date d = Date::FromCivil(2024, 8, 5);
  // The process settings write day/month/four-digit year and the initial ones month/day/two-digit
  // year; an empty date keeps the slashes, with blanks of the same widths.
  EXPECT_EQ(Dtoc(d, DateSettings::Process()), "05/08/2024");
  EXPECT_EQ(Dtoc(d, DateSettings::Initial()), "08/05/24");
  EXPECT_EQ(Dtoc(Date(), DateSettings::Process()), "  /  /    ");
  EXPECT_EQ(Dtoc(Date(), DateSettings::Initial()), "  /  /  ");
  // Initial settings: epoch 1900, so "24" is 1924.
  EXPECT_EQ(Ctod("08/05/24", DateSettings::Initial()), Date::FromCivil(1924, 8, 5));
}

TEST(Date, TimeText) {
  EXPECT_EQ(TimeText(CivilTime{2024, 1, 2, 7, 5, 9}), "07:05:09");
  EXPECT_EQ(TimeText(CivilTime{2024, 1, 2, 23, 59, 59}), "23:59:59");
}

}  // namespace
}  // namespace morvento::xbase
