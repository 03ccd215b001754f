// `TSQLQUERY`: a dataset over one SELECT on the shared connection. The rows are fetched whole
// into a client-side cursor and searched, filtered and sorted there; writes are collected and
// sent as one INSERT or UPDATE keyed by the table's server-filled `KeyId` column.
//
// Edit states (kept by UnLock, which always returns to idle):
//   idle --BlockREc--> editing the current row (pending changes emptied unless a new row waits)
//   idle --AppendBlank--> new row requested (pending changes emptied)
//   either --UnLock--> idle: a new row is inserted empty ("Insert into T () values ()"), its
//     KeyId kept in key_id_update(); then the pending pairs go out as one
//     "Update T set c=v,... where KeyID=k". The pending list survives UnLock.
#ifndef MORVENTO_SQL_SQL_QUERY_H_
#define MORVENTO_SQL_SQL_QUERY_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sql/catalogue.h"
#include "sql/data_source.h"
#include "sql/dataset.h"
#include "sql/result_set.h"

namespace morvento::sql {

// One column of `DBStruct`: name (upper case), type letter, length, decimals.
struct FieldDescription {
  std::string name;
  char type = 'C';
  int length = 0;
  int decimals = 0;
};

// The value of a fetched cell by its column kind: flags 1 -> .T. (NULL -> .F.), variable texts
// trimmed and padded to the column width (NULL -> blanks), dates (NULL -> empty date), decimals
// with the column's width and decimals (NULL -> 0), integers as numbers, others as fetched.
xbase::Value ConvertCell(const ColumnInfo& column, const Cell& cell);

class SqlQuery final : public Dataset {
 public:
  // `table` becomes table() and table_name(); `name` the dataset name.
  SqlQuery(SqlDataSource& data_source, const Catalogue& catalogue, std::string table,
           std::string name);

  std::string ClassName() const override { return "TSqlQuery"; }
  // An SQL dataset has no work area to select: Select answers 1 and passes the table part of
  // its name (after the last "_", upper case) to the select hook, which the opener points at
  // the run's current-table name (`BASEACTIVA`).
  int Select() override;
  void set_select_hook(std::function<void(const std::string&)> hook) {
    select_hook_ = std::move(hook);
  }
  std::string OrdSetFocus(std::optional<std::string_view> tag = std::nullopt,
                          bool sort = false) override;
  bool Seek(const xbase::Value& key) override;
  bool Found() const override { return found_; }
  void Skip(int count = 1) override;
  bool Eof() const override { return !open_ || position_ >= view_.size(); }
  bool IsOpen() const override { return open_; }
  void GoTop() override;
  bool ReQuery(std::string_view columns, std::string_view condition = "",
               std::string_view extra = "", const xbase::ValueArray& values = {}) override;
  bool Locate(std::string_view condition, bool continue_search = false) override;
  bool BlockREc() override;
  bool AppendBlank() override;
  void Replace(std::string_view field, const xbase::Value& value) override;
  bool UnLock() override;
  void GetValues(const ValuePairs& pairs, const AssignVariable& assign) override;
  bool ValidField(std::string_view field) override;
  bool Zap() override;
  xbase::Value Field(std::string_view name) const override;
  void Close() override;
  void Destroy() override { Close(); }
  void AddCalcField(const std::string& name, std::function<xbase::Value()> compute) override;
  const std::vector<std::string>& CalcFields() const override { return calc_names_; }

  // Column access by 1-based position, with the conversions of the column kinds.
  xbase::Value FieldGet(int position) const;
  void FieldPut(int position, const xbase::Value& value);
  int FieldPos(std::string_view name) const;  // 1-based, 0 when absent
  const std::vector<ColumnInfo>& columns() const { return result_.columns; }
  std::size_t RowCount() const { return view_.size(); }

