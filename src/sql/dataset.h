// The operations every dataset answers, wherever its table lives: the DBF dataset over a work
// area and the SQL query dataset over the shared connection. Handlers drive a table through
// these names only, so that they do not care where it lives. A field of the current record is
// read by name (`Field`).
//
// Write protocol: BlockREc (edit the current record) or AppendBlank (a new one), then Replace
// for each field, then UnLock, which sends or stores the change.
#ifndef MORVENTO_SQL_DATASET_H_
#define MORVENTO_SQL_DATASET_H_

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "xbase/core/value.h"

namespace morvento::sql {

// Receives the values GetValues reads: (variable name, value).
using AssignVariable = std::function<void(const std::string& name, const xbase::Value& value)>;
// (variable name, field name) pairs.
using ValuePairs = std::vector<std::pair<std::string, std::string>>;

class Dataset {
 public:
  virtual ~Dataset() = default;

  // The class name the run-time reports ("TSqlQuery", "MyDbfDataset").
  virtual std::string ClassName() const = 0;
  virtual int Select() = 0;
  // With a tag: make it current (sorting the rows too when `sort`); returns the current tag.
  virtual std::string OrdSetFocus(std::optional<std::string_view> tag = std::nullopt,
                                  bool sort = false) = 0;
  virtual bool Seek(const xbase::Value& key) = 0;
  virtual bool Found() const = 0;
  virtual void Skip(int count = 1) = 0;
  virtual bool Eof() const = 0;
  virtual bool IsOpen() const = 0;  // `lOpen`
  virtual void GoTop() = 0;
  virtual bool ReQuery(std::string_view columns, std::string_view condition = "",
                       std::string_view extra = "", const xbase::ValueArray& values = {}) = 0;
  virtual bool Locate(std::string_view condition, bool continue_search = false) = 0;
  virtual bool BlockREc() = 0;
  virtual bool AppendBlank() = 0;
  virtual void Replace(std::string_view field, const xbase::Value& value) = 0;
  virtual bool UnLock() = 0;
  virtual void GetValues(const ValuePairs& pairs, const AssignVariable& assign) = 0;
  virtual bool ValidField(std::string_view field) = 0;
  virtual bool Zap() = 0;
  virtual xbase::Value Field(std::string_view name) const = 0;
  // A calculated column: `compute` gives its value on every read by name. Its name joins the
  // dataset's list of calculated columns (`aCalcFields`).
  virtual void AddCalcField(const std::string& name, std::function<xbase::Value()> compute) = 0;
  virtual const std::vector<std::string>& CalcFields() const = 0;
  virtual void Close() = 0;
  virtual void Destroy() = 0;
};

}  // namespace morvento::sql

#endif  // MORVENTO_SQL_DATASET_H_
