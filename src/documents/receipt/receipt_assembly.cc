/*
 * Builds a receipt object from the open business tables and writes it out as a PDF.
 * GeneraPdfRecPel keeps the work-area selection, puts CLIENTES in order "CliCod" and calls
 * FillReceipt. FillReceipt seeks the receipt in FACTURAS, then fills the customer, branch design,
 * issuer, voucher, legends, values and imputations in that order. OrderScope gives each table back
 * its previous order when a scope ends, and SeekExact rejects records that only begin with the
 * key. FillVoucher must read FACTURAS before AddImputations moves its record pointer;
 * AddImputations seeks the receipt again at its end.
 */
#include "documents/receipt/receipt_assembly.h"

#include <cstdint>
#include <optional>
#include <utility>

#include "business/company_identity.h"
#include "business/user_names.h"
#include "documents/receipt/tipo_plata.h"
#include "tables/medavalore.h"
#include "tables/name_file.h"
#include "xbase/area/keep_selection.h"
#include "xbase/core/number_format.h"
#include "xbase/core/text.h"
#include "xbase/core/value.h"

namespace morvento::documents::receipt {

namespace {

using tables::RunContext;
using xbase::Value;

// The user's name is cut to this many characters after the user code in `Usuario`.
constexpr std::size_t kUserNameShown = 26;
// The applied document's text goes through PadRight with this width; a document that is not found
// leaves 17 blanks.
constexpr std::size_t kDocumentTextWidth = 17;  // "FA A 000100000123"
constexpr std::size_t kPlaceNameWidth = 50;

// Values as the records take them: a value of another type is converted.
std::string AsText(const Value& v) { return v.is_character() ? v.text() : std::string(); }
// A true logical counts as 1 and text is parsed as a decimal; dates and other types give 0.
double AsNumber(const Value& v) {
  if (v.is_numeric()) return v.number();
  if (v.is_logical()) return v.logical() ? 1 : 0;
  if (v.is_character()) return xbase::ParseDecimal(v.text());
  return 0;
}
// Text is true only for 1, T, S, .T. or TRUE after trimming and upper-casing, so " s " is true
// while "N" or "YES" is false.
bool AsLogical(const Value& v) {
  if (v.is_logical()) return v.logical();
  if (v.is_numeric()) return v.number() != 0;
  if (v.is_character()) {
    const std::string t = xbase::Upper(xbase::AllTrim(v.text()));
    return t == "1" || t == "T" || t == "S" || t == ".T." || t == "TRUE";
  }
  return false;
}
// Ten-character text with '-' at index 4 is taken as year-month-day and joined into the
// eight-digit form for Stod; other text goes to Ctod under the process date settings; anything
// else gives an empty date.
xbase::Date AsDate(const Value& v) {
  if (v.is_date()) return v.date();
  if (!v.is_character()) return {};
  const std::string t = xbase::AllTrim(v.text());
  if (t.size() == 10 && t[4] == '-')
    return xbase::Stod(t.substr(0, 4) + t.substr(5, 2) + t.substr(8, 2));
  return xbase::Ctod(t, xbase::DateSettings::Process());
}

// Throws ReceiptError naming the table when the run has no dataset under that name.
std::shared_ptr<sql::Dataset> Required(RunContext& run, std::string_view name) {
  auto dataset = run.TableVariable(name);
  if (!dataset) throw ReceiptError("La tabla " + std::string(name) + " no esta abierta");
  return dataset;
}

// Makes `tag` the dataset's order while it lives; the previous order afterwards.
class OrderScope {
 public:
  // The previous order is taken before the switch, so the destructor can put it back.
  OrderScope(sql::Dataset& dataset, std::string_view tag)
      : dataset_(dataset), previous_(dataset.OrdSetFocus()) {
    dataset_.OrdSetFocus(tag);
  }
  // Catches exceptions because a destructor must not throw, least of all while the stack unwinds
  // from a ReceiptError.
  ~OrderScope() {
    try {
      dataset_.OrdSetFocus(previous_);
    } catch (const std::exception&) {  // the table was closed under us: nothing to restore
    }
  }
  OrderScope(const OrderScope&) = delete;
  OrderScope& operator=(const OrderScope&) = delete;

