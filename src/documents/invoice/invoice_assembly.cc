/*
 * Assembles the electronic-invoice document for one sales voucher and writes its PDF. PdfXCompro
 * locates the voucher in FACTURAS and bundles it with the FEDESIGN row and the document into a
 * VoucherAssembly. It then runs the reading steps in a fixed order, each filling one part of the
 * document from the tables. The order carries data between steps: ReadAuthorisation sets TipoCbte,
 * which ReadCreditInvoiceAccount and ReadVoucher's letter read. ReadVoucher sets Pago and Compro,
 * which the legend, payment, total and item steps test. NumRemRcFe gives the delivery-note numbers
 * that ReadVoucher stores on the voucher.
 */
#include "documents/invoice/invoice_assembly.h"

#include <stdexcept>

#include "business/company_identity.h"
#include "business/credit_notes.h"
#include "business/tax_rates.h"
#include "business/user_names.h"
#include "documents/invoice/assembly_steps.h"
#include "documents/invoice/voucher_tables.h"
#include "platform/ini_file.h"
#include "sql/connection_setup.h"
#include "tables/medavalore.h"
#include "xbase/core/number_format.h"
#include "xbase/core/text.h"

namespace morvento::documents::invoice {

namespace {

using tables::RunContext;
using xbase::Value;

// Authorisation rows are keyed by voucher and state; "A" is the authorised one.
constexpr std::string_view kAuthorised = "A";
// The optional element of a credit invoice's request that carries the issuer's account; the
// account starts 47 characters after the element's start and is 22 characters long.
constexpr std::string_view kCbuElement = "<ar:Id>2101</ar:Id>";
constexpr std::size_t kCbuOffset = 47;
constexpr std::size_t kCbuLength = 22;
// Seller code treated like a blank one: no seller is printed.
constexpr std::string_view kNoSeller = "00000";
// A DIRECCLI row whose DCLI holds this value is never used as a delivery address.
constexpr std::string_view kNoDeliveryCustomer = "XXXXXXX";

// Wraps MedaValorE; any result that is not character text gives an empty string.
std::string Describe(RunContext& run, std::string_view table, std::string_view order,
                     std::string_view field, const std::string& key, int length,
                     std::string_view folder) {
  const Value value = tables::MedaValorE(run, Value(table), Value(order), Value(field), Value(key),
                                         Value(length), Value(folder));
  return value.is_character() ? value.text() : std::string();
}

// Gives "locality, province name", each part trimmed. When neither lookup gives text, the result
// is just ", ".
std::string Locality(RunContext& run, const std::string& code) {
  const std::string name = Describe(run, "Localida", "LocaCod", "LNom", code, 50, "Principa");
  const std::string province = Describe(run, "Localida", "LocaCod", "LPro", code, 2, "Principa");
  const std::string province_name =
      Describe(run, "Provinci", "PciaCod", "PNom", province, 30, "Principa");
  return xbase::AllTrim(name) + ", " + xbase::AllTrim(province_name);
}

// Each setting keeps the FeAddresses default when Borvel.Ini lacks its key.
FeAddresses ReadAddresses(RunContext& run) {
  FeAddresses addresses;
  const platform::IniFile ini = platform::IniFile::Load(run.fs(), run.WorkingFile("Borvel.Ini"));
  addresses.verification =
      ini.GetOr(sql::kProgramSettingsSection, "QrVerificacion", addresses.verification);
  addresses.maker_web = ini.GetOr(sql::kProgramSettingsSection, "WebSistema", addresses.maker_web);
  return addresses;
}

// Step 1: the delivery address of the voucher, when it names one the customer may receive at.
std::pair<std::string, std::string> DeliveryAddress(RunContext& run, sql::Dataset& facturas) {
  const std::string address_code = Text(facturas, "FCODDIR");
  // A blank code, or one starting with a space, means the voucher names no delivery address.
  if (address_code.empty() || address_code.front() == ' ') return {};
  const auto addresses = VoucherTable(run, "DIRECCLI", "Ventas\\DirecCli", "Dircli");
  if (!addresses || !SeekKey(*addresses, Text(facturas, "FCLI") + address_code)) return {};
  // Addresses flagged DSOLOREMI are rejected here, so ReadCustomer falls back to the customer's
  // own address.
  if (Text(*addresses, "DCLI") == kNoDeliveryCustomer || Flag(*addresses, "DSOLOREMI")) return {};
  return {Text(*addresses, "DDIR"), Text(*addresses, "DLOC")};
}

// Walks every link row for voucher key plus TipoCbte and keeps the last FCODXML seen. It then
// searches the sent XML for the account element. It needs TipoCbte to be set, so ReadAuthorisation
// calls it only after filling that field.
void ReadCreditInvoiceAccount(VoucherAssembly& v) {
  const auto links = VoucherTable(v.run, "FEXMLFAC");
  const auto xmls = VoucherTable(v.run, "FEXML");
  if (!links || !xmls) return;
  const std::string link_key = v.key + v.doc.oCompro.TipoCbte;
  if (!SeekKey(*links, link_key)) return;
  std::string xml_code;
  for (; !links->Eof() && Text(*links, "FCOD") + Text(*links, "FTIPOCBTE") == link_key;
       links->Skip()) {
    xml_code = Text(*links, "FCODXML");
  }
  if (xml_code.empty() || !SeekKey(*xmls, xml_code)) return;
  const std::string sent = Text(*xmls, "FXMLSEND");
  const std::size_t at = sent.find(kCbuElement);
  // At least one character must follow the offset. substr takes up to 22 characters, fewer if the
  // text ends sooner.
  if (at == std::string::npos || at + kCbuOffset >= sent.size()) return;
  v.doc.oCompro.CBU = sent.substr(at + kCbuOffset, kCbuLength);
}

// Any exception while opening or seeking FICPENFA counts as not a stockpile voucher.
bool IsStockpile(VoucherAssembly& v) {
  try {
    const auto pending = VoucherTable(v.run, "FICPENFA");
    return pending && SeekKey(*pending, v.key);
  } catch (const std::exception&) {
    return false;
  }
}

// The first instalment of the voucher whose CSTATE does not start with "E" gives the due date. If
// there is none, Vencimiento is left as it was.
void ReadDueDate(VoucherAssembly& v) {
  const auto instalments = VoucherTable(v.run, "CUOTAS");
  if (!instalments || !SeekKey(*instalments, v.key)) return;
  for (; !instalments->Eof() && Text(*instalments, "CFAC") == v.key; instalments->Skip()) {
    if (!Text(*instalments, "CSTATE").starts_with("E")) {
      v.doc.oCompro.Vencimiento = DateField(*instalments, "CFECHA");
      return;
    }
  }
}

// Step 9: "M" for the vouchers the authority numbers as letter M.
std::string Letter(const std::string& stored, const std::string& authority_code) {
  // Compared against TipoCbte, which stays as it was when ReadAuthorisation found no authorised
  // row.
  if (authority_code == "051" || authority_code == "052" || authority_code == "053") return "M";
  return stored;
}

// "12,34,," becomes "12,34"; a list of only commas becomes empty.
std::string WithoutTrailingComma(std::string list) {
  while (!list.empty() && list.back() == ',') list.pop_back();
  return list;
}

std::string Coniva(RunContext& run) {
  Value value;
  // Empty when CONIVA cannot be read or is not text.
  return run.ReadValue("CONIVA", value) && value.is_character() ? value.text() : std::string();
}

}  // namespace

// Only the authorised row ("A") supplies CAE, time and TipoCbte. The stockpile mark and the due
// date are read even when there is no such row.
void ReadAuthorisation(VoucherAssembly& v) {
  const auto authorisations = VoucherTable(v.run, "FECAEFAC");
  if (authorisations && SeekKey(*authorisations, v.key + std::string(kAuthorised))) {
    v.doc.cCAE = Trimmed(*authorisations, "FCAE");
    v.doc.lCAEA = Flag(*authorisations, "FCAEA");
    v.doc.oCompro.Hora = Text(*authorisations, "FHORA");
    v.doc.oCompro.TipoCbte = Trimmed(*authorisations, "FTIPOCBTE");
    ReadCreditInvoiceAccount(v);
  }
  v.doc.oCompro.FAcopio = IsStockpile(v);
  ReadDueDate(v);
}

void ReadCustomer(VoucherAssembly& v, const std::string& delivery_address,
                  const std::string& delivery_locality) {
  FeCliente& c = v.doc.oCliente;
  const auto customers = VoucherTable(v.run, "CLIENTES", "Ventas\\Clientes", "CliCod");
  if (!customers || !SeekKey(*customers, Text(v.facturas, "FCLI"))) return;
  sql::Dataset& t = *customers;
  c.RaSo = Trimmed(t, "CRASO");
  c.CP = Trimmed(t, "CCP");
  c.Codigo = Trimmed(t, "CCOD");
  c.Telefono = Trimmed(t, "CTEL");
  c.Moneda = Text(t, "CMONE");
  std::string locality_code;
  // Address precedence: the delivery address first; then, with design flag PNODIRLEG, the
  // commercial address. Otherwise the legal one where set, with address and locality chosen
  // separately. Example: blank CDIRLEG with CLOCLEG set gives CDIR with the CLOCLEG locality.
  if (!delivery_address.empty()) {
    c.Dom = xbase::AllTrim(delivery_address);
    locality_code = delivery_locality;
  } else if (v.design != nullptr && Flag(*v.design, "PNODIRLEG")) {
    c.Dom = Trimmed(t, "CDIR");
    locality_code = Text(t, "CLOC");
  } else {
    const bool legal = !Trimmed(t, "CDIRLEG").empty();
    c.Dom = legal ? Trimmed(t, "CDIRLEG") : Trimmed(t, "CDIR");
    locality_code = Trimmed(t, "CLOCLEG").empty() ? Text(t, "CLOC") : Text(t, "CLOCLEG");
  }
  c.Loc = Locality(v.run, locality_code);
  c.IVA = Trimmed(t, "CIVA");
  const std::string label = Trimmed(t, "CNOMIN");
  // A custom identity label gets a colon appended. A blank label or "CUIT" leaves the default
  // NomIn.
  if (!label.empty() && label != "CUIT") c.NomIn = label + ":";
  const std::string letter = Text(v.facturas, "FTIPO");
  const bool b_or_c = letter.starts_with("B") || letter.starts_with("C");
  // Letters B and C with no CUIT but a DNI show the DNI under "DNI :". Every other case stores the
  // CUIT, even when it is blank.
  if (b_or_c && Trimmed(t, "CCUIT").empty() && !Trimmed(t, "CDNI").empty()) {
    c.DNI = Trimmed(t, "CDNI");
    c.NomIn = "DNI :";
  } else {
    c.Cuit = Trimmed(t, "CCUIT");
  }
}

void InitParams(VoucherAssembly& v) {
  FeParams& p = v.doc.oParams;
  // With no design row, every parameter keeps the FeParams default.
  if (v.design == nullptr || v.design->Eof()) return;  // no design: the defaults
  sql::Dataset& d = *v.design;
  p.LogoFile = Trimmed(d, "PLOGOPATH");
  // Flags are tested in this order, so PFANTA wins over PLOGOP, and PLOGOP over PLOGOG.
  p.LogoTipo = Flag(d, "PFANTA")   ? LogoKind::kTradeNameTexts
               : Flag(d, "PLOGOP") ? LogoKind::kSmallLogo
               : Flag(d, "PLOGOG") ? LogoKind::kLargeLogo
                                   : LogoKind::kNone;
  p.FantaTex1 = Text(d, "PFANTATEX1");
  p.FantaTex2 = Text(d, "PFANTATEX2");
  p.FondoFile = Trimmed(d, "PFONDOPATH");
  const double digits = Number(d, "PDIGIITEM");
  // Zero or negative keeps the default. 99 means no decimals; any other positive count is used as
  // given.
  if (digits > 0) p.DeciItem = digits == 99 ? 0 : static_cast<int>(digits);
  p.FondoTipo = Flag(d, "PFONDOG")   ? BackgroundKind::kFull
                : Flag(d, "PFONDOP") ? BackgroundKind::kTiled
                : Flag(d, "PFONDOU") ? BackgroundKind::kFullPageDesign
                                     : BackgroundKind::kNone;
  p.ItemFile = Trimmed(d, "PITEMPATH");
  p.Item = Flag(d, "PITEM");
  p.Ley1 = Text(d, "PLEY1");
  p.Ley2 = Text(d, "PLEY2");
  // At least one copy: a blank count must not give a document without pages.
  p.Copias = std::max(1, static_cast<int>(Number(d, "PCOPIAS")));
  p.Inicio = DateField(d, "PINICIO");
  p.NoVend = Flag(d, "PNOVEND");
  p.NoNumPed = Flag(d, "PNONUMPED");
  p.NoNumRem = Flag(d, "PNONUMREM");
  p.lSinRecu = Flag(d, "PSINRECU");
  p.ColSubIva = Flag(d, "PCOLSUBIVA");
  // Only a positive line count replaces the default.
  if (Number(d, "PLINEPDF") > 0) p.nLinePDF = static_cast<int>(Number(d, "PLINEPDF"));
  p.PagoEnItem = Flag(d, "PPAGOENITE");
  p.PlanAlaDerecha = Text(d, "PLEFTORIGH").starts_with("R");
}

void InitEnca(VoucherAssembly& v) {
  const business::CompanyIdentity issuer = business::GetRasoSys(v.run);
  FeEnca& e = v.doc.oEnca;
  e.RaSo = issuer.empresa;
  e.Dom = issuer.direc;
  e.Loc = issuer.localidad;
  e.CP = issuer.cp;
  e.CUIT = issuer.cuit;
  e.IngBru = issuer.ingre;
  e.Tele = issuer.telefo;
  e.Mail = issuer.nommail;
  e.IVA = Coniva(v.run);
}

// Needs TipoCbte from ReadAuthorisation for the M letter. CodMone is padded to five characters
// because the currency lookups are keyed that way.
void ReadVoucher(VoucherAssembly& v) {
  FeCompro& c = v.doc.oCompro;
  sql::Dataset& f = v.facturas;
  c.Tipo = Letter(Trimmed(f, "FTIPO"), c.TipoCbte);
  c.Compro = Trimmed(f, "FCOMPRO");
  c.Numero = Text(f, "FNUM");
  c.Fecha = DateField(f, "FFECHA");
  c.Pago = Text(f, "FPAGO");
  c.CodFac = Text(f, "FCOD");
  c.CodMone = xbase::PadRight(Text(f, "FMONE"), 5);
  c.Mone = Describe(v.run, "Monedas", "MonCod", "MDes", c.CodMone, 30, "Caja");
  c.MSYM = Describe(v.run, "Monedas", "MonCod", "MSYM", c.CodMone, 3, "Caja");
  c.Coti = Number(f, "FMONECTZ");
  c.NumRemi = NumRemRcFe(v.run, v.key);
  if (c.Compro.starts_with("NC")) {
    c.NumNC = WithoutTrailingComma(business::NumNcRc(v.run, v.key));
  }
  const std::string seller = Text(f, "FVEN");
  // Blank or "00000" sellers leave Vendedor empty. Otherwise it is the code plus up to 26
  // characters of the name.
  if (!xbase::AllTrim(seller).empty() && seller != kNoSeller) {
    const std::string name = Describe(v.run, "Vendedor", "VenCod", "VNom", seller, 30, "Ventas");
    c.Vendedor = seller + " " + name.substr(0, std::min<std::size_t>(26, name.size()));
  }
  const std::string user = Text(f, "FUSER");
  std::string user_name;
  try {
    user_name = business::DaUser(v.run, xbase::AllTrim(user));
  } catch (const std::exception& error) {
    v.run.Log("No se puede leer el usuario " + user + ": " + error.what());
  }
  c.Usuario = user + " " + user_name.substr(0, std::min<std::size_t>(26, user_name.size()));
}

void ReadLegends(VoucherAssembly& v) {
  FeCompro& c = v.doc.oCompro;
  const std::string payment = c.Pago;
  const auto legends = VoucherTable(v.run, "LEYEFAC", "", "LeyeFac");
  const bool found = legends && SeekKey(*legends, v.key);
  // A found row whose LLEY1 starts with "PARTI" leaves the legends and ConVen untouched, but still
  // supplies NumOC.
  if (found && !Text(*legends, "LLEY1").starts_with("PARTI")) {
    c.Ley1 = Text(*legends, "LLEY1");
    c.Ley2 = Text(*legends, "LLEY2");
    c.Ley3 = Text(*legends, "LLEY3");
    const std::string condition = Trimmed(*legends, "LCONVEN");
    if (!condition.empty()) {
      c.ConVen = Text(*legends, "LCONVEN") + " ";
    } else {
      // With no stored condition, ConVen comes from the payment: "C" gives current account,
      // anything else gives cash.
      c.ConVen = std::string(payment.starts_with("C") ? "Cuenta Corriente " : "Contado ") + " ";
    }
    // Payment "P…" appends "(CP)" after the condition.
    if (payment.starts_with("P")) c.ConVen += "(CP)";
  } else if (!found) {
    c.ConVen = payment.starts_with("C") ? "Cuenta Corriente" : "Contado";
  }
  if (found) c.NumOC = Trimmed(*legends, "LOCOM");
}

ProducedDocument PdfXCompro(RunContext& run, const std::string& key, RunFolder& folder) {
  const auto facturas = VoucherTable(run, "FACTURAS", "Ventas\\Facturas", "FacCod");
  // The seek may match on a prefix, so the stored FCOD must equal the whole key.
  if (!facturas || !SeekKey(*facturas, key) || Text(*facturas, "FCOD") != key) {
    throw std::runtime_error("comprobante " + key + " no encontrado");
  }
  const auto [delivery_address, delivery_locality] = DeliveryAddress(run, *facturas);
  pdf::PdfEnvironment env{&run.fs(), &run.clock(), run.WorkingFile("fonts.dat"),
                          [&run](std::string_view message) { run.Log(message); }};
  TFEPdf doc(
      env, [&run](std::string_view name) { return run.Resolve(name); },
      [&run](std::string_view message) { run.Log(message); });
  const auto design = run.TableVariable("FEDESIGN");
  VoucherAssembly v{run, *facturas, design.get(), key, doc};
  ReadAuthorisation(v);
  // The CAE expiry shown is the voucher date plus 10 days.
  doc.cVtoCAE = DateField(*facturas, "FFECHA").AddDays(10);
  ReadCustomer(v, delivery_address, delivery_locality);
  const auto customers = run.TableVariable("CLIENTES");
  // Provincial rates come from the CLIENTES record current after ReadCustomer. Without that table
  // every rate takes the ProvincialRates default.
  const business::ProvincialRates rates =
      customers ? business::GetDgr(run, Text(*customers, "CDGR"), Text(*customers, "CREVENTA"),
                                   Number(*customers, "CALIDGR"))
                : business::ProvincialRates{};
  InitParams(v);
  InitEnca(v);
  ReadVoucher(v);
  ReadLegends(v);
  if (doc.oCompro.Pago.starts_with("E")) ReadCashPayment(v);
  if (doc.oCompro.Pago.starts_with("C")) ReadInstalments(v);
  // Needs Compro and Tipo from ReadVoucher, for the credit-note sign and for letter E.
  ReadTotals(v, rates.ingbru);
  ReadItems(v);
  doc.addresses = ReadAddresses(run);
  doc.branch = run.suc;
  doc.point_of_sale = run.pv;
  LoadCustomLines(v);

  doc.cNombre = doc.NominalName();
  FeOutput output;
  output.pdf_path = folder.NewFile(doc.cNombre);
  // A QR image file is reserved only for authorised vouchers (non-empty CAE). It is discarded once
  // the PDF is generated.
  if (!doc.cCAE.empty())
    output.qr_path = folder.NewFile(xbase::ReplaceAll(doc.cNombre, ".pdf", ".jpg"));
  doc.Generate(output);
  if (!output.qr_path.empty()) folder.Discard(output.qr_path);
  return {doc.cNombre, output.pdf_path};
}

std::string NumRemRcFe(RunContext& run, const std::string& key) {
  const auto links = VoucherTable(run, "HISFACRE", "Ventas\\HisFacRe", "Hisfacff");
  const auto notes = VoucherTable(run, "REMITOS", "Ventas\\Remitos", "RemCod");
  const auto history = VoucherTable(run, "HISREMI", "Ventas\\HisRemi", "Hiscod");
  // Each link row with RFAC equal to the key names one delivery note. The note is sought in
  // REMITOS, then in HISREMI, and skipped when found in neither.
  if (!links || !SeekKey(*links, key)) return {};
  std::string list;
  for (; !links->Eof() && Text(*links, "RFAC") == key; links->Skip()) {
    const std::string note = Text(*links, "RREM");
    sql::Dataset* found = nullptr;
    if (notes && SeekKey(*notes, note)) {
      found = notes.get();
    } else if (history && SeekKey(*history, note)) {
      found = history.get();
    }
    if (found == nullptr) continue;
    const std::string number = Text(*found, "RNUM");
    // Only the last eight characters are parsed, and leading zeros vanish in the conversion:
    // "0001-00012345" gives "12345".
    const std::string last8 = number.size() > 8 ? number.substr(number.size() - 8) : number;
    list += std::to_string(static_cast<long>(xbase::ParseDecimal(last8))) + ",";
  }
  return WithoutTrailingComma(list);
}

}  // namespace morvento::documents::invoice
