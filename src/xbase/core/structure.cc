/*
 * Keeps members in insertion order in one vector; Add upper-cases each name, and Find, Has and Get
 * share one linear scan that upper-cases the key first.
 */
#include "xbase/core/structure.h"

#include "xbase/core/runtime_error.h"
#include "xbase/core/text.h"

namespace morvento::xbase {

void Structure::Add(std::string_view name, std::string_view type, Value value) {
  members_.push_back(Member{Upper(name), std::string(type), std::move(value)});
}

const Structure::Member* Structure::Find(std::string_view name) const {
  const std::string key = Upper(name);
  for (const Member& m : members_) {
    if (m.name == key) return &m;
  }
  return nullptr;
}

const Value& Structure::Get(std::string_view name) const {
  if (const Member* m = Find(name)) return m->value;
  // The error names the member as the caller spelled it, not upper-cased.
  throw RuntimeError("Structure Member does not exist", "TEXSTRUC", std::string(name));
}

}  // namespace morvento::xbase
