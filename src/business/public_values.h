// The run-wide values of the business functions (`INITPUBLIC`) and the branch and
// point-of-sale visibility rules that decide which documents a request may see.
//
// The values live in the run (`RunContext::Extension<PublicValues>()`), typed; `HIDEPV` is also
// published as a named value, because fixed filter texts such as "(PPV#HIDEPV .OR. PV=HIDEPV)"
// read it by name. The acting branch `SUC` and point of sale `PV` are the run's own.
//
// Visibility, in words: documents of the hidden point of sale (5120) are seen only from it; the
// central point of sale 0000 and a branch-filtered request (`FILSUC`) see every other point of
// sale; any other point of sale sees only its own documents. An acting branch "00" sees every
// branch, a group branch "G.." the branches of the company (`PUBLICARRAYSUC`), any other only
// its own.
#ifndef MORVENTO_BUSINESS_PUBLIC_VALUES_H_
#define MORVENTO_BUSINESS_PUBLIC_VALUES_H_

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tables/run_context.h"

namespace morvento::business {

// The point of sale whose documents only it may see.
inline constexpr std::string_view kHiddenPointOfSale = "5120";
// A company code that stands for every company: "01" and six bytes 254.
inline const std::string kAllCompanies = std::string("01") + std::string(6, '\xFE');

struct PublicValues {
  std::string publiccodemp = std::string(8, ' ');        // PUBLICCODEMP: company of the request
  std::vector<std::string> publicarraysucge;             // PUBLICARRAYSUCGE: never filled here
  bool nofilempsuc = false;                              // NOFILEMPSUC: stays false
  std::vector<std::string> publicarraysuc;               // PUBLICARRAYSUC: FILLSUCEMP's branches
  std::string hidepv = std::string(kHiddenPointOfSale);  // HIDEPV
  std::vector<std::string> ahidepv;                      // AHIDEPV: never filled here
  // AARRAYSUCEMPPUBLIC: (branch code, company code) pairs GETEMPFROMSUC has looked up.
  std::vector<std::pair<std::string, std::string>> aarraysucemppublic;
  bool filsuc = false;         // FILSUC: branch filter of the sales parameters (absent: false)
  std::string parte;           // PARTE: the work session the movements are filed under
  std::string publicidonline;  // PUBLICIDONLINE: the online store's id (Comunica\ParamOnL PID)
};

// The business values of the run (default values until InitPublic runs).
PublicValues& Public(tables::RunContext& run);

// INITPUBLIC: sets the values above to their initial ones (keeping FILSUC, PARTE and
// PUBLICIDONLINE, which callers own), publishes HIDEPV by name and calls FillSucEmp. The run's
// temporary tables (`TMPMATRIZ`) are the run's own list and are not touched.
void InitPublic(tables::RunContext& run);

// FILLSUCEMP: PUBLICARRAYSUC := the `SCod` of every `Principa\Sucursal` record whose `SEmp`
// begins with PUBLICCODEMP (every record when it is blank or kAllCompanies), in table order.
// A missing table leaves the list empty.
void FillSucEmp(tables::RunContext& run);

// GETEMPFROMSUC: the company code (8 characters) of a branch, through the cache; 8 blanks when
// the branch is unknown (not cached).
std::string GetEmpFromSuc(tables::RunContext& run, std::string_view branch);

// CHECKSUCEMP: whether a document of `branch` is visible to the acting branch (default `SUC`).
// `from_cash` never changes the result while NOFILEMPSUC is false.
bool CheckSucEmp(tables::RunContext& run, std::string_view branch, bool pv_filter = false,
                 std::optional<std::string_view> acting = std::nullopt, bool from_cash = false);

// VERSUCEMP: whether `branch` is one of PUBLICARRAYSUC (compared exactly).
bool VerSucEmp(tables::RunContext& run, std::string_view branch);

// CHECKHIDEPV: whether a document of point of sale `point_of_sale` (of `branch`) is visible
// from the run's `PV`.
bool CheckHidePv(tables::RunContext& run, std::string_view branch, std::string_view point_of_sale);

}  // namespace morvento::business

#endif  // MORVENTO_BUSINESS_PUBLIC_VALUES_H_
