#include "tables/log_line.h"

namespace morvento::tables {

std::string LogLine(const platform::CivilTime& now, const xbase::DateSettings& dates,
                    std::string_view message) {
  std::string line = xbase::Dtoc(xbase::DateOf(now), dates);
  line.push_back(' ');
  line += xbase::TimeText(now);
  // A message often carries outside text (a client's table name, a server's error): a control
  // character in it would end the line early or forge another, so each becomes a blank and the
  // only line end is the CR LF below.
  for (const char c : message) {
    line.push_back(static_cast<unsigned char>(c) < 0x20 ? ' ' : c);
  }
  line += "\r\n";
  return line;
}

}  // namespace morvento::tables
