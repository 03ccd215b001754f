// The answers of a cart that was not stored, byte for byte as the shop reads them: the number
// "999999999999", the cart "000000" and empty texts.
#ifndef MORVENTO_TESTS_REQUEST_REFUSED_CART_ANSWERS_H_
#define MORVENTO_TESTS_REQUEST_REFUSED_CART_ANSWERS_H_

#include <string_view>

namespace morvento::testing {

inline constexpr std::string_view kRefusedOrder =
    "{\"NumPedi\": \"999999999999\", \"idCart\": \"000000\", \"Cliente\": \"\", \"Email\": \"\", "
    "\"Total\": \"\"}\r\n";
inline constexpr std::string_view kRefusedQuotation =
    "{\"NumSoli\": \"999999999999\", \"idCart\": \"000000\", \"Cliente\": \"\", \"Email\": \"\", "
    "\"Total\": \"\"}\r\n";

}  // namespace morvento::testing

#endif  // MORVENTO_TESTS_REQUEST_REFUSED_CART_ANSWERS_H_