 private:
  sql::Dataset& dataset_;
  std::string previous_;
};

// Seeks `key` and answers whether the record found carries exactly that key in `field` (a seek
// with a short key would stand on a record that merely begins with it).
bool SeekExact(sql::Dataset& dataset, const std::string& key, std::string_view field) {
  // A short key can leave the seek on a longer one; for example, seeking "RE1" may stop on "RE10".
  // Comparing the right-trimmed field with the right-trimmed key rejects that record.
  return dataset.Seek(Value(key)) &&
         xbase::RTrim(AsText(dataset.Field(field))) == xbase::RTrim(key);
}

// The province code comes from the locality's row and is then looked up in Provinci; the two names
// are trimmed and joined with ", ".
std::string PlaceName(RunContext& run, const std::string& locality) {
  const Value name =
      tables::MedaValorE(run, "Localida", "LocaCod", "LNom", locality,
                         Value(static_cast<std::int64_t>(kPlaceNameWidth)), "Principa");
  const Value province =
      tables::MedaValorE(run, "Localida", "LocaCod", "LPro", locality,
                         Value(static_cast<std::int64_t>(kPlaceNameWidth)), "Principa");
  const Value province_name =
      tables::MedaValorE(run, "Provinci", "PciaCod", "PNom", AsText(province),
                         Value(static_cast<std::int64_t>(kPlaceNameWidth)), "Principa");
  return xbase::AllTrim(AsText(name)) + ", " + xbase::AllTrim(AsText(province_name));
}

// Reads the record the customers table stands on. `Codigo` is kept untrimmed while the other text
// fields are trimmed.
ReceiptCustomer CustomerOf(RunContext& run, sql::Dataset& customers) {
  ReceiptCustomer c;
  c.Codigo = AsText(customers.Field("CCOD"));
  c.RaSo = xbase::AllTrim(AsText(customers.Field("CRASO")));
  c.Dom = xbase::AllTrim(AsText(customers.Field("CDIR")));
  c.CP = xbase::AllTrim(AsText(customers.Field("CCP")));
  c.Loc = PlaceName(run, AsText(customers.Field("CLOC")));
  c.IVA = xbase::AllTrim(AsText(customers.Field("CIVA")));
  c.Cuit = xbase::AllTrim(AsText(customers.Field("CCUIT")));
  c.Mail = xbase::AllTrim(AsText(customers.Field("CEMAIL")));
  return c;
}

// CONIVA: the issuer's VAT condition, as the caller has set it for the receipt's branch.
std::string IssuerVatCondition(RunContext& run) {
  // Empty when the run holds no CONIVA value.
  Value coniva;
  return run.ReadValue("CONIVA", coniva) ? AsText(coniva) : std::string();
}

// OBSERECI is optional: when it is not open or holds no row for the code, the legends stay as they
// were.
void AddLegends(RunContext& run, TRecEPdf& receipt, const std::string& code) {
  auto notes = run.TableVariable("OBSERECI");
  if (!notes) return;
  OrderScope order(*notes, "Obsereci");
  if (!SeekExact(*notes, code, "OCOD")) return;
  receipt.oCompro.Ley1 = AsText(notes->Field("OOB1"));
  receipt.oCompro.Ley2 = AsText(notes->Field("OOB2"));
  receipt.oCompro.Ley3 = AsText(notes->Field("OOB3"));
}

// The seek's result is not checked. The loop stops as soon as RCOD differs from the code, so a
// failed seek yields no lines.
void AddValues(RunContext& run, TRecEPdf& receipt, const std::string& code) {
  auto values = Required(run, "RECIBO");
  OrderScope order(*values, "Recicod");
  for (values->Seek(Value(code)); !values->Eof() && AsText(values->Field("RCOD")) == code;
       values->Skip()) {
    // `details` holds string_views, so `currency` and `bank` are named locals that outlive the
    // TipoPlata call.
    ValueKindDetails details;
    const std::string currency = AsText(values->Field("RMONE"));
    const std::string bank = AsText(values->Field("RBAN"));
    details.currency = currency;
    details.bank = bank;
    receipt.AddValor(TipoPlata(run, AsText(values->Field("RTIPO")), details),
                     AsDate(values->Field("RFECHA")), AsNumber(values->Field("RTOTAL")));
  }
}

// The applied documents, each with its kind, letter and number and its balance now (`FSALDO`).
// FACTURAS is put back on the receipt afterwards.
void AddImputations(RunContext& run, TRecEPdf& receipt, const std::string& code,
                    sql::Dataset& documents) {
  // Walks RECIDETA from the receipt code while RCODREC matches it, one imputation per row.
  auto applied = Required(run, "RECIDETA");
  OrderScope order(*applied, "Recdecod");
  for (applied->Seek(Value(code)); !applied->Eof() && AsText(applied->Field("RCODREC")) == code;
       applied->Skip()) {
    const std::string document = AsText(applied->Field("RCODFAC"));
    std::string text(kDocumentTextWidth, ' ');
    double balance = 0, total = 0;
    // When the applied document is not in FACTURAS, the line keeps blank text and a zero balance
    // and total.
    if (SeekExact(documents, document, "FCOD")) {
      text = xbase::PadRight(AsText(documents.Field("FCOMPRO")) + " " +
                                 AsText(documents.Field("FTIPO")) + " " +
                                 AsText(documents.Field("FNUM")),
                             kDocumentTextWidth);
      balance = AsNumber(documents.Field("FSALDO"));
      total = AsNumber(documents.Field("FTOTAL"));
    }
    receipt.AddImputa(AsDate(applied->Field("RFECHA")), text, AsNumber(applied->Field("RIMP")),
                      balance, total);
  }
  // The loop has moved FACTURAS onto the applied documents, so this puts it back on the receipt's
  // record.
  SeekExact(documents, code, "FCOD");
}

// Must run while FACTURAS stands on the receipt's own record.
void FillVoucher(RunContext& run, TRecEPdf& receipt, sql::Dataset& documents) {
  receipt.oCompro.Numero = AsText(documents.Field("FNUM"));
  receipt.oCompro.Fecha = AsDate(documents.Field("FFECHA"));
  receipt.oCompro.Total = AsNumber(documents.Field("FTOTAL"));
  receipt.cState = AsText(documents.Field("FSTATE"));
  const std::string user = AsText(documents.Field("FUSER"));
  const std::string name = business::DaUser(run, xbase::AllTrim(user));
  // A 40-character name keeps its first 26 characters; a shorter name is kept whole.
  receipt.oCompro.Usuario = user + " " + name.substr(0, std::min(name.size(), kUserNameShown));
}

}  // namespace

// The lambdas capture `run` by reference, so the environment must not outlive the run.
ReceiptEnvironment ReceiptEnvironmentOf(RunContext& run) {
  ReceiptEnvironment env;
  env.pdf.file_system = &run.fs();
  env.pdf.clock = &run.clock();
  env.pdf.fonts_file = run.WorkingFile("fonts.dat");
  env.pdf.log = [&run](std::string_view line) { run.Log(line); };
  env.dates = run.dates();
  env.resolve = [&run](std::string_view written) { return run.Resolve(written); };
  return env;
}

// When the table cannot be opened, the design keeps its defaults. Only the first row for branch
// `run.suc` is read.
ReceiptDesign ReceiptDesignOfBranch(RunContext& run) {
  ReceiptDesign design;
  tables::OpenOptions options;
  options.private_variable = true;
  const std::optional<tables::TableHandle> handle =
      tables::NameFileSql(run, "Ventas\\RecDesig", options);
  if (!handle || !handle->dataset) return design;
  sql::Dataset& rows = *handle->dataset;
  rows.ReQuery("*", "PSuc=?", "", {Value(run.suc)});
  if (!rows.Eof()) {
    design.LogoFile = AsText(rows.Field("PLOGOPATH"));
    // The flags are checked in a fixed order: PFANTA before PLOGOP, PLOGOG and PMEMBRE. When none
    // is set, LogoTipo stays kNoLogo.
    if (AsLogical(rows.Field("PFANTA")))
      design.LogoTipo = kTradeNameTexts;
    else if (AsLogical(rows.Field("PLOGOP")))
      design.LogoTipo = kSmallLogo;
    else if (AsLogical(rows.Field("PLOGOG")))
      design.LogoTipo = kLargeLogo;
    else if (AsLogical(rows.Field("PMEMBRE")))
      design.LogoTipo = kWideLogo;
    design.FantaTex1 = AsText(rows.Field("PFANTATEX1"));
    design.FantaTex2 = AsText(rows.Field("PFANTATEX2"));
    design.FondoFile = AsText(rows.Field("PFONDOPATH"));
    // PFONDOG wins over PFONDOP; when neither is set, there is no background.
    if (AsLogical(rows.Field("PFONDOG")))
      design.FondoTipo = kFullBackground;
    else if (AsLogical(rows.Field("PFONDOP")))
      design.FondoTipo = kTiledBackground;
    design.ItemFile = AsText(rows.Field("PITEMPATH"));
    design.Item = AsLogical(rows.Field("PITEM"));
    design.FootFile = AsText(rows.Field("PFOOTPATH"));
    design.Foot = AsLogical(rows.Field("PFOOT"));
    design.Ley1 = AsText(rows.Field("PLEY1"));
    design.Ley2 = AsText(rows.Field("PLEY2"));
    design.Copias = static_cast<int>(AsNumber(rows.Field("PCOPIAS")));
    design.Inicio = AsDate(rows.Field("PINICIO"));
  }
  // The table was opened just for this call and is closed and destroyed here, whether a row was
  // found or not.
  rows.Close();
  rows.Destroy();
  return design;
}

// Copies the company identity field by field; IVA is left unset here and filled by FillReceipt
// from CONIVA.
ReceiptIssuer ReceiptIssuerOfBranch(RunContext& run) {
  const business::CompanyIdentity company = business::GetRasoSys(run);
  ReceiptIssuer issuer;
  issuer.RaSo = company.empresa;
  issuer.Dom = company.direc;
  issuer.CP = company.cp;
  issuer.Loc = company.localidad;
  issuer.CUIT = company.cuit;
  issuer.IngBru = company.ingre;
  issuer.Tele = company.telefo;
  issuer.Mail = company.nommail;
  return issuer;
}

// The order of the steps matters: the customer and the voucher are read while FACTURAS stands on
// the receipt, before AddImputations moves it.
std::unique_ptr<TRecEPdf> FillReceipt(RunContext& run, const std::string& code) {
  auto documents = Required(run, "FACTURAS");
  // "FacCod" makes the FCOD seek valid, and FACTURAS gets its previous order back when FillReceipt
  // returns.
  OrderScope document_order(*documents, "FacCod");
  if (!SeekExact(*documents, code, "FCOD")) {
    throw ReceiptError("Recibo " + code + " no encontrado en Ventas\\Facturas");
  }
  auto receipt = std::make_unique<TRecEPdf>(ReceiptEnvironmentOf(run));
  receipt->CodRecE = code;
  auto customers = Required(run, "CLIENTES");
  // When the customer is not found, `oClie` keeps its defaults.
  if (SeekExact(*customers, AsText(documents->Field("FCLI")), "CCOD")) {
    receipt->oClie = CustomerOf(run, *customers);
  }
  receipt->oParams = ReceiptDesignOfBranch(run);
  receipt->oEnca = ReceiptIssuerOfBranch(run);
  receipt->oEnca.IVA = IssuerVatCondition(run);
  FillVoucher(run, *receipt, *documents);
  AddLegends(run, *receipt, code);
  AddValues(run, *receipt, code);
  AddImputations(run, *receipt, code, *documents);
  return receipt;
}

// KeepSelection restores the current work area on return, including when an exception is thrown.
ProducedDocument GeneraPdfRecPel(RunContext& run, const std::string& code, RunFolder& folder) {
  const xbase::KeepSelection keep(run.areas());
  auto customers = Required(run, "CLIENTES");
  std::unique_ptr<TRecEPdf> receipt;
  {
    // The block limits the "CliCod" order to the filling, so the old order is back before the file
    // is written.
    OrderScope customer_order(*customers, "CliCod");
    receipt = FillReceipt(run, code);
  }
  ProducedDocument document;
  // With Compro "RE" and Numero "000100000123", the name is "RE_000100000123.pdf" before
  // SafeFileName.
  document.nominal_name =
      SafeFileName(receipt->oCompro.Compro + "_" + receipt->oCompro.Numero + ".pdf");
  document.path = folder.NewFile(document.nominal_name);
  receipt->WriteTo(document.path);
  return document;
}

}  // namespace morvento::documents::receipt
