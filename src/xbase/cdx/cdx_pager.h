// Page access to one CDX file: reads and writes of 512-byte pages, the root pointer of a tag
// header, and page allocation.
//
// Free pages: file header offset 4 holds the first free page (0 or 0xFFFFFFFF: none); the
// first four bytes of a free page (little-endian) hold the next one. A new page comes from
// that list or, when it is empty, from the end of the file. Nothing else about the list is
// documented by the other writers of these files, so a pointer that is off the page grid or
// past the end of the file is treated as an empty list rather than followed.
#ifndef MORVENTO_XBASE_CDX_CDX_PAGER_H_
#define MORVENTO_XBASE_CDX_CDX_PAGER_H_

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "platform/file.h"
#include "xbase/cdx/cdx_format.h"

namespace morvento::xbase {

using CdxPage = std::array<std::uint8_t, cdx::kPageSize>;

class CdxPager {
 public:
  explicit CdxPager(platform::File& file) : file_(file) {}

  const std::string& name() const { return file_.path(); }
  platform::File& file() { return file_; }

  // Reads the page at offset; CdxCorruption when the offset is off the page grid, inside the
  // file header, or past the end of the file.
  void Read(std::uint32_t offset, CdxPage& page);
  void Write(std::uint32_t offset, const CdxPage& page);
  // Reads `size` header bytes at offset (CdxCorruption when the file ends before).
  void ReadHeader(std::uint32_t offset, std::span<std::uint8_t> bytes);
  void WriteHeader(std::uint32_t offset, std::span<const std::uint8_t> bytes);
  // Rewrites only the root pointer of the header at header_offset.
  void WriteRoot(std::uint32_t header_offset, std::uint32_t root);

  std::uint32_t Allocate();
  void Release(std::uint32_t offset);

  // `call` runs once, just before the next write of a page or header (nothing: no call). The
  // index moves its change counter there, so that a writer that dies half-way through a change
  // still tells the other processes that their decoded pages are stale. A throw from `call`
  // fails that write before it changes anything.
  void BeforeNextWrite(std::function<void()> call) { before_write_ = std::move(call); }

 private:
  std::uint32_t FreeListHead();
  void SetFreeListHead(std::uint32_t offset);
  void WillWrite();

  platform::File& file_;
  std::function<void()> before_write_;
};

}  // namespace morvento::xbase

#endif  // MORVENTO_XBASE_CDX_CDX_PAGER_H_
