#include "xbase/expr_function_table.h"

#include "xbase/text.h"

namespace morvento::xbase {

namespace {

// The shortest call spelling that may stand for a longer function name.
constexpr std::size_t kMinAbbreviation = 4;

}  // namespace

void FunctionTable::Register(FunctionSpec spec) {
  spec.name = Upper(spec.name);
  std::string name = spec.name;
  functions_[name] = std::make_shared<const FunctionSpec>(std::move(spec));
}

void FunctionTable::Register(std::string name, int min_args, int max_args, FunctionSpec::Body body,
                             FunctionSpec::ShapeRule shape) {
  FunctionSpec spec;
  spec.name = std::move(name);
  spec.min_args = min_args;
  spec.max_args = max_args;
  spec.body = std::move(body);
  spec.shape = std::move(shape);
  Register(std::move(spec));
}

std::shared_ptr<const FunctionSpec> FunctionTable::Find(std::string_view name) const {
  const std::string key = Upper(name);
  if (auto it = functions_.find(key); it != functions_.end()) return it->second;
  if (key.size() < kMinAbbreviation) return nullptr;
  // Names beginning with `key` sit together right after where `key` would be.
  auto it = functions_.lower_bound(key);
  if (it == functions_.end() || it->first.compare(0, key.size(), key) != 0) return nullptr;
  auto next = std::next(it);
  if (next != functions_.end() && next->first.compare(0, key.size(), key) == 0) return nullptr;
  return it->second;
}

}  // namespace morvento::xbase
