// Errors of the CDX index. A damaged index is its own kind so that a caller can tell "the file
// is broken, rebuild it" from "the operation is not possible" (a duplicate in a candidate tag,
// a collation we cannot compute keys for). Both are xBase runtime errors of subsystem DBFCDX.
#ifndef MORVENTO_XBASE_CDX_ERROR_H_
#define MORVENTO_XBASE_CDX_ERROR_H_

#include <cstdint>
#include <string>

#include "xbase/runtime_error.h"

namespace morvento::xbase {

inline constexpr const char* kCdxSubsystem = "DBFCDX";

class CdxCorruption : public RuntimeError {
 public:
  // file: the index file name (may be empty while decoding a detached page);
  // offset: byte offset of the page or header that is damaged; what: what was wrong.
  CdxCorruption(std::string file, uint64_t offset, const std::string& what)
      : RuntimeError("Corrupted index: " + what, kCdxSubsystem,
                     file + " at offset " + std::to_string(offset)),
        file_(std::move(file)),
        offset_(offset) {}

  const std::string& file() const { return file_; }
  uint64_t offset() const { return offset_; }

 private:
  std::string file_;
  uint64_t offset_;
};

}  // namespace morvento::xbase

#endif  // MORVENTO_XBASE_CDX_ERROR_H_
