// What an index key expression sees while the demo writer builds a tag: the fields of one
// record of one table, nothing else. No aliases and no run-wide values exist here, so a key
// expression that names them fails loudly instead of producing keys the processor would not.
#ifndef MORVENTO_TOOLS_DEMO_RECORD_RESOLVER_H_
#define MORVENTO_TOOLS_DEMO_RECORD_RESOLVER_H_

#include <cstdint>
#include <span>

#include "platform/clock.h"
#include "xbase/dbf_table.h"
#include "xbase/expr_resolver.h"

namespace morvento::demo {

class RecordResolver final : public xbase::ExprResolver {
 public:
  RecordResolver(xbase::DbfTable& table, const platform::Clock& clock)
      : table_(table), clock_(clock) {}

  // The record the next evaluation reads; `bytes` must outlive the evaluation.
  void SetRecord(std::uint32_t number, std::span<const std::uint8_t> bytes) {
    number_ = number;
    bytes_ = bytes;
  }

  bool ReadField(std::string_view name, xbase::Value& out) override;
  bool ReadAliasField(std::string_view alias, std::string_view name, xbase::Value& out) override;
  void WithArea(std::string_view alias, const std::function<void()>& body) override;
  bool ReadVariable(std::string_view, xbase::Value&) override { return false; }
  std::optional<xbase::FieldShape> DescribeField(std::string_view alias,
                                                 std::string_view name) override;

  bool Deleted() override;
  int64_t RecNo() override { return number_; }
  int64_t RecCount() override { return table_.record_count(); }
  bool Eof() override { return false; }
  bool Bof() override { return false; }
  bool Found() override { return false; }

  const xbase::ExprSettings& settings() const override { return settings_; }
  const platform::Clock& clock() const override { return clock_; }

 private:
  xbase::DbfTable& table_;
  const platform::Clock& clock_;
  xbase::ExprSettings settings_;
  std::uint32_t number_ = 0;
  std::span<const std::uint8_t> bytes_;
};

}  // namespace morvento::demo

#endif  // MORVENTO_TOOLS_DEMO_RECORD_RESOLVER_H_
