/*
 * Gathers the verifier's findings for every tag of a work area's first index and reduces them to
 * kinds, so that the findings of different runs can be compared. FindingsAfterReindexOfACopy
 * copies the table's files under another name, opens the copy exclusively, reindexes it and then
 * reuses IndexFindings, leaving the original files as they were.
 */
#include "common/index_findings.h"

#include <filesystem>

#include "xbase/area/area_index.h"
#include "xbase/area/work_areas.h"
#include "xbase/cdx/cdx_error.h"

namespace morvento::testing {

namespace {

// The same file name with another extension, in the case the name's extension is written.
std::string WithExtension(const std::string& dbf, const char* upper, const char* lower) {
  // Example: "data/t.dbf" gives "data/t.cdx" and "T.DBF" gives "T.CDX"; a name without a dot keeps
  // all of it and gets "." plus the upper-case extension.
  const std::size_t dot = dbf.rfind('.');
  const bool lower_case = dot != std::string::npos && dot + 1 < dbf.size() && dbf[dot + 1] >= 'a' &&
                          dbf[dot + 1] <= 'z';
  return dbf.substr(0, dot) + "." + (lower_case ? lower : upper);
}

}  // namespace

std::vector<std::string> IndexFindings(xbase::WorkArea& area) {
  std::vector<std::string> findings;
  // A table without an index has no findings.
  if (area.indexes().empty()) return findings;
  xbase::AreaIndex& index = *area.indexes().front();
  for (const std::string& tag : index.ListTags()) {
    // A tag that throws is caught here, so the remaining tags are still verified.
    try {
      for (const xbase::CdxFinding& finding : index.Verify(tag)) {
        findings.push_back(tag + ": " + finding.what);
      }
    } catch (const xbase::CdxCorruption& error) {
      findings.push_back(tag + ": cannot be walked: " + error.what());
    }
  }
  return findings;
}

std::string FindingKind(const std::string& finding) {
  const std::size_t colon = finding.find(": ");
  std::string kind;
  // With no ": " the whole string is kept.
  for (char c : finding.substr(colon == std::string::npos ? 0 : colon + 2)) {
    // A run of digits becomes a single '#': "record 12 of 340" gives "record # of #".
    if (c >= '0' && c <= '9') {
      if (kind.empty() || kind.back() != '#') kind += '#';
    } else {
      kind += c;
    }
  }
  return kind;
}

std::vector<std::string> FindingsAfterReindexOfACopy(const xbase::TableContext& context,
                                                     const std::string& dbf,
                                                     const std::string& copy_dbf) {
  namespace fs = std::filesystem;
  const auto copy = [](const std::string& from, const std::string& to) {
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
  };
  copy(dbf, copy_dbf);
  // The index must be there, since copy_file throws on a missing source; the memo is copied only
  // when present.
  copy(WithExtension(dbf, "CDX", "cdx"), WithExtension(copy_dbf, "CDX", "cdx"));
  const std::string memo = WithExtension(dbf, "FPT", "fpt");
  if (fs::exists(memo)) copy(memo, WithExtension(copy_dbf, "FPT", "fpt"));
  xbase::WorkAreas areas(context);
  xbase::WorkArea& area = *areas.Use(copy_dbf, {}, xbase::ShareMode::kExclusive);
  area.Reindex();
  return IndexFindings(area);
}

}  // namespace morvento::testing
