/*
 * Builds the one-line JSON answer to a saved cart: both answers go through Build, which writes the
 * five members in a fixed order and names the number member by the cart kind.
 */
#include "request/cart_answer.h"

#include "json/json_text.h"

namespace morvento::request {

namespace {

constexpr std::string_view kRefusedNumber = "999999999999";
constexpr std::string_view kRefusedCart = "000000";

std::string_view NumberMember(CartKind kind) {
  return kind == CartKind::kOrder ? "NumPedi" : "NumSoli";
}

std::string Build(CartKind kind, std::string_view number, std::string_view cart,
                  std::string_view customer, std::string_view email, std::string_view total) {
  std::string text = "{\"";
  text += NumberMember(kind);
  text += "\": \"" + std::string(number) + "\", ";
  text += "\"idCart\": \"" + std::string(cart) + "\", ";
  text += "\"Cliente\": \"" + std::string(customer) + "\", ";
  text += "\"Email\": \"" + std::string(email) + "\", ";
  text += "\"Total\": \"" + std::string(total) + "\"}\r\n";
  return text;
}

}  // namespace

// Each text is escaped with JsonFormat before Build quotes it; Build itself adds only quotes and
// separators.
std::string SavedCartAnswer(CartKind kind, const CartAnswer& answer) {
  return Build(kind, json::JsonFormat(answer.number), json::JsonFormat(answer.cart),
               json::JsonFormat(answer.customer), json::JsonFormat(answer.email),
               json::JsonFormat(answer.total));
}

std::string RefusedCartAnswer(CartKind kind) {
  // The refused texts are fixed and contain no quotes, so they go in unescaped.
  return Build(kind, kRefusedNumber, kRefusedCart, "", "", "");
}

}  // namespace morvento::request
