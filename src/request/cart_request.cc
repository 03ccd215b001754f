/*
 * Turns the request structure into either a CartRequest or a refusal text. ReadCart fetches every
 * member, checks the kinds of the header members in a fixed order, then hands `items` to
 * ReadItems, which checks the list's size and passes each element to ReadItem. Checking stops at
 * the first problem. That problem's text becomes the refusal and the cart stays empty. A success
 * carries the cart with an empty refusal.
 */
#include "request/cart_request.h"

#include "xbase/core/text.h"

namespace morvento::request {

namespace {

// A member that is text or null; nothing for null, a refusal for any other kind.
bool ReadOptionalText(const xbase::Value& value, std::optional<std::string>& out) {
  // A null leaves `out` as it was, so a null `suc` or `pv` stays nullopt and the run keeps its own
  // value.
  if (value.is_nil()) return true;
  if (!value.is_character()) return false;
  out = value.text();
  return true;
}

// One item; an empty text when it is whole, else what is wrong with it.
std::string ReadItem(const xbase::Value& value, std::size_t position, CartItem& item) {
  // Positions count from 1, so problems with the third element begin "item 3: ".
  const std::string where = "item " + std::to_string(position) + ": ";
  if (!value.is_object()) return where + "no es un objeto";
  const xbase::Structure& object = value.object();
  const xbase::Structure::Member* code = object.Find("codigo");
  const xbase::Structure::Member* quantity = object.Find("cantidad");
  const xbase::Structure::Member* price = object.Find("precio");
  if (code == nullptr || !code->value.is_character()) return where + "codigo no es texto";
  if (quantity == nullptr || !quantity->value.is_numeric()) {
    return where + "cantidad no es un numero";
  }
  if (price == nullptr || !price->value.is_numeric()) return where + "precio no es un numero";
  // The item is filled only after all three members pass.
  item = {code->value.text(), quantity->value.number(), price->value.number()};
  return {};
}

std::string ReadItems(const xbase::Value& value, std::vector<CartItem>& items) {
  if (!value.is_array()) return "items no es una lista";
  const xbase::ValueArray& array = value.array();
  if (array.empty()) return "items esta vacio";
  // A list longer than the limit is refused. For example, 220 rows give "items tiene 220 renglones
  // (maximo 219)".
  if (array.size() > kMaxCartItems) {
    return "items tiene " + std::to_string(array.size()) + " renglones (maximo " +
           std::to_string(kMaxCartItems) + ")";
  }
  // Slots are sized up front and filled in place. On a refusal the half-filled vector is dropped
  // with the whole CartRequest.
  items.resize(array.size());
  for (std::size_t i = 0; i < array.size(); ++i) {
    std::string problem = ReadItem(array[i], i + 1, items[i]);
    if (!problem.empty()) return problem;
  }
  return {};
}

}  // namespace

CartReading ReadCart(const xbase::Structure& request) {
  // Every member is read first, so that a missing one raises before anything is judged.
  const xbase::Value& cart = request.Get("carrito");
  const xbase::Value& suc = request.Get("suc");
  const xbase::Value& pv = request.Get("pv");
  const xbase::Value& user = request.Get("user");
  const xbase::Value& customer = request.Get("cliente");
  // `subtotal` must exist, or Get raises, but its value is not kept.
  request.Get("subtotal");
  const xbase::Value& items = request.Get("items");

  CartReading reading;
  CartRequest out;
  // Kinds are checked in this order: carrito, suc, pv, user, cliente, then items. A request with
  // several bad members is refused for the first one.
  if (!cart.is_character()) return {std::nullopt, "carrito no es texto"};
  if (!ReadOptionalText(suc, out.suc)) return {std::nullopt, "suc no es texto"};
  if (!ReadOptionalText(pv, out.pv)) return {std::nullopt, "pv no es texto"};
  if (!user.is_character()) return {std::nullopt, "user no es texto"};
  if (!customer.is_character()) return {std::nullopt, "cliente no es texto"};
  out.cart = cart.text();
  out.user = user.text();
  // Only the customer code is trimmed; the cart id and the user stay as sent.
  out.customer = xbase::AllTrim(customer.text());
  std::string problem = ReadItems(items, out.items);
  if (!problem.empty()) return {std::nullopt, problem};
  reading.cart = std::move(out);
  return reading;
}

}  // namespace morvento::request
