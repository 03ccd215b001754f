// Building a tag's B-tree in one pass from all its entries, as INDEX ON and REINDEX do: sort,
// fill leaves left to right, then each interior level from the one below, until one node is
// left for the root. Far faster than inserting keys one by one, and it leaves full pages.
#ifndef MORVENTO_XBASE_CDX_CDX_BUILDER_H_
#define MORVENTO_XBASE_CDX_CDX_BUILDER_H_

#include <cstdint>
#include <vector>

#include "xbase/cdx/cdx_page.h"
#include "xbase/cdx/cdx_pager.h"

namespace morvento::xbase {

// Sorts the entries by (key, record); with unique set keeps the first record of each key.
void SortEntries(std::vector<CdxEntry>& entries, bool unique);

// Writes the tree of sorted entries into new pages and answers the root's offset.
std::uint32_t BuildTree(CdxPager& pager, const CdxKeyFormat& format,
                        const std::vector<CdxEntry>& sorted);

}  // namespace morvento::xbase

#endif  // MORVENTO_XBASE_CDX_CDX_BUILDER_H_
