// The independent CDX reader of the tests: the index_dump program of Debian's
// libdbd-xbase-perl, which decodes CDX leaves with its own code. It lists a tag as lines of
// key and record number; tests compare that with what our engine walks.
#ifndef MORVENTO_TESTS_COMMON_INDEX_DUMP_H_
#define MORVENTO_TESTS_COMMON_INDEX_DUMP_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace morvento::testing {

struct DumpedEntry {
  std::string key;  // as the reader rebuilt it, trailing blanks removed
  std::uint32_t record = 0;
};

// Whether the reader is installed.
bool IndexDumpAvailable();
// The entries of one tag in the reader's order. `type` is what the reader must be told of the
// keys: "char", "num" or "date". Nothing when the reader failed or wrote something that is not
// an entry (the text goes to `error`).
std::optional<std::vector<DumpedEntry>> IndexDump(const std::string& path, const std::string& tag,
                                                  const std::string& type, std::string* error);

}  // namespace morvento::testing

#endif  // MORVENTO_TESTS_COMMON_INDEX_DUMP_H_
