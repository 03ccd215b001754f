// The figures of a reliability test (crashes survived, faults injected, inputs tried, records
// lost), as one plain line a log reader can find:
//
//   reliability figures: crash loop: crashes survived 60, records checked 48211, records lost 0
//
// The line goes to standard output and into the test's properties; when MORVENTO_FIGURES names
// a file, it is also appended there, so that a run of many test programs (tools/test.sh) can
// show every test's line together at the end of its log.
#ifndef MORVENTO_TESTS_COMMON_RELIABILITY_FIGURES_H_
#define MORVENTO_TESTS_COMMON_RELIABILITY_FIGURES_H_

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace morvento::testing {

struct Figure {
  std::string_view name;  // "crashes survived"
  std::int64_t value = 0;
};

// Answers the line it reported.
std::string ReportFigures(std::string_view test, std::initializer_list<Figure> figures);

}  // namespace morvento::testing

#endif  // MORVENTO_TESTS_COMMON_RELIABILITY_FIGURES_H_
