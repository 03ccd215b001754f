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

 private:
  std::uint32_t FreeListHead();
  void SetFreeListHead(std::uint32_t offset);

  platform::File& file_;
};

}  // namespace morvento::xbase

#endif  // MORVENTO_XBASE_CDX_CDX_PAGER_H_
