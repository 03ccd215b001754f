/*
 * Keeps the functions in a map ordered by name, under upper-case keys. Register upper-cases the
 * name and stores a shared, immutable entry. Find first tries an exact match, then a prefix of at
 * least four letters that fits exactly one name.
 */
#include "xbase/expr/expr_function_table.h"

#include "xbase/core/text.h"

namespace morvento::xbase {

namespace {

// The shortest call spelling that may stand for a longer function name.
constexpr std::size_t kMinAbbreviation = 4;

}  // namespace

void FunctionTable::Register(FunctionEntry definition) {
  definition.name = Upper(definition.name);
  // The key is copied before the definition is moved into the entry, because the move may leave
  // definition.name empty.
  std::string name = definition.name;
  functions_[name] = std::make_shared<const FunctionEntry>(std::move(definition));
}

void FunctionTable::Register(std::string name, int min_args, int max_args, FunctionEntry::Body body,
                             FunctionEntry::ShapeRule shape) {
  FunctionEntry definition;
  definition.name = std::move(name);
  definition.min_args = min_args;
  definition.max_args = max_args;
  definition.body = std::move(body);
  definition.shape = std::move(shape);
  Register(std::move(definition));
}

std::shared_ptr<const FunctionEntry> FunctionTable::Find(std::string_view name) const {
  const std::string key = Upper(name);
  if (auto it = functions_.find(key); it != functions_.end()) return it->second;
  if (key.size() < kMinAbbreviation) return nullptr;
  // Names beginning with `key` sit together right after where `key` would be.
  auto it = functions_.lower_bound(key);
  if (it == functions_.end() || it->first.compare(0, key.size(), key) != 0) return nullptr;
  auto next = std::next(it);
  // The following name must not share the prefix: with SUBSTR alone, SUBS finds it, but if
  // SUBSCRIPT were also registered, SUBS would fit both names and give nullptr.
  if (next != functions_.end() && next->first.compare(0, key.size(), key) == 0) return nullptr;
  return it->second;
}

}  // namespace morvento::xbase
