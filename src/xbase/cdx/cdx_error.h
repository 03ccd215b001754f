// Errors of the CDX index. A damaged index is its own kind so that a caller can tell "the file
// is broken, rebuild it" from "the operation is not possible" (a duplicate in a candidate tag,
// a collation we cannot compute keys for). Both are xBase runtime errors of subsystem DBFCDX.
#ifndef MORVENTO_XBASE_CDX_CDX_ERROR_H_
#define MORVENTO_XBASE_CDX_CDX_ERROR_H_

#include <cstdint>
#include <string>

#include "xbase/core/corruption.h"
#include "xbase/core/runtime_error.h"

namespace morvento::xbase {

inline constexpr const char* kCdxSubsystem = kTableEngineSubsystem;

class CdxCorruption : public Corruption {
 public:
  // offset: byte offset of the page or header that is damaged.
  CdxCorruption(std::string file, std::uint64_t offset, const std::string& what)
      : Corruption("index", std::move(file), offset, what) {}
};

}  // namespace morvento::xbase

#endif  // MORVENTO_XBASE_CDX_CDX_ERROR_H_
