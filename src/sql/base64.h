// Base64 of RFC 4648 section 4 (alphabet A-Z a-z 0-9 + /, "=" as fill, no line breaks), and
// the user-and-password message of the PLAIN authentication (RFC 4616) with an empty
// authorisation identity.
#ifndef MORVENTO_SQL_BASE64_H_
#define MORVENTO_SQL_BASE64_H_

#include <string>
#include <string_view>

namespace morvento::sql {

// HB_BASE64: the encoding of the first `count` bytes of `bytes` (any byte values, zero bytes
// included). A count larger than the text is cut to its length.
std::string HbBase64(std::string_view bytes, std::size_t count);
inline std::string HbBase64(std::string_view bytes) { return HbBase64(bytes, bytes.size()); }

// HB_BASE64DECODE: blanks, tabs, CR and LF are dropped first; a length that is not a multiple
// of four, or any character outside the alphabet and "=", gives "". Each "=" shortens its
// group's output by one byte, wherever it stands in the group.
std::string HbBase64Decode(std::string_view text);

// BUILDUSERPASSSTRING: a zero byte, the user, a zero byte, the password.
std::string BuildUserPassString(std::string_view user, std::string_view password);

}  // namespace morvento::sql

#endif  // MORVENTO_SQL_BASE64_H_
