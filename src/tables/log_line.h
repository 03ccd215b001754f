// One line of the log file: the date in the run's date format, one blank, the time as
// hh:mm:ss, the message with no separator before it, and CR LF. Control characters of the
// message are written as blanks: every line ends at its own CR LF.
#ifndef MORVENTO_TABLES_LOG_LINE_H_
#define MORVENTO_TABLES_LOG_LINE_H_

#include <string>
#include <string_view>

#include "platform/clock.h"
#include "xbase/core/date.h"

namespace morvento::tables {

std::string LogLine(const platform::CivilTime& now, const xbase::DateSettings& dates,
                    std::string_view message);

inline std::string LogLine(const platform::Clock& clock, const xbase::DateSettings& dates,
                           std::string_view message) {
  return LogLine(clock.Now(), dates, message);
}

}  // namespace morvento::tables

#endif  // MORVENTO_TABLES_LOG_LINE_H_
