/*
 * Checks a typed password against the stored system password. StoredDigits reads `PNUDENE` of the
 * first `Principa\Parametr` record, SystemPassword decodes it through ArmaClave and rejects
 * unusable results, PasswordMatches compares it with the typed text, and ValidPassHpv sets the
 * fixed OK or ERROR answer.
 */
#include "request/password_check.h"

#include "tables/name_file.h"
#include "tables/stored_passwords.h"
#include "xbase/core/text.h"

namespace morvento::request {

namespace {

constexpr std::size_t kStoredDigits = 18;
constexpr unsigned char kFirstPrintable = 32;
constexpr std::string_view kAnswerOk = "{\"result\" : \"OK\"}\r\n";
constexpr std::string_view kAnswerError = "{\"result\" : \"ERROR\"}\r\n";

std::string StoredDigits(tables::RunContext& run) {
  tables::TableHandle parametr = tables::NameFile(run, "Principa\\Parametr");
  std::string digits;
  if (parametr.dataset != nullptr && parametr.dataset->IsOpen()) {
    parametr.dataset->GoTop();
    // An empty or unopened table leaves the digits empty, which SystemPassword rejects as too
    // short.
    if (!parametr.dataset->Eof()) digits = parametr.dataset->Field("PNUDENE").text();
    parametr.dataset->Close();
  }
  return digits;
}

}  // namespace

std::optional<std::string> SystemPassword(std::string_view stored_digits) {
  // Only the first 18 characters are checked for digits; any further characters still reach
  // ArmaClave along with them.
  if (stored_digits.size() < kStoredDigits) return std::nullopt;
  for (std::size_t i = 0; i < kStoredDigits; ++i) {
    if (stored_digits[i] < '0' || stored_digits[i] > '9') return std::nullopt;
  }
  const std::string decoded = tables::ArmaClave(stored_digits);
  for (char c : decoded) {
    // A control character anywhere in the decoded text rejects it, even one that the trim below
    // would remove.
    if (static_cast<unsigned char>(c) < kFirstPrintable) return std::nullopt;
  }
  std::string password = xbase::AllTrim(decoded);
  if (password.empty()) return std::nullopt;
  return password;
}

bool PasswordMatches(std::string_view stored_digits, std::string_view typed) {
  const std::optional<std::string> password = SystemPassword(stored_digits);
  return password && *password == xbase::Upper(xbase::AllTrim(typed));
}

void ValidPassHpv(RequestState& state) {
  const std::string stored = StoredDigits(state.run);
  const xbase::Value& typed = state.request->Get("value");
  // A `value` that is not text answers ERROR without any comparison.
  const bool ok = typed.is_character() && PasswordMatches(stored, typed.text());
  state.answer = ok ? kAnswerOk : kAnswerError;
}

}  // namespace morvento::request
