// Web orders and quotation requests end to end on the demo installation: the program is run on
// request files, its answers are compared byte for byte with answers this test builds from the
// tables' own values, and what it wrote is read back from the DBF files (fields, and keys found
// by seeking in the indexes) and from MySQL.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <set>

#include "business/code_counter.h"
#include "json/json_text.h"
#include "request/demo_site.h"
#include "request/refused_cart_answers.h"
#include "xbase/core/date.h"
#include "xbase/core/text.h"

namespace morvento::testing {
namespace {

using xbase::Value;

constexpr double kGeneralRate = 21;  // the demo's VAT rate in force (Ventas\AlicuIVA, 2004)

// Rounds half away from zero at the given decimals, e.g. Round(99.99 / 1.21, 5) = 82.63636.
double Round(double value, int decimals) {
  const double scale = std::pow(10.0, decimals);
  return std::round(value * scale) / scale;
}

std::string Trim(const Value& v) { return xbase::AllTrim(v.text()); }

// Local date as YYYYMMDD, the form Dtos gives for PFECHA.
std::string Today() {
  const std::time_t now = std::time(nullptr);
  char text[16];
  std::strftime(text, sizeof text, "%Y%m%d", std::localtime(&now));
  return text;
}

struct Item {
  std::string code;
  double quantity;
  double price;
};

// Quantities are written with three decimals and prices with two, so 3.06 becomes "3.060"; a
// separator is added once the text holds more than the opening bracket.
std::string ItemsJson(const std::vector<Item>& items) {
  std::string json = "[";
  for (const Item& item : items) {
    if (json.size() > 1) json += ", ";
    char numbers[96];
    std::snprintf(numbers, sizeof numbers, "\"cantidad\": %.3f, \"precio\": %.2f", item.quantity,
                  item.price);
    json += "{\"codigo\": \"" + item.code + "\", " + numbers + "}";
  }
  return json + "]";
}

// The cart id "c-17" is the one SavedAnswer expects back; suc and pv default to the JSON literal
// null, so callers pass quoted text, including "\"\"" for an empty value.
std::string CartRequest(const std::string& name, const std::string& customer,
                        const std::string& items, const std::string& suc = "null",
                        const std::string& pv = "null") {
  return "{\"action\": \"function\", \"name\": \"" + name +
         "\", \"carrito\": \"c-17\", \"suc\": " + suc + ", \"pv\": " + pv +
         ", \"user\": \"02\", \"cliente\": \"" + customer +
         "\", \"subtotal\": 0, \"items\": " + items + "}";
}

// One DemoSite serves the whole suite, so each test sees the writes of the tests before it and
// reads counters and record counts first instead of assuming starting values.
class OrdersTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { site_ = new DemoSite(); }
  static void TearDownTestSuite() {
    delete site_;
    site_ = nullptr;
  }
  void SetUp() override {
    if (!site_->ready()) GTEST_SKIP() << "no test server (MORVENTO_MYSQL_*)";
  }

