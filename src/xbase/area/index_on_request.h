// What INDEX ON is given for a new tag.
#ifndef MORVENTO_XBASE_AREA_INDEX_ON_REQUEST_H_
#define MORVENTO_XBASE_AREA_INDEX_ON_REQUEST_H_

#include <string>

namespace morvento::xbase {

struct IndexOnRequest {
  std::string tag;  // up to 10 characters; stored upper-cased
  std::string key_expression;
  std::string for_expression;  // empty: every record has a key
  bool descending = false;
  bool unique = false;  // the lowest record number of each key value stays in the tag
};

}  // namespace morvento::xbase

#endif  // MORVENTO_XBASE_AREA_INDEX_ON_REQUEST_H_
