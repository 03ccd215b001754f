// What the index verifier finds in a table's production index after a writer was stopped
// half-way, sorted into kinds, and whether a reindex would repair it: the state a crash left
// is judged on a copy, so that the table itself goes on damaged as it would between a crash
// and the next reindex.
#ifndef MORVENTO_TESTS_COMMON_INDEX_FINDINGS_H_
#define MORVENTO_TESTS_COMMON_INDEX_FINDINGS_H_

#include <string>
#include <vector>

#include "xbase/area/work_area.h"
#include "xbase/dbf/dbf_table.h"

namespace morvento::testing {

// Every finding of every tag of the area's production index, each as "TAG: what"; a tag the
// verifier cannot walk at all counts as a finding.
std::vector<std::string> IndexFindings(xbase::WorkArea& area);

// The kind of a finding, its tag and numbers left out: "NAME: record 12 missing" gives
// "record # missing".
std::string FindingKind(const std::string& finding);

// Copies the table at `dbf` with its index (and memo file, when there is one) to `copy_dbf`,
// reindexes the copy and answers what the verifier still finds there.
std::vector<std::string> FindingsAfterReindexOfACopy(const xbase::TableContext& context,
                                                     const std::string& dbf,
                                                     const std::string& copy_dbf);

}  // namespace morvento::testing

#endif  // MORVENTO_TESTS_COMMON_INDEX_FINDINGS_H_