  bool Open();
  // Opens the dataset on a whole statement of the caller (GENQUERY).
  bool OpenStatement(std::string statement);
  // `GetRecord`: a new dataset over the current row alone, opened.
  std::unique_ptr<SqlQuery> GetRecord();
  bool Reconectar();
  bool UnLockLote(bool fetch_back);
  std::optional<std::int64_t> RecNo() const;
  void GoTo(std::int64_t key_id);
  bool Delete();
  // An ADO filter on the fetched rows; returns the previous one.
  std::string SetFilter(std::string_view condition);
  void SetFilterTo() { SetFilter(""); }
  // Sorts the fetched rows by a column list ("A,B DESC").
  void Sort(std::string_view order);
  std::vector<FieldDescription> DBStruct();
  bool LockSql();
  bool UnLockSql();
  bool AddUniqueTag(const std::string& name, const std::vector<std::string>& columns);
  // Bulk copy from a DBF table: InitStru once, CopyRec per record, SendValores to send.
  // `structure` gives the columns; the key columns go last and identify a row for the upsert.
  bool InitStru(const std::vector<FieldDescription>& structure, const std::string& tag,
                const std::string& condition, const std::vector<std::string>& key_columns);
  // `field_of_record` reads a field of the current DBF record.
  void CopyRec(const std::function<xbase::Value(std::string_view)>& field_of_record);
  bool SendValores();
  // The column list, the check and the value rows InitStru and CopyRec have built.
  const std::string& field_copy_rec() const { return field_copy_rec_; }  // cFieldCopyRec
  const std::string& field_valid() const { return field_valid_; }        // cFieldValid
  const std::string& field_values() const { return field_values_; }      // cFieldValues

  // Re-reads the rows with the last statement.
  bool Refresh();

  // KeyId of the row the last UnLock inserted.
  std::int64_t key_id_update() const { return key_id_update_; }      // nKeyIDUpdate
  const std::string& tags() const { return tags_; }                  // cTags
  const std::string& table() const { return table_; }                // cTable
  const std::string& table_name() const { return table_name_; }      // cTableName
  const std::string& dataset_name() const { return dataset_name_; }  // cDataSetName
  const std::string& statement() const { return statement_; }        // cSelect
  void set_fields_only(std::vector<std::string> fields) { fields_only_ = std::move(fields); }
  SqlDataSource& data_source() { return data_source_; }

 private:
  bool RunStatement();
  bool RefreshCurrent();
  std::optional<std::int64_t> CurrentKeyId() const;
  bool InsertEmptyRow();
  void RebuildView();
  Row* CurrentRow();
  const Row* CurrentRow() const;

  SqlDataSource& data_source_;
  const Catalogue& catalogue_;
  std::string table_;         // cTable
  std::string table_name_;    // cTableName
  std::string dataset_name_;  // cDataSetName
  std::string statement_;     // cSelect, "?" marks replaced
  bool open_ = false;
  bool found_ = false;
  bool append_blank_ = false;
  std::string tags_;      // cTags
  std::string tag_name_;  // cNomTags
  std::string filter_;
  std::vector<std::pair<std::string, xbase::Value>> pending_;  // aFieldsReplace
  std::vector<std::string> fields_only_;                       // aFieldsOnly
  std::vector<std::string> copy_columns_;  // non-key columns, then key columns (InitStru)
  std::string field_copy_rec_;             // cFieldCopyRec
  std::string field_valid_;                // cFieldValid
  std::string field_values_;               // cFieldValues
  std::vector<std::string> calc_names_;    // aCalcFields
  std::vector<std::function<xbase::Value()>> calc_values_;
  std::function<void(const std::string&)> select_hook_;
  std::int64_t key_id_update_ = 0;
  ResultSet result_;
  std::vector<std::size_t> view_;  // rows in cursor order after filter and sort
  std::size_t position_ = 0;
};

}  // namespace morvento::sql

#endif  // MORVENTO_SQL_SQL_QUERY_H_
