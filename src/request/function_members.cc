#include "request/function_members.h"

#include "json/json_text.h"
#include "xbase/core/runtime_error.h"

namespace morvento::request {

namespace {

[[noreturn]] void ArgumentError(std::string_view name) {
  throw xbase::RuntimeError("Argument error", "BASE", std::string(name), 1001);
}

// A member whose absence, null or empty text means "use the default".
std::string TextOrDefault(const RequestState& state, std::string_view name,
                          std::string_view fallback) {
  const xbase::Structure::Member* member = state.request->Find(name);
  if (member == nullptr || !member->value.is_character() || member->value.text().empty()) {
    return std::string(fallback);
  }
  return member->value.text();
}

// A text replaces the run's value; null keeps it; anything else is no branch, point of sale
// or user code.
void ReplaceUnlessNull(const RequestState& state, std::string_view name, std::string& target) {
  const xbase::Value& value = RequiredMember(state, name);
  if (value.is_nil()) return;
  if (!value.is_character()) ArgumentError(name);
  target = value.text();
}

}  // namespace

const xbase::Value& RequiredMember(const RequestState& state, std::string_view name) {
  return state.request->Get(name);
}

std::string RequiredText(const RequestState& state, std::string_view name) {
  const xbase::Value& value = RequiredMember(state, name);
  if (!value.is_character()) ArgumentError(name);
  return value.text();
}

xbase::Date RequiredDate(const RequestState& state, std::string_view name) {
  return json::JsonToDate(RequiredText(state, name));
}

void SetRunBranchPointAndUser(RequestState& state) {
  // Read all three before changing any, so a bad member leaves the run as it was.
  std::string suc = state.run.suc, pv = state.run.pv, user = state.run.user;
  ReplaceUnlessNull(state, "suc", suc);
  ReplaceUnlessNull(state, "pv", pv);
  ReplaceUnlessNull(state, "user", user);
  state.run.suc = suc;
  state.run.pv = pv;
  state.run.user = user;
}

std::string BranchOrDefault(const RequestState& state) {
  return TextOrDefault(state, "suc", kDefaultBranch);
}

std::string PointOfSaleOrDefault(const RequestState& state) {
  return TextOrDefault(state, "pv", kDefaultPointOfSale);
}

xbase::Value CompanyOrDefault(const RequestState& state) {
  const xbase::Structure::Member* member = state.request->Find("numemp");
  return member == nullptr ? xbase::Value(std::string(kDefaultCompany)) : member->value;
}

}  // namespace morvento::request
