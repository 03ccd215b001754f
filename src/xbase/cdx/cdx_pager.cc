/*
 * Implements page access for one CDX file over platform::File. Reads check the page grid and the
 * file length. Every write path (Write, WriteHeader, WriteRoot, Allocate, Release) first runs the
 * one-shot hook set by BeforeNextWrite. Allocation pops the free list whose head sits at
 * kHeaderFreeList, and extends the file when that list is empty; Release pushes a zeroed page onto
 * it.
 */
#include "xbase/cdx/cdx_pager.h"

#include <cstdint>
#include <utility>

#include "xbase/cdx/cdx_error.h"

namespace morvento::xbase {

using namespace cdx;

void CdxPager::Read(std::uint32_t offset, CdxPage& page) {
  if (offset % kPageSize != 0 || offset < kHeaderSize || offset == kNoPage) {
    throw CdxCorruption(name(), offset, "page pointer off the page grid");
  }
  if (file_.ReadAt(offset, page) != kPageSize) {
    throw CdxCorruption(name(), offset, "page pointer past the end of the file");
  }
}

void CdxPager::WillWrite() {
  if (!before_write_) return;
  // Taken out first: the call writes a header itself.
  const std::function<void()> call = std::exchange(before_write_, nullptr);
  call();
}

void CdxPager::Write(std::uint32_t offset, const CdxPage& page) {
  WillWrite();
  file_.WriteAt(offset, page);
}

void CdxPager::ReadHeader(std::uint32_t offset, std::span<std::uint8_t> bytes) {
  if (file_.ReadAt(offset, bytes) != bytes.size()) {
    throw CdxCorruption(name(), offset, "header past the end of the file");
  }
}

void CdxPager::WriteHeader(std::uint32_t offset, std::span<const std::uint8_t> bytes) {
  WillWrite();
  file_.WriteAt(offset, bytes);
}

void CdxPager::WriteRoot(std::uint32_t header_offset, std::uint32_t root) {
  WillWrite();
  std::uint8_t bytes[4];
  PutU32(bytes, root);
  file_.WriteAt(header_offset + kHeaderRoot, bytes);
}

std::uint32_t CdxPager::FreeListHead() {
  std::uint8_t bytes[4];
  if (file_.ReadAt(kHeaderFreeList, bytes) != sizeof bytes) return kNoPage;
  const std::uint32_t head = GetU32(bytes);
  // A head outside the file, off the grid or inside the header reads as an empty list, so Allocate
  // falls back to growing the file.
  if (head == 0 || head == kNoPage || head % kPageSize != 0 || head < kHeaderSize ||
      std::uint64_t{head} + kPageSize > file_.Size()) {
    return kNoPage;
  }
  return head;
}

void CdxPager::SetFreeListHead(std::uint32_t offset) {
  std::uint8_t bytes[4];
  // On disk an empty list is stored as 0, so kNoPage is written as 0.
  PutU32(bytes, offset == kNoPage ? 0 : offset);
  file_.WriteAt(kHeaderFreeList, bytes);
}

std::uint32_t CdxPager::Allocate() {
  WillWrite();
  const std::uint32_t head = FreeListHead();
  if (head != kNoPage) {
    std::uint8_t next[4];
    file_.ReadAt(head, next);
    SetFreeListHead(GetU32(next));
    return head;
  }
  const std::uint64_t size = file_.Size();
  // Rounds the size up to a page boundary: a 1300-byte file with 512-byte pages gives end 1536.
  const std::uint64_t end = (size + kPageSize - 1) / kPageSize * kPageSize;
  // The new page must end below kNoPage, which means "no page" and so can never be a page offset.
  if (end + kPageSize >= kNoPage) throw RuntimeError("Index file full", kCdxSubsystem, name());
  // Claim the page at once so that a second allocation before the first write gets another.
  CdxPage blank{};
  file_.WriteAt(end, blank);
  return static_cast<std::uint32_t>(end);
}

void CdxPager::Release(std::uint32_t offset) {
  WillWrite();
  CdxPage page{};
  const std::uint32_t head = FreeListHead();
  // The released page becomes the head, and its first four bytes point to the old head (0 when the
  // list was empty).
  PutU32(page.data(), head == kNoPage ? 0 : head);
  file_.WriteAt(offset, page);
  SetFreeListHead(offset);
}

}  // namespace morvento::xbase