  // Compares PSUC and PPV untrimmed; when no record matches, the failure is recorded and an empty
  // record returned.
  static DemoRecord SalesRecord(const std::string& branch, const std::string& point) {
    for (const DemoRecord& r : site_->Records("Ventas\\ParamVen")) {
      if (r.at("PSUC").text() == branch && r.at("PPV").text() == point) return r;
    }
    ADD_FAILURE() << "no ParamVen " << branch << "/" << point;
    return {};
  }
  static DemoRecord Customer(const std::string& code) {
    for (const DemoRecord& r : site_->Records("Ventas\\Clientes")) {
      if (Trim(r.at("CCOD")) == code) return r;
    }
    ADD_FAILURE() << "no customer " << code;
    return {};
  }
  // The first article for which `wanted` holds.
  template <class Predicate>
  static DemoRecord Article(Predicate wanted) {
    for (const DemoRecord& r : site_->Records("Stock\\Articulo")) {
      if (wanted(r)) return r;
    }
    ADD_FAILURE() << "no such article in the demo";
    return {};
  }
  // Rebuilds a saved answer from the customer's trimmed CRASO and CEMAIL, escaped the same way the
  // program escapes them, so answers can be compared byte for byte.
  static std::string SavedAnswer(const std::string& member, const std::string& number,
                                 const DemoRecord& customer, const std::string& total) {
    return "{\"" + member + "\": \"" + number + "\", \"idCart\": \"c-17\", \"Cliente\": \"" +
           json::JsonFormat(Trim(customer.at("CRASO"))) + "\", \"Email\": \"" +
           json::JsonFormat(Trim(customer.at("CEMAIL"))) + "\", \"Total\": \"" + total + "\"}\r\n";
  }
  static std::size_t Count(const std::string& logical_name) {
    return site_->Records(logical_name).size();
  }
  // Returns an empty string when the file cannot be opened.
  static std::string FileBytes(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    std::string bytes;
    char buffer[4096];
    std::size_t n;
    while (f != nullptr && (n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
      bytes.append(buffer, n);
    if (f != nullptr) std::fclose(f);
    return bytes;
  }

  static inline DemoSite* site_ = nullptr;
};

// Expects exactly one match and returns the first, or an empty record when none was found.
DemoRecord Only(const std::vector<DemoRecord>& found, const std::string& what) {
  EXPECT_EQ(found.size(), 1u) << what;
  return found.empty() ? DemoRecord{} : found.front();
}

struct LetterCase {
  std::string customer;  // empty: the first customer of kind "M"
  char letter;
  bool net_price;  // RPre is the net price
  bool unit_vat;   // RIva carries the VAT per unit
};

// Each customer kind gets its letter, prices and VAT per unit; the order's numbers come from
// the branch and point-of-sale counters, which advance by one order and two movements.
TEST_F(OrdersTest, EachCustomerKindGetsItsLetterPricesAndNumbers) {
  // An article that is neither a pack nor weighed, so its quantity is stored as sent.
  const DemoRecord plain = Article(
      [](const DemoRecord& r) { return !r.at("AESBUL").logical() && !r.at("APESA").logical(); });
  // Stays empty when the demo has no customer of kind "M", and that case then fails.
  std::string kind_m;
  for (const DemoRecord& r : site_->Records("Ventas\\Clientes")) {
    if (r.at("CIVA").text() == "M") {
      kind_m = Trim(r.at("CCOD"));
      break;
    }
  }
  const LetterCase cases[] = {{"0000401", 'A', true, true},
                              {"0000403", 'E', true, false},
                              {"0000404", 'B', false, false},
                              {"0000402", 'B', false, true},
                              {kind_m, 'A', true, true}};
  const std::string code = Trim(plain.at("ACOD"));
  const std::vector<Item> items = {{code, 3, 121}, {"ZZ99999", 1, 99.99}};
  for (const LetterCase& c : cases) {
    SCOPED_TRACE(c.customer);
    // The counters are read again on each pass, since every earlier case has advanced them.
    const DemoRecord branch = SalesRecord("00", "0000");
    const DemoRecord point = SalesRecord("00", "0001");
    const std::string answer =
        site_->Ask("pos_order.json", CartRequest("savePedido", c.customer, ItemsJson(items)));

    double amount = 0, vat = 0;
    std::vector<std::pair<double, double>> unit;  // price, VAT per unit
    for (const Item& item : items) {
      // The net at the general rate 21, e.g. 121 gives 100 and 99.99 gives 82.63636; letters with
      // net prices show it, the others keep the gross.
      const double net = Round(item.price / 1.21, 5);
      const double price = c.net_price ? net : item.price;
      const double per_unit = c.unit_vat ? net * kGeneralRate / 100 : 0;
      unit.emplace_back(price, per_unit);
      // Each line is rounded to five decimals before it is summed: for letter A, 3 * 100 +
      // 82.63636 = 382.63636, answered as "382.64".
      amount += Round(price * item.quantity, 5);
      vat += Round(per_unit * item.quantity, 5);
    }
    char total[32];
    std::snprintf(total, sizeof total, "%.2f", Round(amount, 2));
    // The order number is the point's PNUMP plus one after the point code "0001", in eight digits,
    // e.g. 41 gives "000100000042".
    const long number = static_cast<long>(point.at("PNUMP").number()) + 1;
    char pnum[16];
    std::snprintf(pnum, sizeof pnum, "0001%08ld", number);
    EXPECT_EQ(answer, SavedAnswer("NumPedi", pnum, Customer(c.customer), total));

    // The header key is the branch "00" plus the branch PPED advanced once, the same counter
    // InitCode moves.
    const std::string unique = "00" + business::Incremi(branch.at("PPED").text());
    const DemoRecord header = Only(site_->Seek("Ventas\\Pedidos", "PedCod", Value(unique)), unique);
    EXPECT_EQ(header.at("PNUM").text(), pnum);
    EXPECT_EQ(Trim(header.at("PCLI")), c.customer);
    EXPECT_EQ(header.at("PTIPO").text(), std::string(1, c.letter));
    EXPECT_DOUBLE_EQ(header.at("PTOTAL").number(), Round(amount, 2));
    // PIVA is compared within half a cent of the summed five-decimal VAT.
    EXPECT_NEAR(header.at("PIVA").number(), vat, 0.005);
    EXPECT_EQ(xbase::Dtos(header.at("PFECHA").date()), Today());
    EXPECT_EQ(header.at("PPARTE").text(), Today() + "0");
    EXPECT_EQ(header.at("PSUC").text() + header.at("PPV").text(), "000001");
    EXPECT_EQ(header.at("PVEN").text(), "WEBULT");
    EXPECT_EQ(header.at("PHORACEL").text(), "00:00:00");
    EXPECT_EQ(header.at("PIDOL").text(), "W01");

    // Line codes advance from a blank, so the first two lines get "!" and "#"; movement codes
    // continue from the branch's PMOVPEN, one per line.
    std::string line_code = " ", movement = branch.at("PMOVPEN").text();
    for (std::size_t i = 0; i < items.size(); ++i) {
      line_code = business::Incremi(line_code);
      movement = business::Incremi(movement);
      const DemoRecord line =
          Only(site_->Seek("Ventas\\RenPed", "Renped2", Value(unique + line_code)), "line");
      EXPECT_EQ(Trim(line.at("RPRO")), items[i].code);
      EXPECT_DOUBLE_EQ(line.at("RCAN").number(), items[i].quantity);
      EXPECT_NEAR(line.at("RPRE").number(), unit[i].first, 1e-9);
      EXPECT_NEAR(line.at("RIVA").number(), Round(unit[i].second, 5), 1e-9);
      EXPECT_EQ(line.at("RDEP").text(), "001");
      EXPECT_EQ(line.at("RRUB").text(), i == 0 ? plain.at("ARUB").text() : "  ");
      const DemoRecord moved =
          Only(site_->Seek("Ventas\\FicPenPe", "FicPenPe", Value(unique + line_code)), "move");
      EXPECT_EQ(moved.at("FCODMOV").text(), "00" + movement);
      EXPECT_DOUBLE_EQ(moved.at("FCAN").number(), items[i].quantity);
      EXPECT_EQ(moved.at("FIE").text() + moved.at("FIDOL").text() + moved.at("FUSER").text(),
                "IW0102 ");  // FUSER is three characters wide
    }
    // Afterwards the branch keeps the unique code without its "00" prefix and the last movement
    // code, and the point keeps the number just used.
    const DemoRecord branch_after = SalesRecord("00", "0000");
    EXPECT_EQ(branch_after.at("PPED").text(), unique.substr(2));
    EXPECT_EQ(branch_after.at("PMOVPEN").text(), movement);
    EXPECT_EQ(SalesRecord("00", "0001").at("PNUMP").number(), number);
  }
}

// A company that is not VAT-registered sells with letter C: gross prices, no VAT per unit.
TEST_F(OrdersTest, ACompanyNotRegisteredSellsWithLetterC) {
  // The company flag is put back right after the request, before any assertion can end the test,
  // so the shared site stays registered for later tests.
  site_->Put("Principa\\Parametr", 1, "PIVA", Value("N"));
  const std::string answer = site_->Ask(
      "pos_letter_c.json", CartRequest("savePedido", "0000401", ItemsJson({{"ZZ99999", 2, 121}})));
  site_->Put("Principa\\Parametr", 1, "PIVA", Value("I"));
  ASSERT_NE(answer, kRefusedOrder);
  // After a saved order the branch PPED already holds the new code, so it is used without
  // advancing.
  const std::string unique = "00" + SalesRecord("00", "0000").at("PPED").text();
  const DemoRecord header = Only(site_->Seek("Ventas\\Pedidos", "PedCod", Value(unique)), unique);
  EXPECT_EQ(header.at("PTIPO").text(), "C");
  // Letter C keeps gross prices: 2 * 121 = 242 with no VAT.
  EXPECT_DOUBLE_EQ(header.at("PTOTAL").number(), 242);
  EXPECT_DOUBLE_EQ(header.at("PIVA").number(), 0);
  const DemoRecord line = Only(site_->Seek("Ventas\\RenPed", "Renped2", Value(unique + "!")), "l");
  EXPECT_DOUBLE_EQ(line.at("RPRE").number(), 121);
  EXPECT_DOUBLE_EQ(line.at("RIVA").number(), 0);
}

// Pack articles turn packs.units into packs; weighed articles kept by the unit store the units
// apart and the weight as the quantity; the total follows the stored quantities.
TEST_F(OrdersTest, PackAndWeighedArticlesStoreTheirQuantities) {
  // A pack of 12 units: the quantity 3.06 is read as 3 packs and 6 units, stored as 3 + 6/12 = 3.5
  // packs.
  const DemoRecord pack = Article([](const DemoRecord& r) {
    return r.at("AESBUL").logical() && r.at("ANUBUL").number() == 12;
  });
  // A weighed article kept by the unit with a unit weight above one, so the stored weight differs
  // from the unit count.
  const DemoRecord weighed = Article([](const DemoRecord& r) {
    return r.at("APESA").logical() && r.at("ASTOAUX").logical() && r.at("APESO").number() > 1;
  });
  const double weight = weighed.at("APESO").number();
  const std::vector<Item> items = {{Trim(pack.at("ACOD")), 3.06, 10},
                                   {Trim(weighed.at("ACOD")), 2, 7.5}};
  const std::string answer = site_->Ask(
      "pos_units.json", CartRequest("savePedido", "0000402", ItemsJson(items)));  // letter B
  ASSERT_NE(answer, kRefusedOrder);
  const std::string unique = "00" + SalesRecord("00", "0000").at("PPED").text();
  const DemoRecord packed =
      Only(site_->Seek("Ventas\\RenPed", "Renped2", Value(unique + "!")), "p");
  EXPECT_DOUBLE_EQ(packed.at("RCAN").number(), 3.5);
  EXPECT_DOUBLE_EQ(packed.at("RCANAUX").number(), 0);
  const DemoRecord by_weight =
      Only(site_->Seek("Ventas\\RenPed", "Renped2", Value(unique + "#")), "w");
  // Two units go to RCANAUX and RRESTOAUX, while RCAN and RHECHO hold 2 * APESO rounded to three
  // decimals.
  EXPECT_DOUBLE_EQ(by_weight.at("RCANAUX").number(), 2);
  EXPECT_DOUBLE_EQ(by_weight.at("RRESTOAUX").number(), 2);
  EXPECT_NEAR(by_weight.at("RCAN").number(), Round(2 * weight, 3), 1e-9);
  EXPECT_NEAR(by_weight.at("RHECHO").number(), Round(2 * weight, 3), 1e-9);
  char total[32];
  // The price applies to the stored quantities: 10 * 3.5 = 35 for the pack, plus 7.5 * 2 * APESO
  // for the weighed line, each rounded to five decimals.
  std::snprintf(total, sizeof total, "%.2f",
                Round(Round(10 * 3.5, 5) + Round(7.5 * 2 * weight, 5), 2));
  EXPECT_NE(answer.find(std::string("\"Total\": \"") + total + "\"}"), std::string::npos) << answer;
}

// A customer invoiced at another point of sale of the branch takes his number from it.
TEST_F(OrdersTest, ACustomerInvoicedElsewhereIsNumberedThere) {
  // Customer "0000007", sent padded with blanks, is numbered from point "0003", whose PNUMP is the
  // one that advances.
  const long before = static_cast<long>(SalesRecord("00", "0003").at("PNUMP").number());
  const std::string answer = site_->Ask(
      "pos_pv.json", CartRequest("savePedido", " 0000007 ", ItemsJson({{"ZZ99999", 1, 10}})));
  char pnum[16];
  std::snprintf(pnum, sizeof pnum, "0003%08ld", before + 1);
  EXPECT_TRUE(answer.starts_with(std::string("{\"NumPedi\": \"") + pnum + "\", ")) << answer;
  EXPECT_EQ(SalesRecord("00", "0003").at("PNUMP").number(), before + 1);
}

// 219 lines use every line code once; the 220th would repeat one and the cart is refused.
TEST_F(OrdersTest, TwoHundredNineteenLinesAreStoredTwoHundredTwentyAreNot) {
  // 219 identical lines each take a different line code, and none of them is blank.
  std::vector<Item> items(219, Item{"ZZ99999", 1, 1});
  const std::size_t lines_before = Count("Ventas\\RenPed");
  const std::string answer =
      site_->Ask("pos_219.json", CartRequest("savePedido", "0000401", ItemsJson(items)));
  ASSERT_NE(answer, kRefusedOrder);
  const std::string unique = "00" + SalesRecord("00", "0000").at("PPED").text();
  std::set<std::string> codes;
  for (const DemoRecord& r : site_->Records("Ventas\\RenPed")) {
    if (r.at("RPED").text() == unique) codes.insert(r.at("RCOD").text());
  }
  EXPECT_EQ(codes.size(), 219u);
  EXPECT_EQ(codes.count(" "), 0u);
  EXPECT_EQ(codes.count("\xFE"), 1u);
  EXPECT_EQ(Count("Ventas\\RenPed"), lines_before + 219);
  // Adding one line more gets the refusal and writes no line.
  items.push_back(items.back());
  EXPECT_EQ(site_->Ask("pos_220.json", CartRequest("savePedido", "0000401", ItemsJson(items))),
            kRefusedOrder);
  EXPECT_EQ(Count("Ventas\\RenPed"), lines_before + 219);
}

struct RefusedCase {
  const char* what;
  std::string customer;
  std::string items;
  std::string suc = "null";
  std::string pv = "null";
};

// Whatever stops an order, the answer says so and nothing is numbered or written.
TEST_F(OrdersTest, ARefusedCartChangesNothing) {
  const std::string one = ItemsJson({{"ZZ99999", 1, 10}});
  const RefusedCase cases[] = {
      {"unknown customer", "9999999", one},
      {"empty customer", "", one},
      {"customer code that only begins a code", "00000", one},
      {"no items", "0000401", "[]"},
      {"items not a list", "0000401", "\"x\""},
      {"item not an object", "0000401", "[1]"},
      {"item without price", "0000401", "[{\"codigo\": \"ZZ99999\", \"cantidad\": 1}]"},
      {"quantity as text", "0000401",
       "[{\"codigo\": \"ZZ99999\", \"cantidad\": \"1\", \"precio\": 2}]"},
      {"point of sale without parameters", "0000010", one, "\"01\"", "\"0003\""},
      {"empty point of sale", "0000401", one, "\"00\"", "\"\""},
      {"empty branch", "0000401", one, "\"\"", "\"0001\""},
  };
  const std::string counters = FileBytes(site_->TableFile("Ventas\\ParamVen"));
  const std::size_t headers = Count("Ventas\\Pedidos"), lines = Count("Ventas\\RenPed"),
                    moves = Count("Ventas\\FicPenPe");
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(
        site_->Ask("pos_refused.json", CartRequest("savePedido", c.customer, c.items, c.suc, c.pv)),
        kRefusedOrder);
    EXPECT_EQ(FileBytes(site_->TableFile("Ventas\\ParamVen")), counters);
    EXPECT_EQ(Count("Ventas\\Pedidos"), headers);
    EXPECT_EQ(Count("Ventas\\RenPed"), lines);
    EXPECT_EQ(Count("Ventas\\FicPenPe"), moves);
  }
  // The log names the unknown customer as the reason no order was saved.
  EXPECT_NE(site_->Log().find("Pedido no grabado: cliente \"9999999\" no encontrado"),
            std::string::npos);
}

// The written indexes stay sound and readable by the independent reader.
TEST_F(OrdersTest, TheIndexesOfTheOrderTablesStaySound) {
  site_->Ask("pos_idx.json", CartRequest("savePedido", "0000401", ItemsJson({{"ZZ99999", 1, 1}})));
  for (const char* table : {"Ventas\\Pedidos", "Ventas\\RenPed", "Ventas\\FicPenPe"}) {
    // CheckIndex lists the problems found in a table's indexes; an empty list means none.
    EXPECT_EQ(site_->CheckIndex(table), std::vector<std::string>{}) << table;
  }
}

// A quotation request: its lines and header in MySQL, its number from the point of sale's
// counter (past the sample request's), unique codes from the installation's counter.
TEST_F(OrdersTest, AQuotationRequestIsStoredInMySql) {
  // The quotation number comes from the point's PNUMSLPR, and unique codes from the installation's
  // PUNICODI.
  const long before = static_cast<long>(SalesRecord("00", "0001").at("PNUMSLPR").number());
  const std::string unicodi = site_->Records("Principa\\Parametr").front().at("PUNICODI").text();
  const std::vector<Item> items = {{"ZZ99999", 2, 10}, {"ZZ99998", 1.5, 1}};
  const std::string answer =
      site_->Ask("pos_quote.json", CartRequest("saveSoliPres", "0000401", ItemsJson(items)));
  char number[16];
  std::snprintf(number, sizeof number, "0001%08ld", before + 1);
  // A saved quotation answers with a total of "0".
  EXPECT_EQ(answer, SavedAnswer("NumSoli", number, Customer("0000401"), "0"));
  EXPECT_EQ(SalesRecord("00", "0001").at("PNUMSLPR").number(), before + 1);
  // The header takes the first advanced PUNICODI after "W01" and its two lines the next two, with
  // line codes "!" and "#", so PUNICODI ends three steps on.
  const std::string header_code = "W01" + business::Incremi(unicodi);
  EXPECT_EQ(site_->QueryValue("Select SUCod from VENTAS_SOLIPRES where SNum='" +
                              std::string(number) + "'"),
            header_code);
  EXPECT_EQ(site_->QueryValue("Select count(*) from VENTAS_SOLIPRES where SNum='" +
                              std::string(number) + "'"),
            "1");
  EXPECT_EQ(site_->QueryValue("Select group_concat(RCod, RPro, '/', RUCod order by RCod) from "
                              "VENTAS_RENSOLPR where RSol='" +
                              header_code + "'"),
            "!ZZ99999/W01" + business::Incremi(business::Incremi(unicodi)) + ",#ZZ99998/W01" +
                business::Incremi(business::Incremi(business::Incremi(unicodi))));
  EXPECT_EQ(site_->Records("Principa\\Parametr").front().at("PUNICODI").text(),
            business::Incremi(business::Incremi(business::Incremi(unicodi))));

  // Refused: nothing numbered, nothing in MySQL.
  const std::string rows = *site_->QueryValue("Select count(*) from VENTAS_RENSOLPR");
  // A refused quotation adds no MySQL lines and leaves PNUMSLPR where the saved one put it.
  EXPECT_EQ(
      site_->Ask("pos_quote_no.json", CartRequest("saveSoliPres", "9999999", ItemsJson(items))),
      kRefusedQuotation);
  EXPECT_EQ(*site_->QueryValue("Select count(*) from VENTAS_RENSOLPR"), rows);
  EXPECT_EQ(SalesRecord("00", "0001").at("PNUMSLPR").number(), before + 1);
}

}  // namespace
}  // namespace morvento::testing
