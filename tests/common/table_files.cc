/*
 * Copies the DBF, CDX and FPT of one table whole through `fs`; the table must have all three
 * files.
 */
#include "common/table_files.h"

#include <optional>
#include <stdexcept>
#include <string>

#include "platform/whole_file.h"

namespace morvento::testing {

std::string CopyTableFiles(platform::FileSystem& fs, const TempDir& from, const TempDir& to,
                           const std::string& name) {
  for (const char* extension : {".DBF", ".CDX", ".FPT"}) {
    const std::string file = name + extension;
    const std::optional<std::string> bytes = platform::ReadWholeFile(fs, from.File(file));
    // A missing file throws, and any files copied before it stay in `to`.
    if (!bytes) throw std::runtime_error("no table file to copy: " + from.File(file));
    platform::WriteWholeFile(fs, to.File(file), *bytes);
  }
  return to.File(name + ".DBF");
}

}  // namespace morvento::testing
