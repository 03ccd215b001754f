// "Select, work, restore": the work area selected when a KeepSelection is made is selected
// again when it goes, on every way out, exceptions included. Selecting by number cannot fail,
// so the restore never throws.
#ifndef MORVENTO_XBASE_AREA_KEEP_SELECTION_H_
#define MORVENTO_XBASE_AREA_KEEP_SELECTION_H_

#include "xbase/area/work_areas.h"

namespace morvento::xbase {

class KeepSelection {
 public:
  explicit KeepSelection(WorkAreas& areas) : areas_(areas), previous_(areas.current_number()) {}
  ~KeepSelection() { areas_.Select(previous_); }
  KeepSelection(const KeepSelection&) = delete;
  KeepSelection& operator=(const KeepSelection&) = delete;

  // The area number that comes back.
  int previous() const { return previous_; }

 private:
  WorkAreas& areas_;
  const int previous_;
};

}  // namespace morvento::xbase

#endif  // MORVENTO_XBASE_AREA_KEEP_SELECTION_H_
