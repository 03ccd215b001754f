// The answers to a saved cart. An order answers with "NumPedi", a quotation request with
// "NumSoli"; a cart that was not stored answers with the number "999999999999" and empty
// members, so that the shop never takes a number for something that was not written.
//
//   {"NumPedi": "000100000151", "idCart": "c-17", "Cliente": "Almacen Sur", "Email": "a@b.c",
//    "Total": "1234.50"} CR LF        (on one line)
//
// Texts from the request or the tables go through JSONFORMAT, so a quote in a customer's name
// cannot break the answer.
#ifndef MORVENTO_REQUEST_CART_ANSWER_H_
#define MORVENTO_REQUEST_CART_ANSWER_H_

#include <string>
#include <string_view>

namespace morvento::request {

enum class CartKind { kOrder, kQuotation };

struct CartAnswer {
  std::string number;    // the document number (point of sale + 8 digits)
  std::string cart;      // `carrito` as received
  std::string customer;  // the customer's name, trimmed
  std::string email;     // trimmed
  std::string total;     // already formatted
};

std::string SavedCartAnswer(CartKind kind, const CartAnswer& answer);
std::string RefusedCartAnswer(CartKind kind);

}  // namespace morvento::request

#endif  // MORVENTO_REQUEST_CART_ANSWER_H_
