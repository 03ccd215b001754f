// What an index key or FOR expression sees: the fields of one record of one table, given as the
// record's bytes. The index computes the key a record had before a write (the old bytes) and
// the key it will have (the new bytes) without moving any work area, so key expressions are
// evaluated here rather than against the current record of an area.
#ifndef MORVENTO_XBASE_AREA_RECORD_RESOLVER_H_
#define MORVENTO_XBASE_AREA_RECORD_RESOLVER_H_

#include <cstdint>
#include <span>
#include <string>

#include "xbase/dbf/dbf_table.h"
#include "xbase/expr/expr_resolver.h"

namespace morvento::xbase {

class RecordResolver final : public ExprResolver {
 public:
  // `alias` is the table's own alias: `alias->field` reads the same record. `settings` and
  // `clock` must outlive the resolver.
  RecordResolver(DbfTable& table, std::string alias, const ExprSettings& settings,
                 const platform::Clock& clock)
      : table_(table), alias_(std::move(alias)), settings_(settings), clock_(clock) {}

  // The record the next evaluations read: its number and its bytes (record_length() bytes,
  // kept by the caller until the evaluations are done). An empty span reads a blank record.
  void Set(std::uint32_t record, std::span<const std::uint8_t> bytes) {
    record_ = record;
    bytes_ = bytes;
  }

  bool ReadField(std::string_view name, Value& out) override;
  bool ReadAliasField(std::string_view alias, std::string_view name, Value& out) override;
  void WithArea(std::string_view alias, const std::function<void()>& body) override;
  bool ReadVariable(std::string_view name, Value& out) override;
  std::optional<FieldShape> DescribeField(std::string_view alias, std::string_view name) override;

  bool Deleted() override;
  std::int64_t RecNo() override { return record_; }
  std::int64_t RecCount() override { return table_.record_count(); }
  bool Eof() override { return false; }
  bool Bof() override { return false; }
  bool Found() override { return false; }

  const ExprSettings& settings() const override { return settings_; }
  const platform::Clock& clock() const override { return clock_; }

 private:
  void RequireOwnAlias(std::string_view alias) const;
  std::optional<std::size_t> FindField(std::string_view name) const;
  std::span<const std::uint8_t> Bytes();

  DbfTable& table_;
  std::string alias_;
  const ExprSettings& settings_;
  const platform::Clock& clock_;
  std::uint32_t record_ = 0;
  std::span<const std::uint8_t> bytes_;
  std::vector<std::uint8_t> blank_;
};

}  // namespace morvento::xbase

#endif  // MORVENTO_XBASE_AREA_RECORD_RESOLVER_H_
