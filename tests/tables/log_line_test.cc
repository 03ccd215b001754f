/*
 * Checks LogLine, which builds one log line from the clock, the date settings and a message: the
 * date, a blank, the time, the message straight after, then CR LF. Process date settings give
 * dd/mm/yyyy and Initial ones give mm/dd/yy. Control bytes inside the message become blanks, so
 * text from outside cannot end the line early or start a forged one.
 */
#include "tables/log_line.h"

#include <gtest/gtest.h>

#include "xbase/core/text.h"

namespace morvento::tables {
namespace {

using xbase::operator""_cp1252;

// With 2024-03-07 09:05:03, Process settings give "07/03/2024 09:05:03", and no separator goes
// between the time and the message.
TEST(LogLine, DateBlankTimeMessageCrLf) {
  platform::FixedClock clock({2024, 3, 7, 9, 5, 3});
  EXPECT_EQ(LogLine(clock, xbase::DateSettings::Process(),
                    "Error. No se encuentra el elemento de intercambio."),
            "07/03/2024 09:05:03Error. No se encuentra el elemento de intercambio.\r\n");
  // A message that begins with a blank keeps it.
  EXPECT_EQ(LogLine(clock, xbase::DateSettings::Process(),
                    " No se encuentra la unidad o la ruta es inválida..."_cp1252),
            "07/03/2024 09:05:03 No se encuentra la unidad o la ruta es inv\xE1lida...\r\n");
  // Before the process settings, dates are written mm/dd/yy.
  EXPECT_EQ(LogLine(clock, xbase::DateSettings::Initial(), "P1 es Nil."),
            "03/07/24 09:05:03P1 es Nil.\r\n");
}

TEST(LogLine, OutsideTextCannotEndTheLineOrForgeAnother) {
  platform::FixedClock clock({2024, 3, 7, 9, 5, 3});
  // The length 41 keeps the embedded NUL and the 0x1A byte after it; without it the constructor
  // would stop at the NUL. Count: 8 + 2 + 10 + 1 + 8 + 10 + 1 + 1 = 41.
  const std::string table("Clientes\r\n07/03/2024 09:05:03Todo bien.\0\x1A", 41);
  // CR and LF each turn into a blank ("Clientes  07/…"), and so do the NUL and the 0x1A byte
  // ("bien.  "), so the only CR LF left is the one LogLine appends.
  EXPECT_EQ(LogLine(clock, xbase::DateSettings::Process(),
                    "Error. No fue posible abrir Tabla. Ventas\\" + table),
            "07/03/2024 09:05:03Error. No fue posible abrir Tabla. Ventas\\Clientes  "
            "07/03/2024 09:05:03Todo bien.  \r\n");
}

}  // namespace
}  // namespace morvento::tables
