/*
 * Keeps the run-wide business values and applies the branch and point-of-sale visibility rules to
 * them. InitPublic resets the values, keeping the three that callers own, publishes HIDEPV by name
 * and refills PUBLICARRAYSUC through FillSucEmp. FillSucEmp picks branches by PUBLICCODEMP, so
 * that company code must be set before it runs. VerSucEmp and the group case of CheckSucEmp see
 * only the list from the last fill. GetEmpFromSuc caches the branches it finds in
 * AARRAYSUCEMPPUBLIC.
 */
#include "business/public_values.h"

#include "business/helper_table.h"
#include "xbase/core/text.h"
#include "xbase/core/value.h"

namespace morvento::business {

namespace {

constexpr std::string_view kBranchTable = "Principa\\Sucursal";
constexpr std::string_view kBranchTag = "SucuCod";
constexpr std::string_view kBranchCode = "SCOD";
constexpr std::string_view kBranchCompany = "SEMP";
constexpr std::size_t kCompanyWidth = 8;
// The acting branch of the head office sees every branch; a group branch ("G1") sees the
// branches of its company.
constexpr std::string_view kHeadOfficeBranch = "00";
constexpr std::string_view kGroupBranchMark = "G";
constexpr std::string_view kCentralPointOfSale = "0000";
constexpr std::size_t kPointOfSaleWidth = 4;

std::string TextField(xbase::WorkArea& area, std::string_view name) {
  const xbase::Value value = area.FieldGet(name);
  return value.is_character() ? value.text() : std::string();
}

// A blank company code or kAllCompanies selects every branch.
bool CollectsEveryBranch(const std::string& company) {
  return xbase::AllTrim(company).empty() || company == kAllCompanies;
}

}  // namespace

PublicValues& Public(tables::RunContext& run) { return run.Extension<PublicValues>(); }

void InitPublic(tables::RunContext& run) {
  PublicValues& values = Public(run);
  // Starting from a default-built value resets every other member, including both caches, in one
  // assignment.
  PublicValues fresh;
  fresh.filsuc = values.filsuc;
  fresh.parte = values.parte;
  fresh.publicidonline = values.publicidonline;
  values = std::move(fresh);
  // Published after the reset, so the named HIDEPV always holds the default point of sale.
  run.SetValue("HIDEPV", xbase::Value(values.hidepv));
  FillSucEmp(run);
}

void FillSucEmp(tables::RunContext& run) {
  PublicValues& values = Public(run);
  // Cleared before the table checks, so a missing table leaves an empty list rather than the
  // previous one.
  values.publicarraysuc.clear();
  HelperTable table(run, kBranchTable);
  xbase::WorkArea* area = table.area();
  if (area == nullptr || !area->FieldPos(kBranchCode) || !area->FieldPos(kBranchCompany)) return;
  KeepPosition keep(*area);
  const bool every = CollectsEveryBranch(values.publiccodemp);
  for (area->GoTop(); !area->Eof(); area->Skip(1)) {
    if (every || xbase::TextMatches(TextField(*area, kBranchCompany), values.publiccodemp)) {
      values.publicarraysuc.push_back(TextField(*area, kBranchCode));
    }
  }
}

std::string GetEmpFromSuc(tables::RunContext& run, std::string_view branch) {
  const std::string blank(kCompanyWidth, ' ');
  const std::string wanted = xbase::RTrim(branch);
  // A blank branch answers 8 blanks without touching the cache or the table.
  if (wanted.empty()) return blank;
  PublicValues& values = Public(run);
  // Cache keys are stored trimmed, so a code padded with blanks still finds its entry.
  for (const auto& [code, company] : values.aarraysucemppublic) {
    if (xbase::RTrim(code) == wanted) return company;
  }
  HelperTable table(run, kBranchTable);
  xbase::WorkArea* area = table.area();
  if (area == nullptr || !area->FieldPos(kBranchCompany)) return blank;
  KeepPosition keep(*area);
  // An unknown branch is not cached, so each call for it searches the table again.
  if (!FindByKey(*area, kBranchTag, kBranchCode, wanted)) return blank;
  const std::string company = xbase::PadRight(TextField(*area, kBranchCompany), kCompanyWidth);
  // Cached under the trimmed code, with the company already padded to 8 characters.
  values.aarraysucemppublic.emplace_back(wanted, company);
  return company;
}

bool CheckSucEmp(tables::RunContext& run, std::string_view branch, bool pv_filter,
                 std::optional<std::string_view> acting, bool /*from_cash*/) {
  const std::string_view acting_branch = acting ? *acting : std::string_view(run.suc);
  // A group branch such as "G1" is decided only by PUBLICARRAYSUC; pv_filter plays no part.
  if (acting_branch.starts_with(kGroupBranchMark)) return VerSucEmp(run, branch);
  // For example, acting branch "01" sees documents of branch "0105" through the prefix test but
  // not those of "02". Acting branch "00" sees every branch.
  return acting_branch.starts_with(kHeadOfficeBranch) || pv_filter ||
         branch.starts_with(acting_branch);
}

bool VerSucEmp(tables::RunContext& run, std::string_view branch) {
  const std::string wanted = xbase::RTrim(branch);
  if (wanted.empty()) return false;
  for (const std::string& code : Public(run).publicarraysuc) {
    if (xbase::RTrim(code) == wanted) return true;
  }
  return false;
}

bool CheckHidePv(tables::RunContext& run, std::string_view /*branch*/,
                 std::string_view point_of_sale) {
  const PublicValues& values = Public(run);
  const std::string_view pv = run.pv;
  // A run standing on the hidden point of sale sees every document.
  if (pv.starts_with(values.hidepv)) return true;
  // For example, a run on PV "0000" sees documents of "0003" but not those of "5120", which then
  // fail the own-point-of-sale test below as well.
  if ((pv.starts_with(kCentralPointOfSale) || values.filsuc) &&
      !point_of_sale.starts_with(values.hidepv)) {
    return true;
  }
  // Exactly the request's own point of sale: an empty or partial PV widens nothing.
  return pv.size() >= kPointOfSaleWidth && point_of_sale.size() >= kPointOfSaleWidth &&
         point_of_sale.substr(0, kPointOfSaleWidth) == pv.substr(0, kPointOfSaleWidth);
}

}  // namespace morvento::business
