// What an expression sees when it is evaluated against the run's work areas: the fields of the
// current area, `alias->field` of any open area, the run-wide named values, and the position
// of the current area. Only reads: a client's filter text reaches the tables through here and
// cannot change them.
#ifndef MORVENTO_XBASE_AREA_WORK_AREA_RESOLVER_H_
#define MORVENTO_XBASE_AREA_WORK_AREA_RESOLVER_H_

#include <cstdint>
#include <functional>
#include <string_view>

#include "xbase/area/work_areas.h"
#include "xbase/expr/expr_resolver.h"

namespace morvento::xbase {

class WorkAreaResolver final : public ExprResolver {
 public:
  // `variables` reads a run-wide value by its upper-cased name (false when there is none).
  using VariableReader = std::function<bool(std::string_view name, Value& out)>;

  WorkAreaResolver(WorkAreas& areas, const ExprSettings& settings, const platform::Clock& clock,
                   VariableReader variables)
      : areas_(areas), settings_(settings), clock_(clock), variables_(std::move(variables)) {}

  bool ReadField(std::string_view name, Value& out) override;
  bool ReadAliasField(std::string_view alias, std::string_view name, Value& out) override;
  void WithArea(std::string_view alias, const std::function<void()>& body) override;
  bool ReadVariable(std::string_view name, Value& out) override;
  std::optional<FieldShape> DescribeField(std::string_view alias, std::string_view name) override;

  bool Deleted() override;
  std::int64_t RecNo() override;
  std::int64_t RecCount() override;
  bool Eof() override;
  bool Bof() override;
  bool Found() override;

  const ExprSettings& settings() const override { return settings_; }
  const platform::Clock& clock() const override { return clock_; }

 private:
  WorkArea& RequireArea(std::string_view alias);

  WorkAreas& areas_;
  const ExprSettings& settings_;
  const platform::Clock& clock_;
  VariableReader variables_;
};

}  // namespace morvento::xbase

#endif  // MORVENTO_XBASE_AREA_WORK_AREA_RESOLVER_H_
