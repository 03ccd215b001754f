// A small table whose production index has a candidate tag, for the tests of candidate tags
// within one process and across processes.
#ifndef MORVENTO_TESTS_XBASE_CANDIDATE_TABLE_HELPER_H_
#define MORVENTO_TESTS_XBASE_CANDIDATE_TABLE_HELPER_H_

#include <string>

#include "xbase/dbf/dbf_table.h"

namespace morvento::testing {

// Creates `path` (a .dbf) with CODE A10, B20, C30, D40 (deleted), E50 and its production
// index, where the tag CODE is candidate and NAME (the same value in every record) is not.
// Answers the index's path.
std::string MakeCandidateTable(const xbase::TableContext& context, const std::string& path);

}  // namespace morvento::testing

#endif  // MORVENTO_TESTS_XBASE_CANDIDATE_TABLE_HELPER_H_
