// The cart that a web shop sends with `savePedido` and `saveSoliPres`, read and checked whole
// before anything is numbered or written: an order is stored entire or not at all.
//
// Members: `carrito` (text, the shop's cart id), `suc` and `pv` (text, or null to keep the
// run's branch and point of sale), `user` (text), `cliente` (text, trimmed), `subtotal` (read,
// not used) and `items`: 1 to 219 objects, each with a text `codigo` and the numbers
// `cantidad` and `precio`. Every line gets a one-character code counted from "!" on; there are
// 219 such codes, so a longer cart could not be stored without repeating one.
#ifndef MORVENTO_REQUEST_CART_REQUEST_H_
#define MORVENTO_REQUEST_CART_REQUEST_H_

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "xbase/core/structure.h"

namespace morvento::request {

inline constexpr std::size_t kMaxCartItems = 219;

struct CartItem {
  std::string code;     // `codigo`
  double quantity = 0;  // `cantidad`
  double price = 0;     // `precio`, VAT included
};

struct CartRequest {
  std::string cart;                // `carrito`
  std::optional<std::string> suc;  // nothing: the run's branch stays
  std::optional<std::string> pv;   // nothing: the run's point of sale stays
  std::string user;
  std::string customer;  // trimmed
  std::vector<CartItem> items;
};

// Either the cart or the reason it cannot be taken.
struct CartReading {
  std::optional<CartRequest> cart;
  std::string refusal;
};

// Reads the seven members of the request. A missing member raises the request object's
// "Structure Member does not exist" error, as for every function request; members of the
// wrong kind, an empty or oversized item list and items that lack a member are refused.
CartReading ReadCart(const xbase::Structure& request);

}  // namespace morvento::request

#endif  // MORVENTO_REQUEST_CART_REQUEST_H_
