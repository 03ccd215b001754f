// The files of one table as the tests build it: NAME.DBF with its production index NAME.CDX and
// its memo file NAME.FPT, copied whole from a folder holding a pristine table into a case's own.
#ifndef MORVENTO_TESTS_COMMON_TABLE_FILES_H_
#define MORVENTO_TESTS_COMMON_TABLE_FILES_H_

#include <string>

#include "common/temp_dir.h"
#include "platform/file_system.h"

namespace morvento::testing {

// Copies NAME.DBF, NAME.CDX and NAME.FPT from `from` to `to`; returns the copy's DBF path.
std::string CopyTableFiles(platform::FileSystem& fs, const TempDir& from, const TempDir& to,
                           const std::string& name);

}  // namespace morvento::testing

#endif  // MORVENTO_TESTS_COMMON_TABLE_FILES_H_
