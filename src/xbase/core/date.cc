/*
 * Converts between Julian day numbers and calendar dates, and between dates and their text forms.
 * FromCivil validates a calendar day and JulianOf turns it into a day number, while civil() runs
 * the inverse arithmetic. The text readers end in FromCivil, so every parsed date passes the same
 * range and month-length check. Dtoc and Ctod first rewrite the format's year run for the century
 * setting with EffectiveFormat, so both work on the same layout.
 */
#include "xbase/core/date.h"

#include <cstdint>
#include <cstdio>

namespace morvento::xbase {

namespace {

// Julian day number of a proleptic Gregorian date (Fliegel and Van Flandern).
std::int64_t JulianOf(std::int64_t y, std::int64_t m, std::int64_t d) {
  // Counting years from March puts the leap day last; a is 1 for January and February, which
  // belong to the previous such year. Example: 1 January 2000 gives a 1, yy 6799, mm 10, and 1 +
  // 306 + 2481635 + 1699 - 67 + 16 - 32045 = 2451545.
  const std::int64_t a = (14 - m) / 12;
  const std::int64_t yy = y + 4800 - a;
  const std::int64_t mm = m + 12 * a - 3;
  return d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045;
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// The date format with its year part widened or narrowed by the century setting.
std::string EffectiveFormat(const DateSettings& settings) {
  std::string out;
  const std::string& f = settings.format;
  for (std::size_t i = 0; i < f.size();) {
    char c = f[i];
    // A year run of any length collapses to one field. Example: "dd/mm/yy" with century on becomes
    // "dd/mm/yyyy".
    if (c == 'y' || c == 'Y') {
      std::size_t j = i;
      while (j < f.size() && (f[j] == 'y' || f[j] == 'Y')) ++j;
      out.append(settings.century ? "yyyy" : "yy");
      i = j;
    } else {
      out.push_back(c);
      ++i;
    }
  }
  return out;
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

Date Date::FromCivil(int year, int month, int day) {
  // Rejecting here keeps every date built from text within years 1..9999 and within the real days
  // of each month.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return Date();
  if (day > DaysInMonth(year, month)) return Date();
  return Date(JulianOf(year, month, day));
}

CivilDate Date::civil() const {
  if (empty()) return CivilDate{};
  // Inverse of JulianOf: b counts centuries, d years and m months from March. m / 10 is 1 for
  // January and February, which moves them into the next calendar year.
  std::int64_t a = julian_ + 32044;
  std::int64_t b = (4 * a + 3) / 146097;
  std::int64_t c = a - 146097 * b / 4;
  std::int64_t d = (4 * c + 3) / 1461;
  std::int64_t e = c - 1461 * d / 4;
  std::int64_t m = (5 * e + 2) / 153;
  CivilDate out;
  out.day = static_cast<int>(e - (153 * m + 2) / 5 + 1);
  out.month = static_cast<int>(m + 3 - 12 * (m / 10));
  out.year = static_cast<int>(100 * b + d - 4800 + m / 10);
  return out;
}

// Example: day 2451545, 1 January 2000, gives (2451546 % 7) + 1 = 7, a Saturday.
int Date::day_of_week() const {
  if (empty()) return 0;
  // Julian day 0 was a Monday; DOW() counts Sunday as 1.
  return static_cast<int>((julian_ + 1) % 7) + 1;
}

std::string Dtos(Date d) {
  if (d.empty()) return std::string(8, ' ');
  CivilDate c = d.civil();
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d", c.year, c.month, c.day);
  return buf;
}

std::string IsoDate(Date d) {
  if (d.empty()) return "0000-00-00";
  // Splits the eight digits of Dtos into year, month and day.
  const std::string digits = Dtos(d);
  return digits.substr(0, 4) + "-" + digits.substr(4, 2) + "-" + digits.substr(6, 2);
}

Date Stod(std::string_view text) {
  // Only the first eight characters are read and anything after them is ignored. A blank or
  // non-digit among them gives the empty date, so the eight blanks of Dtos read back as empty.
  if (text.size() < 8) return Date();
  int parts[3] = {0, 0, 0};
  const int widths[3] = {4, 2, 2};
  std::size_t pos = 0;
  for (int k = 0; k < 3; ++k) {
    for (int i = 0; i < widths[k]; ++i, ++pos) {
      char c = text[pos];
      if (c < '0' || c > '9') return Date();
      parts[k] = parts[k] * 10 + (c - '0');
    }
  }
  return Date::FromCivil(parts[0], parts[1], parts[2]);
}

std::string Dtoc(Date d, const DateSettings& settings) {
  const std::string format = EffectiveFormat(settings);
  CivilDate c = d.civil();
  std::string out = format;
  // Fill each run of d, m or y from the right with the digits of its value.
  for (std::size_t i = 0; i < format.size();) {
    char k = Lower(format[i]);
    std::size_t j = i;
    while (j < format.size() && Lower(format[j]) == k) ++j;
    // Other characters are copied as they are, so separators stay. Example: year 2024 in a "yy"
    // run writes '4' then '2', giving "24"; digits beyond the run's width are dropped.
    if (k == 'd' || k == 'm' || k == 'y') {
      int value = k == 'd' ? c.day : k == 'm' ? c.month : c.year;
      for (std::size_t p = j; p > i; --p) {
        out[p - 1] = d.empty() ? ' ' : static_cast<char>('0' + value % 10);
        value /= 10;
      }
    }
    i = j;
  }
  return out;
}

Date Ctod(std::string_view text, const DateSettings& settings) {
  const std::string format = EffectiveFormat(settings);
  // The order in which day, month and year appear in the format.
  char order[3] = {0, 0, 0};
  int found = 0;
  // Only the first letter of each run counts, so "dd" adds a single d.
  for (std::size_t i = 0; i < format.size() && found < 3; ++i) {
    char k = Lower(format[i]);
    if ((k == 'd' || k == 'm' || k == 'y') && (i == 0 || Lower(format[i - 1]) != k)) {
      order[found++] = k;
    }
  }
  int values[3] = {0, 0, 0};
  int digits[3] = {0, 0, 0};
  int group = 0;
  bool in_number = false;
  // Digit groups are split by any non-digit. A group keeps at most nine digits so the int cannot
  // overflow, and digits after a third group are ignored.
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      if (group >= 3) break;
      if (digits[group] < 9) {
        values[group] = values[group] * 10 + (c - '0');
        ++digits[group];
      }
      in_number = true;
    } else if (in_number) {
      ++group;
      in_number = false;
    }
  }
  // Text with no digits, such as the blank form Dtoc writes for the empty date, gives the empty
  // date.
  if (digits[0] == 0 && digits[1] == 0 && digits[2] == 0) return Date();
  int day = 0, month = 0, year = 0, year_digits = 0;
  for (int k = 0; k < 3; ++k) {
    if (order[k] == 'd') day = values[k];
    if (order[k] == 'm') month = values[k];
    if (order[k] == 'y') {
      year = values[k];
      year_digits = digits[k];
    }
  }
  // Example: with epoch 1960, "59" gives century 1900 and 1959, which is below the epoch, so 2059;
  // "60" stays 1960. Years written with three or more digits are taken as they stand.
  if (year_digits <= 2) {
    int century = settings.epoch / 100 * 100;
    year += century;
    if (year < settings.epoch) year += 100;
  }
  return Date::FromCivil(year, month, day);
}

std::string TimeText(const CivilTime& t) {
  char buf[16];
  // The remainder by 100 bounds each field so the text fits buf.
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.hour % 100, t.minute % 100, t.second % 100);
  return buf;
}

Date DateOf(const CivilTime& t) { return Date::FromCivil(t.year, t.month, t.day); }

}  // namespace morvento::xbase
