// Relations between work areas: after every move of the parent, the child area is positioned
// by seeking a key, computed from the parent's record, in the child's controlling order.
//
//   parent.AddRelation(SeekRelation(child, [&] { return parent.FieldGet("FCLI"); }));
#ifndef MORVENTO_XBASE_AREA_AREA_RELATION_H_
#define MORVENTO_XBASE_AREA_AREA_RELATION_H_

#include <functional>

#include "xbase/area/work_area.h"

namespace morvento::xbase {

// The callback for WorkArea::AddRelation. A relation always seeks exactly: a parent record
// whose key the child does not hold leaves the child at its end (Found() false), whatever the
// soft-seek switch says. When the parent is at its end, so is the child.
std::function<void()> SeekRelation(WorkArea& parent, WorkArea& child, std::function<Value()> key);

}  // namespace morvento::xbase

#endif  // MORVENTO_XBASE_AREA_AREA_RELATION_H_
