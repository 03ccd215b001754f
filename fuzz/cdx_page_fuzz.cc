// Feeds arbitrary bytes to the CDX node and header decoders. Input: one byte of key length,
// one byte choosing the pad, then the page. A node that decodes must encode (when it fits)
// and decode again to the same entries.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "xbase/cdx/cdx_error.h"
#include "xbase/cdx/cdx_header.h"
#include "xbase/cdx/cdx_page.h"
#include "xbase/cdx/cdx_pager.h"

using namespace morvento::xbase;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const std::uint16_t key_length = static_cast<std::uint16_t>(1 + data[0] % cdx::kMaxKeyLength);
  const CdxKeyFormat format{key_length, (data[1] & 1) ? cdx::kCharacterPad : cdx::kBinaryPad};
  const std::span<const std::uint8_t> page(data + 2, size - 2);
  try {
    CdxHeader::Decode(page, "fuzz.cdx", 0);
  } catch (const CdxCorruption&) {
  }
  CdxNode node;
  try {
    node = DecodeNode(page, format, "fuzz.cdx", 1024);
  } catch (const CdxCorruption&) {
    return 0;
  }
  CdxPage again{};
  if (!EncodeNode(node, format, again)) return 0;
  const CdxNode back = DecodeNode(again, format, "fuzz.cdx", 1024);
  if (back.entries.size() != node.entries.size()) std::abort();
  for (size_t i = 0; i < node.entries.size(); ++i) {
    // A leaf stores only as many record bits as its mask allows, so compare what was decoded.
    if (back.entries[i].key != node.entries[i].key) std::abort();
    if (back.entries[i].record != node.entries[i].record) std::abort();
  }
  return 0;
}
