// The structure object: an ordered list of named members, each with a type tag and a value.
// Names are kept upper-cased and looked up without regard to case; the first member of a name
// wins, so a later duplicate is never seen. Reading a missing member raises the runtime's
// "Structure Member does not exist" error (subsystem "TEXSTRUC", operation = the name).
#ifndef MORVENTO_XBASE_CORE_STRUCTURE_H_
#define MORVENTO_XBASE_CORE_STRUCTURE_H_

#include <string>
#include <string_view>
#include <vector>

#include "xbase/core/value.h"

namespace morvento::xbase {

class Structure {
 public:
  struct Member {
    std::string name;  // upper-cased
    std::string type;  // "STRING", "LOGICAL", "NUMERIC", "OBJECT", "ARRAY"
    Value value;
  };

  void Add(std::string_view name, std::string_view type, Value value);
  // The member's value; raises RuntimeError when there is no member of that name.
  const Value& Get(std::string_view name) const;
  // The member, or nullptr.
  const Member* Find(std::string_view name) const;
  bool Has(std::string_view name) const { return Find(name) != nullptr; }

  const std::vector<Member>& members() const { return members_; }
  std::size_t size() const { return members_.size(); }

 private:
  std::vector<Member> members_;
};

}  // namespace morvento::xbase

#endif  // MORVENTO_XBASE_CORE_STRUCTURE_H_
