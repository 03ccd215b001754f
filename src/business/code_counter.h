// INCREMI: the counter of every business code (order, line, movement and user codes).
//
// A code is an odometer over the bytes 32 to 254: from the last character leftwards while a
// carry is pending, a character moves to the next byte; byte 254 (and 255) wraps to a blank
// and carries into the character before it. The double quote (34), the apostrophe (39) and the
// backslash (92) are never produced, so codes can stand inside quoted SQL and dBase texts. The
// length never changes; a carry out of the first character is dropped (all bytes 254 wrap to
// all blanks).
#ifndef MORVENTO_BUSINESS_CODE_COUNTER_H_
#define MORVENTO_BUSINESS_CODE_COUNTER_H_

#include <string>
#include <string_view>

namespace morvento::business {

std::string Incremi(std::string_view code);  // INCREMI

}  // namespace morvento::business

#endif  // MORVENTO_BUSINESS_CODE_COUNTER_H_
