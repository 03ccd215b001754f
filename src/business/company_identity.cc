/*
 * Builds the company identity for documents. It opens the system configuration table through
 * HelperTable and saves the area's position with KeepPosition. ChooseRecord then picks one record,
 * and the identity copies its text fields. LocateRecord compares branch and point of sale with
 * trailing blanks trimmed on both sides, and NameIsBlank tests the fully trimmed company name.
 * Because keep is declared after table, the record pointer is restored before the helper closes a
 * table it opened.
 */
#include "business/company_identity.h"

#include "business/helper_table.h"
#include "xbase/core/text.h"

namespace morvento::business {

namespace {

constexpr std::string_view kSystemTable = "Principa\\System.Cfg";
// The branch's record for every point of sale without one of its own.
constexpr std::string_view kBranchPointOfSale = "0000";

std::string TextField(xbase::WorkArea& area, std::string_view name) {
  if (!area.FieldPos(name)) return {};
  const xbase::Value value = area.FieldGet(name);
  return value.is_character() ? value.text() : std::string();
}

bool LocateRecord(xbase::WorkArea& area, std::string_view branch, std::string_view pos) {
  return area.Locate([&] {
    return xbase::RTrim(TextField(area, "SSUC")) == xbase::RTrim(branch) &&
           xbase::RTrim(TextField(area, "SPV")) == xbase::RTrim(pos);
  });
}

bool NameIsBlank(xbase::WorkArea& area) { return xbase::AllTrim(TextField(area, "SRASO")).empty(); }

void ChooseRecord(tables::RunContext& run, xbase::WorkArea& area) {
  if (!LocateRecord(area, run.suc, run.pv)) {
    // Example: for branch 01 and point of sale 0003 with no record of its own, the 01/0000 record
    // is tried, then the first record.
    if (!LocateRecord(area, run.suc, kBranchPointOfSale)) area.GoTop();
  } else if (NameIsBlank(area)) {
    if (!LocateRecord(area, run.suc, kBranchPointOfSale)) area.GoTop();
  }
  // Last guard: when the fallback record's name is also blank, the first record is used even if
  // its own name is blank.
  if (NameIsBlank(area)) area.GoTop();
}

}  // namespace

CompanyIdentity GetRasoSys(tables::RunContext& run) {
  CompanyIdentity identity;
  HelperTable table(run, kSystemTable);
  xbase::WorkArea* area = table.area();
  if (area == nullptr) return identity;
  KeepPosition keep(*area);
  area->GoTop();
  // An empty table gives the default identity: empty texts and 30 blanks in sysprovi.
  if (area->Eof()) return identity;
  ChooseRecord(run, *area);
  identity.nombre = TextField(*area, "SEMPRE");
  identity.empresa = TextField(*area, "SRASO");
  identity.direc = TextField(*area, "SDIR");
  identity.cuit = TextField(*area, "SCUIT");
  identity.localidad = TextField(*area, "SLOC");
  identity.telefo = TextField(*area, "STEL");
  identity.cp = TextField(*area, "SCP");
  // codpos is a copy of cp; both come from `SCP`.
  identity.codpos = identity.cp;
  identity.dni = TextField(*area, "SDNI");
  identity.nommail = TextField(*area, "SMAIL");
  identity.ingre = TextField(*area, "SINGBRU");
  // Only when the field exists; otherwise sysprovi keeps its 30 blanks, while the other fields
  // fall back to empty strings.
  if (area->FieldPos("SPROVINCI")) identity.sysprovi = TextField(*area, "SPROVINCI");
  return identity;
}

}  // namespace morvento::business
