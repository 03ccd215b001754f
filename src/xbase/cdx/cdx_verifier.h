// Checks one tag of a CDX file, as the people's `check` command does: every page reachable
// once, keys in ascending order, every interior entry equal to the last key of its child,
// leaves all at one depth, one sibling chain per level, the root attribute only on the root;
// with a key source, also that every record has exactly the key its expressions give.
// Damage is reported, never thrown: a broken page becomes a finding and the walk goes on.
#ifndef MORVENTO_XBASE_CDX_CDX_VERIFIER_H_
#define MORVENTO_XBASE_CDX_CDX_VERIFIER_H_

#include <cstdint>
#include <string>
#include <vector>

#include "xbase/cdx/cdx_key_source.h"
#include "xbase/cdx/cdx_tag.h"

namespace morvento::xbase {

struct CdxFinding {
  std::uint32_t offset = 0;  // the page concerned; 0 for a record whose key is missing
  std::string what;
};

// Needs the index locked for reading. source may be null (structure only).
std::vector<CdxFinding> VerifyTag(CdxTag& tag, CdxKeySource* source);

}  // namespace morvento::xbase

#endif  // MORVENTO_XBASE_CDX_CDX_VERIFIER_H_
