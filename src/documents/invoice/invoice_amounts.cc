// The amounts of a voucher: its VAT totals (IVAVEN, else the voucher's own totals) and its
// item lines (RENFAC for invoices and credit notes, DEBIDETA for debit notes).
#include <cmath>
#include <cstdint>

#include "business/line_description.h"
#include "business/pack_quantity.h"
#include "documents/invoice/assembly_steps.h"
#include "documents/invoice/voucher_tables.h"
#include "tables/medavalore.h"
#include "tables/my_dbf_dataset.h"
#include "xbase/core/number_format.h"
#include "xbase/core/text.h"

namespace morvento::documents::invoice {

namespace {

using xbase::Value;

// Rate that VatRate returns when the taxable base comes out as zero, so the division there is
// never made by zero.
constexpr double kDefaultVatRate = 21;
// Placeholder inside an article name; LineDescription replaces it with the voucher's month and
// year as built by MonthYear.
constexpr std::string_view kMonthYearMark = "[99/9999]";

// A quotient whose divisor is 0 is 0, as the business system's arithmetic gives it.
double Ratio(double dividend, double divisor) { return divisor == 0 ? 0 : dividend / divisor; }

// For letter "A" the base is the price less the non-taxed part; for any other letter the line's
// VAT is taken off as well. Example: letter "B", price 121, not_taxed 0, vat 21 gives base 100 and
// rate 21.00. The result is rounded half away from zero to two decimals.
double VatRate(const std::string& letter, double vat, double price, double not_taxed) {
  const double base = letter == "A" ? price - not_taxed : price - not_taxed - vat;
  if (base == 0) return kDefaultVatRate;
  return xbase::RoundHalfAway(vat / base * 100, 2);
}

// Month is padded to two digits and year to four, inside brackets: month 3 of year 5 gives
// "[03/0005]".
std::string MonthYear(xbase::Date date) {
  const xbase::CivilDate civil = date.civil();
  return "[" + xbase::PadLeft(std::to_string(civil.month), 2, '0') + "/" +
         xbase::PadLeft(std::to_string(civil.year), 4, '0') + "]";
}

// The line descriptions' own fixed texts are kept in code page 850 ("Recargo Automático",
// "Bonif. Automática", "Telefonía"); the document draws Windows-1252, so their accented
// letters are turned over. Texts read from the tables are Windows-1252 already.
std::string FixedTextsInWindows1252(std::string text) {
  text = xbase::ReplaceAll(text, "Autom\xA0tic", "Autom\xE1tic");
  return xbase::ReplaceAll(text, "Telefon\xA1", "Telefon\xED");
}

// A code of exactly five characters that is not a service is described from DETACRE. Every other
// code goes through NomArt, which gets the "[E] " mark, the month/year substitution and the code
// prefix.
std::string LineDescription(VoucherAssembly& v, sql::Dataset& line) {
  const std::string code = Trimmed(line, "RPRO");
  const bool named = code.size() != 5 || code == "HT" || Flag(line, "RSERVICE");
  if (!named) {
    const auto credits = VoucherTable(v.run, "DETACRE");
    // The seek key is the voucher key plus the first five characters of the untrimmed RPRO. When
    // no row is found the text is only the code and ". ".
    const bool found = credits && SeekKey(*credits, v.key + Text(line, "RPRO").substr(0, 5));
    return code + ". " + (found ? Trimmed(*credits, "DDESC") : std::string());
  }
  business::LineDescriptionArgs args;
  args.code = Text(line, "RPRO");
  args.line_alias = "RENFAC";
  args.percentage = Number(line, "RPORC");
  args.attribute = Text(line, "RATRI");
  args.prefix_with_invoice = true;
  args.invoice = Text(line, "RFAC");
  args.customer = Text(v.facturas, "FCLI");
  std::string name = FixedTextsInWindows1252(business::NomArt(v.run, args));
  // Marked "[E] " when the voucher has FSTOCK off, or when this line has RENTRENOW set.
  if (!Flag(v.facturas, "FSTOCK") || Flag(line, "RENTRENOW")) name = "[E] " + name;
  name = xbase::ReplaceAll(name, kMonthYearMark, MonthYear(v.doc.oCompro.Fecha));
  // Codes of three characters or of more than four get the code prefix. Example: "ABC" gives "ABC.
  // name", while "ABCD" gives just the name.
  if (code.size() > 4 || code.size() == 3) name = code + ". " + name;
  return name;
}

// Only seven-character codes that do not start with DES, BON or REC are looked up. The answer is
// true only when ANoFrac comes back as a logical true; any other value gives false.
bool WholeQuantities(VoucherAssembly& v, const std::string& code) {
  if (code.size() != 7 || code.starts_with("DES") || code.starts_with("BON") ||
      code.starts_with("REC")) {
    return false;
  }
  const Value value = tables::MedaValorE(v.run, Value("Articulo"), Value("ArtCod"),
                                         Value("ANoFrac"), Value(code), Value(7), Value("Stock"));
  return value.is_logical() && value.logical();
}

// The request and order numbers of an invoice line made from an order, as a text line.
void AddOrderReference(VoucherAssembly& v, sql::Dataset& line) {
  // FICPENPE is sought by voucher kind padded to two, plus RFAC, plus RCOD. Its FPED and FCODREN
  // then locate the order line in RENPED. Any failed seek adds nothing.
  const auto pending = VoucherTable(v.run, "FICPENPE", "Ventas\\FicPenPe", "Facren");
  const auto order_lines = VoucherTable(v.run, "RENPED", "Ventas\\RenPed", "Renped2");
  if (!pending || !order_lines) return;
  const std::string pending_key =
      xbase::PadRight(Text(v.facturas, "FCOMPRO"), 2) + Text(line, "RFAC") + Text(line, "RCOD");
  if (!SeekKey(*pending, pending_key)) return;
  if (!SeekKey(*order_lines, Text(*pending, "FPED") + Text(*pending, "FCODREN"))) return;
  const std::string request = Text(*order_lines, "RN1");
  const std::string order = Text(*order_lines, "RN2");
  // No text is added when both numbers are blank, or when the order number contains "Pasado".
  if (xbase::AllTrim(request).empty() && xbase::AllTrim(order).empty()) return;
  if (order.find("Pasado") != std::string::npos) return;
  FeItem text;
  text.Descrip = "Num. Req.:" + request + "   Num. Ord.:" + order;
  text.Leyenda = true;
  v.doc.AddItem(text);
}

// Builds one FeItem from a RENFAC line and adds it to the document. A line marked RPEDI is then
// followed by its order-reference text line.
void AddLine(VoucherAssembly& v, sql::Dataset& line) {
  const std::string& letter = v.doc.oCompro.Tipo;
  const std::string code = Trimmed(line, "RPRO");
  const double quantity = Number(line, "RCAN");
  const double per_pack = Number(line, "RECUC");
  const double price = Number(line, "RPRE");
  const double not_taxed = Number(line, "RNOGRA");
  const double vat = Number(line, "RIVA");
  FeItem item;
  item.Descrip = LineDescription(v, line);
  item.Alicuota = VatRate(letter, vat, price, not_taxed);
  // With a per-pack count (RECUC) the quantity shown is that count, and the unit price is scaled
  // so their product still equals price × quantity. Example: quantity 10, price 5, RECUC 2 gives
  // Cantidad 2 and Unitario 25, for a subtotal of 50.
  item.Cantidad = per_pack != 0 ? per_pack
                                : business::TransBul(v.run, Text(line, "RPRO"), quantity,
                                                     business::PackDirection::kToPacksUnits);
  item.Unitario = per_pack != 0 ? price * quantity / per_pack : price;
  // For letter "A" the non-taxed part is taken out of the unit price.
  if (letter == "A") item.Unitario -= not_taxed;
  // A line with zero quantity is drawn as a text-only legend.
  item.Leyenda = quantity == 0;
  item.Descu = Number(line, "RPORC");
  item.ArNoFrac = WholeQuantities(v, code);
  const bool no_aux = v.design != nullptr && Flag(*v.design, "PANUCANAUX");
  // The design flag PANUCANAUX blanks the auxiliary quantity; without a design the line's RCANAUX
  // is kept.
  item.CantiAux = no_aux ? 0 : Number(line, "RCANAUX");
  item.SubTotal = price * quantity;
  item.Atri = Text(line, "RATRI");
  item.Atri1 = Text(line, "RATRI1");
  item.NoGra = not_taxed;
  item.Bultos = Number(line, "RBUL");
  item.CodArt = Text(line, "RPRO");
  item.IvaItem = vat;
  v.doc.AddItem(item);
  if (Flag(line, "RPEDI")) AddOrderReference(v, line);
}

// Each DEBIDETA row whose DCODND equals the voucher key becomes one item of quantity 1, priced
// DIMP plus DNOGRA.
void ReadDebitNoteItems(VoucherAssembly& v) {
  const auto rows = VoucherTable(v.run, "DEBIDETA");
  if (!rows || !SeekKey(*rows, v.key)) return;
  for (; !rows->Eof() && Text(*rows, "DCODND") == v.key; rows->Skip()) {
    FeItem item;
    item.Descrip = Text(*rows, "DDESC");
    item.Cantidad = 1;
    item.Unitario = Number(*rows, "DIMP") + Number(*rows, "DNOGRA");
    // One unit: the line's subtotal is its price, so the column and the transport show it.
    item.SubTotal = xbase::RoundHalfAway(item.Unitario, 2);
    v.doc.AddItem(item);
  }
}

}  // namespace

// Fills the document totals. Without an IVAVEN row for the voucher, all net goes to Neto21 and VAT
// is derived as FTOTAL − FNETO − FNOGRA. Example: total 130, net 100, non-taxed 9 gives Iva21 21.
void ReadTotals(VoucherAssembly& v, double gross_income_rate) {
  FeTotales& t = v.doc.oTotales;
  sql::Dataset& f = v.facturas;
  const auto customers = v.run.TableVariable("CLIENTES");
  // Reads the record the CLIENTES table variable is on when this runs; PdfXCompro calls this after
  // ReadCustomer.
  t.ProvPer = customers && Flag(*customers, "CARBA") ? "IB(BS)" : "IIBB ";
  t.PorcPer = gross_income_rate;
  t.TotalF = Number(f, "FTOTAL");
  const auto vat = VoucherTable(v.run, "IVAVEN", "", "IvaVFac");
  if (!vat || !SeekKey(*vat, v.key)) {
    t.Neto21 = Number(f, "FNETO");
    t.Iva21 = Number(f, "FTOTAL") - Number(f, "FNETO") - Number(f, "FNOGRA");
    t.ImpInt = Number(f, "FNOGRA");
    t.Total = Number(f, "FTOTAL");
    return;
  }
  sql::Dataset& i = *vat;
  // Credit-note amounts ("NC…") are stored positive in IVAVEN and are turned negative here.
  const double sign = v.doc.oCompro.Compro.starts_with("NC") ? -1 : 1;
  t.Neto21 = sign * (Number(i, "INETOGRA") + Number(i, "INETOGRA2") + Number(i, "INETOGRA5"));
  t.Iva21 = sign * Number(i, "IIVA1");
  t.Neto105 = sign * (Number(i, "INETOGRA3") + Number(i, "INETOGRA4"));
  t.Iva105 = sign * Number(i, "IIVA3");
  t.Exento = sign * (Number(i, "IEXENTO") + Number(i, "IEXENTO2"));
  t.ImpInt = sign * (Number(i, "INETONOGRA") + Number(i, "IIMIN") + Number(i, "IIVA2") +
                     Number(i, "IIVA4"));
  t.Percep = sign * Number(i, "IINGBRU");
  t.OtPercep = sign * Number(i, "IOTRAPER");
  t.PercepIva = sign * Number(i, "IPERIVA");
  // For letter "E" the total is FACTURAS' FTOTAL, unsigned; every other letter uses the signed
  // IBRUTO.
  t.Total = v.doc.oCompro.Tipo == "E" ? Number(f, "FTOTAL") : sign * Number(i, "IBRUTO");
  t.OtPorcPer =
      std::fabs(xbase::RoundHalfAway(Ratio(t.OtPercep, t.Neto21 + t.Neto105 + t.Exento) * 100, 2));
}

// Debit notes ("ND…") take their items from DEBIDETA. Other vouchers take every RENFAC line whose
// RFAC equals the key, in table order.
void ReadItems(VoucherAssembly& v) {
  if (v.doc.oCompro.Compro.starts_with("ND")) {
    ReadDebitNoteItems(v);
    return;
  }
  const auto lines = VoucherTable(v.run, "RENFAC", "Ventas\\RenFac", "RengloF");
  if (!lines || !SeekKey(*lines, v.key)) return;
  // The line descriptions may read other lines of the table: each line's record is taken up
  // again before the next one.
  auto* dbf = dynamic_cast<tables::MyDbfDataSet*>(lines.get());
  for (; !lines->Eof() && Text(*lines, "RFAC") == v.key; lines->Skip()) {
    // Only a DBF dataset has a record number to restore. For any other dataset the loop goes on
    // from wherever AddLine left it.
    const std::uint32_t record = dbf != nullptr ? dbf->RecNo() : 0;
    AddLine(v, *lines);
    if (dbf != nullptr) dbf->GoTo(record);
  }
}

}  // namespace morvento::documents::invoice
