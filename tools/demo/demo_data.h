// The content of the demo installation: a wholesale grocery distributor with two branches,
// a few hundred customers and articles, and two years and three months of sales, collections,
// orders and cash movements. Everything follows from one fixed seed, so every run gives the
// same bytes.
#ifndef MORVENTO_TOOLS_DEMO_DEMO_DATA_H_
#define MORVENTO_TOOLS_DEMO_DEMO_DATA_H_

#include <string>

#include "demo_rows.h"
#include "xbase/core/date.h"

namespace morvento::demo {

// The day the demo history ends on (documents never lie after it), and where it starts.
inline const xbase::Date kDemoLastDay = xbase::Date::FromCivil(2026, 3, 31);
inline const xbase::Date kDemoFirstDay = xbase::Date::FromCivil(2024, 1, 2);

inline constexpr int kDemoCustomers = 400;
inline constexpr int kDemoArticlesPerGroup = 60;

// The rows of every table; `data_folder` (absolute) becomes MAINPATH of CLAVE.CFG.
DemoRows GenerateDemoRows(const std::string& data_folder);

// Master data and documents, filled by GenerateDemoRows (separate for their size).
class DemoRandom;
struct DemoMasters;
void AddMasterRows(DemoRandom& random, DemoRows& rows, DemoMasters& masters);
void AddDocumentRows(DemoRandom& random, const DemoMasters& masters, DemoRows& rows);

}  // namespace morvento::demo

#endif  // MORVENTO_TOOLS_DEMO_DEMO_DATA_H_
