/*
 * Builds a relation callback that exactly seeks the parent's key in the child, or ends the child
 * when the parent has ended.
 */
#include "xbase/area/area_relation.h"

namespace morvento::xbase {

std::function<void()> SeekRelation(WorkArea& parent, WorkArea& child, std::function<Value()> key) {
  return [&parent, &child, key = std::move(key)] {
    if (parent.Eof()) {
      child.GoTo(0);
      child.SetFound(false);
      return;
    }
    child.Seek(key(), false);
  };
}

}  // namespace morvento::xbase
