#include "tables/log_line.h"

namespace morvento::tables {

std::string LogLine(const platform::CivilTime& now, const xbase::DateSettings& dates,
                    std::string_view message) {
  std::string line = xbase::Dtoc(xbase::DateOf(now), dates);
  line.push_back(' ');
  line += xbase::TimeText(now);
  line += message;
  line += "\r\n";
  return line;
}

}  // namespace morvento::tables
