// A damaged file of the table engine: a DBF table, its FPT memo or a CDX index. It names the
// file, the byte offset of the damaged header, record or page, and what was wrong, so that a
// caller can tell "the file is broken, rebuild or restore it" from "the operation is not
// possible" by catching this one type. The kinds below it keep the subsystem and subcode of
// the file they belong to.
#ifndef MORVENTO_XBASE_CORE_CORRUPTION_H_
#define MORVENTO_XBASE_CORE_CORRUPTION_H_

#include <cstdint>
#include <string>

#include "xbase/core/runtime_error.h"

namespace morvento::xbase {

// The subsystem of the table engine's errors in the run's log.
inline constexpr const char* kTableEngineSubsystem = "DBFCDX";

class Corruption : public RuntimeError {
 public:
  // kind: "table" or "index"; file: the file name (may be empty while decoding a detached
  // page); offset: byte offset of what is damaged; what: what was wrong.
  Corruption(const std::string& kind, std::string file, std::uint64_t offset,
             const std::string& what, int subcode = 0)
      : RuntimeError("Corrupted " + kind + ": " + what, kTableEngineSubsystem,
                     file + " at offset " + std::to_string(offset), subcode),
        file_(std::move(file)),
        offset_(offset) {}

  const std::string& file() const { return file_; }
  std::uint64_t offset() const { return offset_; }

 private:
  std::string file_;
  std::uint64_t offset_;
};

}  // namespace morvento::xbase

#endif  // MORVENTO_XBASE_CORE_CORRUPTION_H_
