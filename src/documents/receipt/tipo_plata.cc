/*
 * Turns a value's type letter into its receipt description, looking up currencies, banks and line
 * concepts in the open work areas or in a helper table. TipoPlata keeps the work-area selection
 * and dispatches on the letter's first character. Transfers and 'Z' lines take their text from
 * LineConcept, which finds the line number in the details or in the run's `REN`; when the details
 * carry a number, it is written to `REN` first.
 */
#include "documents/receipt/tipo_plata.h"

#include "business/helper_table.h"
#include "business/retention_concepts.h"
#include "xbase/area/keep_selection.h"
#include "xbase/core/text.h"
#include "xbase/core/value.h"

namespace morvento::documents::receipt {

namespace {

constexpr std::size_t kWidth = 23;
constexpr std::size_t kReturnCurrencyWidth = 18;  // "DEV. " + 18 characters
// Replacing from index 10 for 13 characters covers positions 11 to 23 of the 23-character
// description.
constexpr std::size_t kConceptInTransfer = 13;    // characters 11 to 23 of a transfer
constexpr std::size_t kTransferConceptAt = 10;

// Seeks `key` in an open table by `tag` (its current order when empty); false when the table
// has no order to seek in or the key is not there.
bool SeekIn(xbase::WorkArea& area, std::string_view tag, const std::string& key) {
  // A given tag stays the area's order afterwards. OrdNumber 0 means there is no order to seek in.
  if (!tag.empty()) area.OrdSetFocus(tag);
  if (area.OrdNumber() == 0) return false;
  return area.Seek(xbase::Value(key), false);
}

std::optional<std::string> TextOfOpen(tables::RunContext& run, std::string_view alias,
                                      std::string_view tag, std::string_view key,
                                      std::string_view field) {
  // Nothing when the alias is not open or the key is not found.
  xbase::WorkArea* area = run.areas().Find(alias);
  if (area == nullptr || !SeekIn(*area, tag, std::string(key))) return std::nullopt;
  return area->FieldGet(field).text();
}

// An explicit line wins and is stored in `REN` for later calls. Otherwise a numeric `REN` is used,
// with any fraction dropped by the cast.
std::optional<int> LineNumber(tables::RunContext& run, const ValueKindDetails& details) {
  if (details.line) {
    run.SetValue("REN", xbase::Value(*details.line));
    return details.line;
  }
  xbase::Value line;
  if (run.ReadValue("REN", line) && line.is_numeric()) return static_cast<int>(line.number());
  return std::nullopt;
}

// The concept text of the receipt line (`DCOM`), empty when there is none.
std::string LineConcept(tables::RunContext& run, const ValueKindDetails& details) {
  const std::optional<int> line = LineNumber(run, details);
  if (!line) return {};
  // Without a receipt code, DeOtroTe is scanned for the record whose DREN equals the line.
  if (details.receipt_code.empty()) {
    xbase::WorkArea* work = run.areas().Find("DeOtroTe");
    if (work == nullptr) return {};
    const int wanted = *line;
    const bool found = work->Locate([&] { return work->FieldGet("DREN").number() == wanted; });
    return found ? work->FieldGet("DCOM").text() : std::string();
  }
  business::HelperTable concepts(run, "Caja\\DetaOtro", "DetaOtro");
  if (concepts.area() == nullptr) return {};
  const std::string key =
      std::string(details.receipt_code) + xbase::PadLeft(std::to_string(*line), 3);
  if (!SeekIn(*concepts.area(), "Detaotr1", key)) return {};
  return concepts.area()->FieldGet("DCOM").text();
}

std::string First(std::string_view text, std::size_t count) {
  return std::string(text.substr(0, std::min(count, text.size())));
}

std::string Transfer(tables::RunContext& run, const ValueKindDetails& details) {
  std::string description = "Transf. Bancaria       ";
  if (!xbase::AllTrim(details.bank).empty()) {
    if (auto bank = TextOfOpen(run, "BANCOS", "BanCod", details.bank, "BDES")) {
      description = xbase::PadRight(*bank, kWidth);
    }
  }
  const std::string concept_text = LineConcept(run, details);
  // A blank concept leaves the bank or default text untouched.
  if (!xbase::RTrim(concept_text).empty()) {
    description.replace(kTransferConceptAt, kConceptInTransfer,
                        xbase::PadRight(concept_text, kConceptInTransfer));
  }
  return description;
}

std::string Described(tables::RunContext& run, char letter, const ValueKindDetails& details) {
  switch (letter) {
    case 'P':
      return "Efectivo Pesos   ( $ ) ";
    case 'D': {
      const auto name = TextOfOpen(run, "MONEDAS", {}, details.currency, "MDES");
      return name ? xbase::PadRight(*name, kWidth) : "Efectivo Dolares (U$S) ";
    }
    case 'C':
      return "Cheque        ";
    case 'I':
      return "Retencion de IVA       ";
    case 'B':
      return "Retencion IIBB         ";
    case 'G':
      return "Retencion de Ganan.    ";
    case 'O':
      // The default, eight blanks, means no retention concept was given.
      return details.retention == "        " ? "Otras Retenciones      "
                                             : business::DaNomRotuCom(run, details.retention);
    case 'S':
      return "Retencion SUSS         ";
    case 'Z': {
      const std::string concept_text = LineConcept(run, details);
      return xbase::RTrim(concept_text).empty() ? "Otros Conceptos        "
                                                : First(concept_text, details.length);
    }
    case 'T':
      return "Tarjeta de Credito     ";
    case 'V':
      return "DEVOLUCION EFECTIVO    ";
    case 'L': {
      const auto name = TextOfOpen(run, "MONEDAS", {}, details.currency, "MDES");
      // When the currency is not found, only "DEV. " is returned.
      return "DEV. " + (name ? xbase::PadRight(*name, kReturnCurrencyWidth) : std::string());
    }
    case 'A':
      return Transfer(run, details);
    default:
      return std::string(kWidth, ' ');
  }
}

}  // namespace

std::string TipoPlata(tables::RunContext& run, std::string_view letter,
                      const ValueKindDetails& details) {
  // An empty letter becomes ' ', which falls to the 23 blanks.
  const xbase::KeepSelection keep(run.areas());
  return Described(run, letter.empty() ? ' ' : letter[0], details);
}

}  // namespace morvento::documents::receipt
