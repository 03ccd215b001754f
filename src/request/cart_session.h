// What a saved cart (order or quotation request) shares while it is stored: the run's branch
// and point of sale as the cart sets them, one reading of the clock for the date, the parte and
// the time of every record written, the business tables it opens by logical name (closed again
// when the session ends), and the customer and article lookups.
#ifndef MORVENTO_REQUEST_CART_SESSION_H_
#define MORVENTO_REQUEST_CART_SESSION_H_

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "request/cart_request.h"
#include "tables/my_dbf_dataset.h"
#include "tables/run_context.h"
#include "xbase/core/date.h"

namespace morvento::request {

struct CustomerFacts {
  std::string code;   // `CCOD` as stored
  std::string vat;    // `CIVA`
  std::string name;   // `CRASO`, trimmed
  std::string email;  // `CEMAIL`, trimmed
};

struct ArticleFacts {
  bool auxiliary_stock = false;  // `ASTOAUX`
  bool weighed = false;          // `APESA`
  double weight = 0;             // `APESO`: weight per unit
  std::string group = "  ";      // `ARUB`; blank for an unknown article
};

class CartSession {
 public:
  // Sets `SUC` and `PV` from the cart (a null keeps the run's) and reads the clock once.
  CartSession(tables::RunContext& run, const CartRequest& cart);
  ~CartSession();
  CartSession(const CartSession&) = delete;
  CartSession& operator=(const CartSession&) = delete;

  tables::RunContext& run() { return run_; }
  const CartRequest& cart() const { return cart_; }
  xbase::Date today() const { return today_; }
  const std::string& parte() const { return parte_; }  // the date as 8 digits and "0"
  const std::string& time() const { return time_; }    // "hh:mm:ss"

  // Opens a table by logical name (DBF or MySQL, as catalogued); nullptr when it cannot be
  // opened (logged). The session closes it.
  std::shared_ptr<sql::Dataset> Open(std::string_view logical_name);
  // Opens a table that must be a DBF table (the counters live there).
  tables::MyDbfDataSet* OpenDbf(std::string_view logical_name);

  // The customer whose trimmed code equals the cart's customer exactly; nothing when there is
  // none (an empty code is never found). Needs `Ventas\Clientes` open.
  std::optional<CustomerFacts> FindCustomer();
  // The flags of an article found by its exact code in `Stock\Articulo` (open).
  ArticleFacts LookUpArticle(const std::string& code);
  // The first value of a field of a one-record parameter table; blank when it has no record.
  xbase::Value Parameter(std::string_view logical_name, std::string_view field);

 private:
  tables::RunContext& run_;
  const CartRequest& cart_;
  xbase::Date today_;
  std::string parte_;
  std::string time_;
  std::map<std::string, std::shared_ptr<sql::Dataset>> opened_;
};

}  // namespace morvento::request

#endif  // MORVENTO_REQUEST_CART_SESSION_H_
