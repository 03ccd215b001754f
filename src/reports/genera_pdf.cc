#include "reports/genera_pdf.h"

#include <exception>
#include <stdexcept>
#include <utility>

#include "business/tax_rates.h"
#include "documents/invoice/invoice_assembly.h"
#include "documents/receipt/receipt_assembly.h"
#include "json/json_text.h"
#include "platform/whole_file.h"
#include "reports/document_tables.h"
#include "sql/base64.h"
#include "tables/table_opener.h"
#include "xbase/core/text.h"
#include "xbase/core/value.h"

namespace morvento::reports {

namespace {

using tables::RunContext;

// The code the "hashFac" test request selects: one fixed voucher of the installation.
constexpr std::string_view kTestRequest = "hashFac";
constexpr std::string_view kTestVoucherCode = "97   !tF";
// Width of the voucher code FCOD of Ventas\Facturas: branch (2) and a 6-character sequence.
constexpr std::size_t kVoucherCodeWidth = 8;
// Width of the point of sale at the start of the voucher number FNUM.
constexpr std::size_t kPointOfSaleWidth = 4;
constexpr std::size_t kBranchWidth = 2;

constexpr std::string_view kErrorBadCode = "Error Codigo Incorrecto";
constexpr std::string_view kErrorNotFound = "Factura no encontrada";
constexpr std::string_view kErrorNoDocument = "Comprobante sin documento PDF";
constexpr std::string_view kErrorFailed = "Error al generar el PDF";

struct DocumentKind {
  std::string_view kind;  // compared as the beginning of FCOMPRO
  DocumentStep step;
};

// The kinds of voucher that have a document, and the step that makes it.
constexpr DocumentKind kDocumentKinds[] = {
    {"FA", &documents::invoice::PdfXCompro},      {"NC", &documents::invoice::PdfXCompro},
    {"ND", &documents::invoice::PdfXCompro},      {"L", &documents::invoice::PdfXCompro},
    {"RE", &documents::receipt::GeneraPdfRecPel},
};

std::string ErrorAnswer(std::string_view message) {
  return "{\"Error\": \"" + json::JsonFormat(message) + "\"}\r\n";
}

std::string DocumentAnswer(std::string_view nominal_name, std::string_view bytes) {
  return "{\"Documento\": \"" + json::JsonFormat(nominal_name) + "\", \"hashPdf\": \"" +
         sql::HbBase64(bytes) + "\"}\r\n";
}

// SUC and PV of the voucher for as long as its document is made; the run's own afterwards,
// also when the document fails.
class BranchScope {
 public:
  BranchScope(RunContext& run, std::string suc, std::string pv)
      : run_(run),
        saved_suc_(std::exchange(run.suc, std::move(suc))),
        saved_pv_(std::exchange(run.pv, std::move(pv))) {}
  ~BranchScope() {
    run_.suc = std::move(saved_suc_);
    run_.pv = std::move(saved_pv_);
  }
  BranchScope(const BranchScope&) = delete;
  BranchScope& operator=(const BranchScope&) = delete;

 private:
  RunContext& run_;
  std::string saved_suc_;
  std::string saved_pv_;
};

// A complete PDF file starts with its header and ends with its end-of-file marker.
bool LooksComplete(std::string_view pdf) {
  const std::size_t eof = pdf.rfind("%%EOF");
  return pdf.starts_with("%PDF-") && eof != std::string_view::npos && pdf.size() - eof <= 8;
}

// CONIVA: the company's VAT condition (Principa\Parametr), or the voucher branch's own.
void SetVatCondition(RunContext& run) {
  std::string coniva;
  const auto parameters = run.TableVariable("PARAMETR");
  if (parameters && !parameters->Eof() && parameters->ValidField("PIVA")) {
    coniva = parameters->Field("PIVA").text();
  }
  business::CheckIvaXSuc(run, coniva);
  run.SetValue("CONIVA", xbase::Value(coniva));
}

std::string ProduceAnswer(RunContext& run, const std::string& key) {
  const auto facturas = run.TableVariable("FACTURAS");
  if (!facturas) throw std::runtime_error("Ventas\\Facturas no esta abierta");
  facturas->OrdSetFocus("FacCod");
  if (!facturas->Seek(xbase::Value(key)) || facturas->Field("FCOD").text() != key) {
    return ErrorAnswer(kErrorNotFound);
  }
  const std::string kind = facturas->Field("FCOMPRO").text();
  const DocumentStep step = DocumentStepFor(kind);
  if (step == nullptr) {
    run.Log("Comprobante " + key + " de tipo " + kind + " sin documento PDF.");
    return ErrorAnswer(kErrorNoDocument);
  }
  const std::string number = facturas->Field("FNUM").text();
  BranchScope branch(run, key.substr(0, kBranchWidth), number.substr(0, kPointOfSaleWidth));
  SetVatCondition(run);
  documents::RunFolder folder(run.fs(), run.WorkingFile("GTemp"));
  const documents::ProducedDocument document = step(run, key, folder);
  const std::optional<std::string> bytes = platform::ReadWholeFile(run.fs(), document.path);
  if (!bytes || !LooksComplete(*bytes)) {
    throw std::runtime_error("el archivo " + document.nominal_name + " no quedo completo");
  }
  return DocumentAnswer(document.nominal_name, *bytes);
}

}  // namespace

DocumentStep DocumentStepFor(std::string_view kind) {
  for (const DocumentKind& entry : kDocumentKinds) {
    if (xbase::TextMatches(kind, entry.kind)) return entry.step;
  }
  return nullptr;
}

std::string VoucherCodeOf(std::string_view codigo) {
  if (codigo.starts_with(kTestRequest)) return std::string(kTestVoucherCode);
  return sql::HbBase64Decode(codigo);
}

std::string GeneraPdf(RunContext& run, std::string_view codigo) {
  const std::string code = VoucherCodeOf(codigo);
  if (xbase::AllTrim(code).empty()) return ErrorAnswer(kErrorBadCode);
  if (code.size() > kVoucherCodeWidth) return ErrorAnswer(kErrorNotFound);
  const std::string key = xbase::PadRight(xbase::RTrim(code), kVoucherCodeWidth);
  std::string answer;
  try {
    OpenDocumentTables(run, key.substr(0, kBranchWidth));
    answer = ProduceAnswer(run, key);
  } catch (const std::exception& error) {
    run.Log("Error al generar PDF de " + key + ": " + error.what());
    answer = ErrorAnswer(kErrorFailed);
  } catch (...) {
    run.Log("Error al generar PDF de " + key + ".");
    answer = ErrorAnswer(kErrorFailed);
  }
  tables::Cerrar(run);
  return answer;
}

}  // namespace morvento::reports
