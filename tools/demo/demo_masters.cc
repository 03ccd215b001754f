// Customers, articles and the small code tables of the demo installation.
#include <array>
#include <cmath>
#include <span>
#include <string_view>

#include "demo_data.h"
#include "demo_masters.h"
#include "demo_random.h"
#include "xbase/core/text.h"

namespace morvento::demo {
namespace {

using xbase::operator""_cp1252;
using xbase::Date;
using xbase::Value;

// The code of a province is what Locality::province refers to.
struct Province {
  std::string_view code, name;
};
constexpr Province kProvinces[] = {
    {"01", "Buenos Aires"_cp1252}, {"02", "Ciudad Autónoma de Buenos Aires"_cp1252},
    {"03", "Córdoba"_cp1252},      {"04", "Santa Fe"_cp1252},
    {"05", "Mendoza"_cp1252},      {"06", "Tucumán"_cp1252},
    {"07", "Salta"_cp1252},        {"08", "Neuquén"_cp1252},
    {"09", "Entre Ríos"_cp1252},   {"10", "Misiones"_cp1252}};

// Besides its own code, a locality holds its province code, its postcode (written to CCP) and a
// phone area prefix (used to build CTEL).
struct Locality {
  std::string_view code, name, province, postcode, area;
};
// Customers and delivery addresses pick from this table. Only province "02" sets CARBA on a
// customer.
constexpr Locality kLocalities[] = {
    {"00001", "La Plata"_cp1252, "01", "1900", "0221"},
    {"00002", "Mar del Plata"_cp1252, "01", "7600", "0223"},
    {"00003", "Bahía Blanca"_cp1252, "01", "8000", "0291"},
    {"00004", "Ciudad Autónoma de Buenos Aires"_cp1252, "02", "1000", "011"},
    {"00005", "Córdoba"_cp1252, "03", "5000", "0351"},
    {"00006", "Río Cuarto"_cp1252, "03", "5800", "0358"},
    {"00007", "Villa María"_cp1252, "03", "5900", "0353"},
    {"00008", "Rosario"_cp1252, "04", "2000", "0341"},
    {"00009", "Santa Fe"_cp1252, "04", "3000", "0342"},
    {"00010", "Rafaela"_cp1252, "04", "2300", "03492"},
    {"00011", "Mendoza"_cp1252, "05", "5500", "0261"},
    {"00012", "San Miguel de Tucumán"_cp1252, "06", "4000", "0381"},
    {"00013", "Salta"_cp1252, "07", "4400", "0387"},
    {"00014", "Neuquén"_cp1252, "08", "8300", "0299"},
    {"00015", "Paraná"_cp1252, "09", "3100", "0343"},
    {"00016", "Posadas"_cp1252, "10", "3300", "0376"}};

// PersonName draws the last name first, then a first name, and joins them as "Pérez José".
constexpr std::string_view kFirstNames[] = {
    "José"_cp1252,    "María"_cp1252,  "Martín"_cp1252,    "Lucía"_cp1252,   "Sofía"_cp1252,
    "Joaquín"_cp1252, "Matías"_cp1252, "Valentina"_cp1252, "Agustín"_cp1252, "Camila"_cp1252,
    "Tomás"_cp1252,   "Julián"_cp1252, "Florencia"_cp1252, "Nicolás"_cp1252, "Ramón"_cp1252,
    "Inés"_cp1252,    "Germán"_cp1252, "Mónica"_cp1252,    "Héctor"_cp1252,  "Verónica"_cp1252};
constexpr std::string_view kLastNames[] = {
    "Pérez"_cp1252,    "González"_cp1252, "Rodríguez"_cp1252, "Fernández"_cp1252, "López"_cp1252,
    "Martínez"_cp1252, "Gómez"_cp1252,    "Díaz"_cp1252,      "Sánchez"_cp1252,   "Romero"_cp1252,
    "Álvarez"_cp1252,  "Benítez"_cp1252,  "Muñoz"_cp1252,     "Núñez"_cp1252,     "Ibáñez"_cp1252,
    "Castaño"_cp1252,  "Peña"_cp1252,     "Ordóñez"_cp1252,   "Quiroga"_cp1252,   "Acuña"_cp1252};
// Only customers of kind 'I' use these, as shop kind, last name and company form.
constexpr std::string_view kShopKinds[] = {
    "Almacén"_cp1252,    "Autoservicio"_cp1252, "Supermercado"_cp1252, "Despensa"_cp1252,
    "Ferretería"_cp1252, "Kiosco"_cp1252,       "Panadería"_cp1252,    "Distribuidora"_cp1252,
    "Maxikiosco"_cp1252, "Minimercado"_cp1252};
// Each form starts with its own space, so it is appended straight after the last name.
constexpr std::string_view kCompanyForms[] = {" S.R.L.", " S.A.", " Hnos. S.A.", " S.A.S."};
constexpr std::string_view kStreets[] = {
    "Av. San Martín"_cp1252, "Belgrano"_cp1252,   "Rivadavia"_cp1252, "Av. Colón"_cp1252,
    "Sarmiento"_cp1252,      "Mitre"_cp1252,      "Bv. Oroño"_cp1252, "Independencia"_cp1252,
    "Av. Libertad"_cp1252,   "25 de Mayo"_cp1252, "Güemes"_cp1252,    "Peñaloza"_cp1252};

// Each group is built for six products times three sizes. vat_rate and weighed are copied
// unchanged into every article of the group, and base_price is the price of size 0 before the
// random factor.
struct ArticleGroup {
  std::string_view code, name;
  double vat_rate;
  bool weighed;
  std::array<std::string_view, 6> products;
  std::array<std::string_view, 3> sizes;
  double base_price;
};
// Group "02" is the only one whose smallest size is sold by the pack, as AddArticles tests that
// code literally.
const ArticleGroup kGroups[] = {
    {"01",
     "Almacén"_cp1252,
     10.5,
     false,
     {"Yerba Mate"_cp1252, "Azúcar"_cp1252, "Harina 000"_cp1252, "Arroz Largo Fino"_cp1252,
      "Fideos Tirabuzón"_cp1252, "Aceite de Girasol"_cp1252},
     {"500 g", "1 kg", "1,5 kg"},
     1400},
    {"02",
     "Bebidas"_cp1252,
     21,
     false,
     {"Agua Mineral"_cp1252, "Gaseosa Cola"_cp1252, "Jugo de Naranja"_cp1252,
      "Vino Tinto Malbec"_cp1252, "Cerveza Rubia"_cp1252, "Soda en Sifón"_cp1252},
     {"500 ml", "1,5 L", "2,25 L"},
     1900},
    {"03",
     "Limpieza"_cp1252,
     21,
     false,
     {"Lavandina"_cp1252, "Detergente"_cp1252, "Jabón en Polvo"_cp1252, "Limpiador Multiuso"_cp1252,
      "Suavizante"_cp1252, "Esponja Doble Faz"_cp1252},
     {"500 ml", "1 L", "3 L"},
     1700},
    {"04",
     "Perfumería"_cp1252,
     21,
     false,
     {"Champú"_cp1252, "Acondicionador"_cp1252, "Jabón de Tocador"_cp1252, "Pasta Dental"_cp1252,
      "Desodorante"_cp1252, "Pañales"_cp1252},
     {"Chico", "Mediano", "Grande"},
     2600},
    {"05",
     "Fiambrería"_cp1252,
     10.5,
     true,
     {"Queso Cremoso"_cp1252, "Jamón Cocido"_cp1252, "Salame Milán"_cp1252, "Mortadela"_cp1252,
      "Queso Reggianito"_cp1252, "Bondiola"_cp1252},
     {"Horma", "Pieza", "Barra"},
     9800},
    {"06",
     "Lácteos"_cp1252,
     10.5,
     false,
     {"Leche Entera"_cp1252, "Yogur Bebible"_cp1252, "Manteca"_cp1252, "Dulce de Leche"_cp1252,
      "Crema de Leche"_cp1252, "Queso Untable"_cp1252},
     {"200 g", "500 g", "1 kg"},
     1300},
    {"07",
     "Panadería"_cp1252,
     10.5,
     false,
     {"Pan Lactal"_cp1252, "Galletitas de Agua"_cp1252, "Bizcochos"_cp1252, "Tostadas"_cp1252,
      "Budín de Limón"_cp1252, "Alfajor de Maicena"_cp1252},
     {"Unidad", "Paquete", "Caja x 12"},
     1100},
    {"08",
     "Bazar"_cp1252,
     21,
     false,
     {"Vaso de Vidrio"_cp1252, "Plato Playo"_cp1252, "Taza con Plato"_cp1252,
      "Cuchillo de Mesa"_cp1252, "Sartén Antiadherente"_cp1252, "Jarra"_cp1252},
     {"Unidad", "Set x 6", "Set x 12"},
     3200},
    {"09",
     "Ferretería"_cp1252,
     21,
     false,
     {"Tornillo Autoperforante"_cp1252, "Cinta Aisladora"_cp1252, "Pincel"_cp1252,
      "Candado de Bronce"_cp1252, "Lámpara LED"_cp1252, "Pegamento Instantáneo"_cp1252},
     {"Unidad", "Blíster"_cp1252, "Caja"},
     2100},
    {"10",
     "Golosinas"_cp1252,
     21,
     false,
     {"Caramelos Surtidos"_cp1252, "Chocolate con Leche"_cp1252, "Chicles de Menta"_cp1252,
      "Turrón de Maní"_cp1252, "Gomitas Frutales"_cp1252, "Bombón de Licor"_cp1252},
     {"Bolsa 100 g", "Bolsa 500 g", "Caja"},
     900}};
// AddArticles indexes this by i / 6, so the ten brands stay in range only while
// kDemoArticlesPerGroup is at most 60.
constexpr std::string_view kBrands[] = {
    "La Serena",     "Don Ñato"_cp1252,  "Campo Sur", "Valle Azul",        "El Ceibo",
    "Cóndor"_cp1252, "Doña Rosa"_cp1252, "Las Tunas", "Santa Inés"_cp1252, "Río Manso"_cp1252};

// AddCodeTables numbers these sellers 00001 upward in this order.
constexpr std::string_view kSellerNames[] = {"Ezequiel Sosa",        "Marta Giménez"_cp1252,
                                             "Raúl Ferreyra"_cp1252, "Paula Ibáñez"_cp1252,
                                             "Damián Ruiz"_cp1252,   "Gisela Peñalva"_cp1252};

// std::round rounds halves away from zero, so RoundTo(1234.567, 2) scales to 123456.7, rounds to
// 123457 and returns 1234.57.
double RoundTo(double value, int decimals) {
  const double scale = std::pow(10.0, decimals);
  return std::round(value * scale) / scale;
}

// Left-pads with zeros, so Padded(42, 7) is "0000042".
std::string Padded(int number, int width) {
  return xbase::PadLeft(std::to_string(number), static_cast<std::size_t>(width), '0');
}

std::string PersonName(DemoRandom& random) {
  return std::string(random.Pick(kLastNames)) + " " + std::string(random.Pick(kFirstNames));
}

// Each attempt draws a fresh kind and eight digits. It retries only when the weighted sum leaves
// remainder 1, so how many draws a CUIT consumes varies from customer to customer.
std::string Cuit(DemoRandom& random, std::span<const int> kinds) {
  for (;;) {
    const std::string cuit = FormatCuit(random.Pick(kinds), random.Digits(8));
    if (!cuit.empty()) return cuit;
  }
}

// Draws nothing from the random sequence. Each locality's LPRO must match a PCOD written just
// before.
void AddPlaces(DemoRows& rows) {
  for (const Province& p : kProvinces) {
    rows.Append("Principa\\Provinci").Set("PCOD", p.code).Set("PNOM", p.name);
  }
  for (const Locality& l : kLocalities) {
    rows.Append("Principa\\Localida")
        .Set("LCOD", l.code)
        .Set("LNOM", l.name)
        .Set("LPRO", l.province);
  }
}

// Every value comes from the shared sequence in a fixed order, and several draws happen only for
// some VAT kinds. Adding, removing or reordering any draw here therefore changes every customer,
// address and article generated after it.
DemoCustomer AddCustomer(DemoRandom& random, DemoRows& rows, int number,
                         const DemoMasters& masters) {
  static constexpr int kPersonKinds[] = {20, 23, 27};
  static constexpr int kCompanyKinds[] = {30, 33};
  DemoCustomer customer;
  customer.code = Padded(number, 7);
  // Thresholds give 40% 'I', 30% 'M', 25% 'C' and 5% 'E'. A roll of 0.82 falls past 0.70 but below
  // 0.95, so it gives 'C'.
  const double roll = random.Unit();
  customer.vat = roll < 0.40 ? 'I' : roll < 0.70 ? 'M' : roll < 0.95 ? 'C' : 'E';
  const Locality& place = random.Pick(kLocalities);
  std::string name, cuit, dni;
  // The default branch is kind 'C'. It gets no CUIT, and 80% of these customers get an eight-digit
  // DNI between 14000000 and 45999999.
  switch (customer.vat) {
    case 'I':
      name = std::string(random.Pick(kShopKinds)) + " " + std::string(random.Pick(kLastNames)) +
             std::string(random.Pick(kCompanyForms));
      cuit = Cuit(random, kCompanyKinds);
      break;
    case 'M':
      name = PersonName(random);
      cuit = Cuit(random, kPersonKinds);
      break;
    case 'E':
      name = "Cooperativa de Consumo " + std::string(random.Pick(kLastNames));
      cuit = Cuit(random, kCompanyKinds);
      break;
    default:
      name = PersonName(random);
      if (random.Chance(0.8)) dni = std::to_string(random.Between(14000000, 45999999));
  }
  // The && stops before Chance for kinds other than 'I', so only 'I' customers consume these
  // draws.
  customer.in_dollars = customer.vat == 'I' && random.Chance(0.03);
  customer.has_delivery_address = customer.vat == 'I' && random.Chance(0.25);
  const std::string address =
      std::string(random.Pick(kStreets)) + " " + std::to_string(random.Between(10, 4800));
  Row& row = rows.Append("Ventas\\Clientes");
  row.Set("CCOD", customer.code).Set("CRASO", name).Set("CDIR", address).Set("CLOC", place.code);
  row.Set("CCP", place.postcode).Set("CIVA", std::string(1, customer.vat)).Set("CCUIT", cuit);
  // CNOMIN is "DNI" only for a customer with a DNI and no CUIT. A final consumer without a DNI is
  // marked "CUIT" with an empty CCUIT.
  row.Set("CDNI", dni).Set("CNOMIN", cuit.empty() && !dni.empty() ? "DNI" : "CUIT");
  // Builds a number such as "0341 4123456" from the locality's area prefix.
  row.Set("CTEL", std::string(place.area) + " 4" + random.Digits(6));
  row.Set("CEMAIL", "cliente" + customer.code + "@correo-demo.com.ar");
  // "DOL" is the dollar code AddCodeTables writes to Caja\Monedas.
  row.Set("CMONE", customer.in_dollars ? "DOL" : "");
  row.Set("CDGR", customer.vat == 'I' ? "I" : customer.vat == 'E' ? "E" : "N");
  // As above, only 'I' customers draw here, and 20% of them are marked for resale.
  row.Set("CREVENTA", customer.vat == 'I' && random.Chance(0.2) ? "S" : "N");
  row.Set("CALIDGR", 0.0).Set("CARBA", place.province == "02");
  // masters.sellers must already hold the codes from AddCodeTables, which is why AddMasterRows
  // calls it first.
  row.Set("CVEN", random.Pick(masters.sellers));
  // The start date falls 30 to 3000 days before kDemoFirstDay.
  row.Set("CALTA", kDemoFirstDay.AddDays(-random.Between(30, 3000)));
  // The note holds a CRLF line break inside the text.
  if (random.Chance(0.1)) {
    row.Set("COBSE",
            "Entregar por la tarde.\r\nLlamar antes de ir; el depósito está "
            "en la calle de atrás."_cp1252);
  }
  return customer;
}

// The serial runs across all groups, so codes are unique even though each starts with its group
// code. The first article is "0100001", and the next group continues the count.
void AddArticles(DemoRandom& random, DemoRows& rows, DemoMasters& masters) {
  int serial = 0;
  for (const ArticleGroup& group : kGroups) {
    rows.Append("Stock\\Rubros").Set("RCOD", group.code).Set("RDES", group.name);
    for (int i = 0; i < kDemoArticlesPerGroup; ++i) {
      // Index i picks product i % 6, size (i / 6) % 3 and brand i / 6. For i = 13 in group 01 that
      // is product 1, size 2 and brand 2: "Azúcar Campo Sur 1,5 kg".
      const std::string_view product = group.products[static_cast<std::size_t>(i % 6)];
      const std::size_t size = static_cast<std::size_t>((i / 6) % 3);
      const std::string_view brand = kBrands[static_cast<std::size_t>(i / 6)];
      DemoArticle article;
      article.group = std::string(group.code);
      article.code = article.group + Padded(++serial, 5);
      article.vat_rate = group.vat_rate;
      article.weighed = group.weighed;
      // Each size step adds 80% of the base price, and a random factor between 0.7 and 1.5
      // follows. Base 1400 at size 2 with Unit 0.5 gives 1400 × 2.6 × 1.1 = 4004.00.
      article.gross_price = RoundTo(
          group.base_price * (1 + static_cast<double>(size) * 0.8) * (0.7 + random.Unit() * 0.8),
          2);
      // Only the smallest Bebidas size is a pack, written with 12 units in ANUBUL.
      const bool by_pack = group.code == "02" && size == 0;
      Row& row = rows.Append("Stock\\Articulo");
      row.Set("ACOD", article.code).Set("ARUB", article.group).Set("APRE", article.gross_price);
      row.Set("ADES", std::string(product) + " " + std::string(brand) + " " +
                          std::string(group.sizes[size]));
      // substr cuts the product name at 20 bytes.
      row.Set("ASHORTDES", std::string(product).substr(0, 20)).Set("AIVA", article.vat_rate);
      row.Set("APESA", article.weighed).Set("ASTOAUX", article.weighed);
      // The conditional evaluates Unit only for weighed articles, giving them a weight of 1 to 4
      // with three decimals.
      row.Set("APESO", article.weighed ? RoundTo(1 + random.Unit() * 3, 3) : 0.0);
      row.Set("AESBUL", by_pack).Set("ANUBUL", by_pack ? 12 : 0);
      row.Set("ANOFRAC", !article.weighed).Set("ASTOCK", random.Between(0, 900));
      // Kept in append order. AddStockExtras picks articles by index from this vector.
      masters.articles.push_back(article);
    }
  }
}

// Draws nothing random, so it can run before the customers without shifting the sequence. It fills
// sellers, banks and cards for later lookups.
void AddCodeTables(DemoRows& rows, DemoMasters& masters) {
  for (std::size_t i = 0; i < std::size(kSellerNames); ++i) {
    masters.sellers.push_back(Padded(static_cast<int>(i) + 1, 5));
    rows.Append("Ventas\\Vendedor")
        .Set("VCOD", masters.sellers.back())
        .Set("VNOM", kSellerNames[i]);
  }
  // Only the bank codes go into masters.banks. The names are written to the rows alone.
  const std::pair<std::string_view, std::string_view> banks[] = {
      {"011", "Banco del Plata"},
      {"014", "Banco Andino"},
      {"072", "Banco Regional del Norte"},
      {"191", "Banco Cooperativo del Litoral"},
      {"285", "Banco de la Ribera"}};
  for (const auto& [code, name] : banks) {
    masters.banks.emplace_back(code);
    rows.Append("Bancos\\Bancos").Set("BCOD", code).Set("BDES", name);
  }
  // Like banks, only card codes reach masters.cards.
  const std::pair<std::string_view, std::string_view> cards[] = {{"001", "Crédito Regional"_cp1252},
                                                                 {"002", "Débito Nacional"_cp1252},
                                                                 {"003", "Tarjeta Austral"},
                                                                 {"004", "Crédito Pampa"_cp1252}};
  for (const auto& [code, name] : cards) {
    masters.cards.emplace_back(code);
    rows.Append("Caja\\Tarjetas").Set("TCOD", code).Set("TDES", name);
  }
  rows.Append("Caja\\Monedas")
      .Set("MCOD", "PES")
      .Set("MDES", "Peso Argentino")
      .Set("MSYM", "$")
      .Set("MVALOR", 1.0);
  rows.Append("Caja\\Monedas")
      .Set("MCOD", "DOL")
      .Set("MDES", "Dólar Estadounidense"_cp1252)
      .Set("MSYM", "DOL")
      .Set("MVALOR", 1050.0);
  rows.Append("Caja\\Monedas")
      .Set("MCOD", "EUR")
      .Set("MDES", "Euro")
      .Set("MSYM", "EUR")
      .Set("MVALOR", 1130.0);
}

// Must run after AddArticles. With no articles, the loop writes no ArtiEcu rows.
void AddStockExtras(DemoRows& rows, const DemoMasters& masters) {
  const std::pair<std::string_view, std::string_view> attributes[] = {{"BLANC", "Blanco"},
                                                                      {"NEGRO", "Negro"},
                                                                      {"ROJO", "Rojo"},
                                                                      {"AZUL", "Azul"},
                                                                      {"MARRO", "Marrón"_cp1252}};
  for (const auto& [code, name] : attributes) {
    rows.Append("Stock\\Atributo").Set("ACOD", code).Set("ADES", name);
  }
  // Takes articles 0, 97, 194 and so on. AECUUNI is true at even indexes, so 0 is true, 97 false
  // and 194 true.
  for (std::size_t i = 0; i < masters.articles.size(); i += 97) {
    rows.Append("Stock\\ArtiEcu")
        .Set("ACOD", masters.articles[i].code)
        .Set("AACT1", true)
        .Set("AACT2", true)
        .Set("AECUUNI", i % 2 == 0);
  }
  rows.Append("Stock\\Insumos").Set("ICOD", "INS0001").Set("IDES", "Bolsa de Polietileno 40x50");
  rows.Append("Stock\\Insumos").Set("ICOD", "INS0002").Set("IDES", "Film Stretch 50 cm");
  rows.Append("Stock\\Combusti").Set("CCOD", "NAF").Set("CDES", "Nafta Súper"_cp1252);
  rows.Append("Stock\\Combusti").Set("CCOD", "GAS").Set("CDES", "Gasoil Grado 2");
  rows.Append("Stock\\Combusti").Set("CCOD", "GNC").Set("CDES", "Gas Natural Comprimido");
  rows.Append("Health\\Planes").Set("PUNICODI", "    !!#").Set("PDESC", "Plan Salud Integral");
  rows.Append("Health\\Medicine").Set("MCOD", "MED00001").Set("MDES", "Ibuprofeno 400 mg x 20");
  rows.Append("Compras\\RotuCom").Set("RCOD", "RETGAN").Set("RDES", "Retención Ganancias"_cp1252);
  rows.Append("Compras\\RotuCom").Set("RCOD", "RETIIBB").Set("RDES", "Retención IIBB"_cp1252);
}

}  // namespace

// Places and code tables come first. The customers need the seller codes, and neither of those
// steps draws random values. Customers, delivery addresses and articles then consume the sequence
// in that order, so moving one of them changes what the others generate.
void AddMasterRows(DemoRandom& random, DemoRows& rows, DemoMasters& masters) {
  AddPlaces(rows);
  AddCodeTables(rows, masters);
  for (int number = 1; number <= kDemoCustomers; ++number) {
    masters.customers.push_back(AddCustomer(random, rows, number, masters));
  }
  // Runs after all customers are created, so these draws follow every customer draw. A customer
  // gets at most one address, coded "001", and its locality is picked apart from the customer's
  // own.
  for (const DemoCustomer& c : masters.customers) {
    if (!c.has_delivery_address) continue;
    rows.Append("Ventas\\DirecCli")
        .Set("DCLI", c.code)
        .Set("DCOD", "001")
        .Set("DDIR", std::string("Depósito "_cp1252) + std::string(random.Pick(kStreets)) + " " +
                         std::to_string(random.Between(100, 3000)))
        .Set("DLOC", random.Pick(kLocalities).code)
        .Set("DSOLOREMI", false);
  }
  AddArticles(random, rows, masters);
  AddStockExtras(rows, masters);
  // Uses customers 0, 7, 14 and 21, codes 0000001, 0000008, 0000015 and 0000022. It needs
  // kDemoCustomers to be at least 22.
  for (std::size_t i = 0; i < 4; ++i) {
    const DemoCustomer& c = masters.customers[i * 7];
    rows.Append("Ventas\\BoniCon")
        .Set("BCOD", c.code + "001     T")
        .Set("RLEY", "Bonificación por volumen"_cp1252);
  }
}

}  // namespace morvento::demo
