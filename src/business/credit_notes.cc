/*
 * Lists the invoice numbers that one credit note credits. The credit table is sought by note code
 * in its "Crpornc" tag. For each following record with that note code, the invoice is sought by
 * its `CFac` code and the tail of its number is appended with a comma. Both areas get their order
 * and record back through KeepPosition when the call returns.
 */
#include "business/credit_notes.h"

#include "business/helper_table.h"
#include "xbase/core/text.h"

namespace morvento::business {

namespace {

constexpr std::string_view kCreditTable = "Ventas\\CrediFac";
constexpr std::string_view kCreditTag = "Crpornc";
constexpr std::string_view kInvoiceTable = "Ventas\\Facturas";
constexpr std::string_view kInvoiceTag = "FacCod";
// The printed number is the last 8 characters of `FNum` (point of sale + 8 digits).
constexpr std::size_t kNumberDigits = 8;

std::string TextField(xbase::WorkArea& area, std::string_view name) {
  if (!area.FieldPos(name)) return {};
  const xbase::Value value = area.FieldGet(name);
  return value.is_character() ? value.text() : std::string();
}

std::string LastCharacters(const std::string& text, std::size_t count) {
  // Texts of eight characters or fewer are kept whole.
  return text.size() <= count ? text : text.substr(text.size() - count);
}

}  // namespace

std::string NumNcRc(tables::RunContext& run, std::string_view credit_note) {
  HelperTable credits(run, kCreditTable);
  HelperTable invoices(run, kInvoiceTable);
  xbase::WorkArea* credit = credits.area();
  xbase::WorkArea* invoice = invoices.area();
  const std::string wanted = xbase::RTrim(credit_note);
  // A blank note code or either table unavailable gives an empty string.
  if (credit == nullptr || invoice == nullptr || wanted.empty()) return {};
  KeepPosition keep_credit(*credit);
  KeepPosition keep_invoice(*invoice);
  // The caller seeks invoices in the order it keeps; one opened here is put in code order.
  if (invoices.opened_here()) invoice->OrdSetFocus(kInvoiceTag);
  // Nothing can be sought without the credit tag or while the invoice area is in natural order, so
  // both cases give an empty string.
  if (!credit->OrdSetFocus(kCreditTag) || invoice->OrdNumber() == 0) return {};
  std::string numbers;
  credit->Seek(xbase::Value(wanted));
  // The loop stops at the first record of another note or at end of file.
  while (!credit->Eof() && xbase::RTrim(TextField(*credit, "CNC")) == wanted) {
    // An invoice code missing from the invoice table is skipped without a trace in the result.
    if (invoice->Seek(xbase::Value(TextField(*credit, "CFAC")))) {
      // Example: `FNum` "000300001234" adds "00001234,".
      numbers += LastCharacters(TextField(*invoice, "FNUM"), kNumberDigits) + ",";
    }
    credit->Skip(1);
  }
  return numbers;
}

}  // namespace morvento::business
