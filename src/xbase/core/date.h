// Dates as the xBase runtime keeps them: a Julian day number, with 0 as the empty date.
// Julian day 2451545 is 1 January 2000. The text forms depend on the date settings of the run
// (format, century shown, epoch for two-digit years), which are passed explicitly.
#ifndef MORVENTO_XBASE_CORE_DATE_H_
#define MORVENTO_XBASE_CORE_DATE_H_

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/clock.h"

namespace morvento::xbase {

struct CivilDate {
  int year = 0;
  int month = 0;
  int day = 0;
};

class Date {
 public:
  constexpr Date() = default;  // the empty date
  static constexpr Date FromJulian(std::int64_t julian) { return Date(julian); }
  // The date of a calendar day; the empty date when the day does not exist (30 February) or
  // the year is outside 1..9999.
  static Date FromCivil(int year, int month, int day);
  static Date FromCivil(const CivilDate& d) { return FromCivil(d.year, d.month, d.day); }

  bool empty() const { return julian_ == 0; }
  std::int64_t julian() const { return julian_; }
  CivilDate civil() const;  // {0,0,0} for the empty date
  int year() const { return civil().year; }
  int month() const { return civil().month; }
  int day() const { return civil().day; }
  // Day of week as DOW() answers: 1 for Sunday .. 7 for Saturday; 0 for the empty date.
  int day_of_week() const;

  // Adding days to the empty date keeps it empty, as the runtime does.
  Date AddDays(std::int64_t days) const { return empty() ? Date() : Date(julian_ + days); }
  // Difference in days; an empty operand counts as day 0.
  std::int64_t operator-(const Date& other) const { return julian_ - other.julian_; }

  auto operator<=>(const Date&) const = default;

 private:
  constexpr explicit Date(std::int64_t julian) : julian_(julian) {}
  std::int64_t julian_ = 0;
};

// The date settings of a run. The runtime starts with the American form "mm/dd/yy", no
// century and epoch 1900; the request cycle switches to "dd/mm/yyyy", century on, epoch 1960.
struct DateSettings {
  std::string format = "mm/dd/yy";
  bool century = false;
  int epoch = 1900;

  static DateSettings Initial() { return DateSettings{}; }
  static DateSettings Process() { return DateSettings{"dd/mm/yyyy", true, 1960}; }
};

// "yyyymmdd", or eight blanks for the empty date.
std::string Dtos(Date d);
// "yyyymmdd" (blanks or an empty text for the empty date); anything else gives the empty date.
Date Stod(std::string_view text);
// "yyyy-mm-dd", or "0000-00-00" for the empty date: the form SQL servers and the tax
// authority's QR code read.
std::string IsoDate(Date d);
// The date in the format of the settings; the empty date gives the format with blanks in
// place of the digits ("  /  /    ").
std::string Dtoc(Date d, const DateSettings& settings);
// Reads a date written in the format of the settings. Two-digit years follow the epoch: with
// epoch 1960, "59" is 2059 and "60" is 1960. An impossible date gives the empty date.
Date Ctod(std::string_view text, const DateSettings& settings);

using platform::CivilTime;

// "hh:mm:ss", 24-hour clock.
std::string TimeText(const CivilTime& t);
Date DateOf(const CivilTime& t);

}  // namespace morvento::xbase

#endif  // MORVENTO_XBASE_CORE_DATE_H_
