#include "common/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>

namespace morvento::testing {

TempDir::TempDir() {
  // TMPDIR first: under Wine it names a folder the host's checking programs see by the same
  // path.
  const char* tmpdir = std::getenv("TMPDIR");
  const std::filesystem::path base =
      tmpdir != nullptr ? std::filesystem::path(tmpdir) : std::filesystem::temp_directory_path();
  std::random_device entropy;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::filesystem::path candidate =
        base / ("morvento-test-" + std::to_string(entropy()) + "-" + std::to_string(attempt));
    // create_directory answers false when the folder exists: another test took that name.
    if (std::filesystem::create_directory(candidate)) {
      path_ = candidate.generic_string();
      return;
    }
  }
  throw std::runtime_error("no free temporary folder name in " + base.string());
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace morvento::testing
