// `MyDbfDataSet`: a catalogued dBase table seen through the dataset interface. It binds one
// work area, known by its alias, to the operations every dataset answers, so that a handler
// drives `Ventas\Facturas` the same way whether it lives in DBF files or in MySQL.
//
// Every operation runs "in its area": the dataset's alias is selected for the operation and
// the area that was current before is selected again afterwards (expressions of filters,
// relations and Locate are evaluated against the current area, so the selection matters).
//
// The MySQL mirror. A table listed in `ADUPLISQL` is written through to the MySQL table of the
// same name on the shared connection and then on every clone data source (`ADSCLONE`):
//   UnLock  "Insert into <cNameSql> (<fields>) VALUES (<values>) On Duplicate key UPDATE
//            F=VALUES(F),..." - the whole current record, fields in structure order;
//   Delete  "delete from <cNameSql> where <unique field>=<TRANSVALUE of its value>", sent only
//            when the table names its unique field; the unlock that follows sends nothing.
// Mirror statements run after the dBase lock is released and their results are not checked:
// a failing mirror never undoes or blocks the dBase write.
//
// Edit state (`lDeleSql`): set by a mirrored Delete, cleared by BlockREc, AppendBlank and
// UnLock. Nothing else is remembered between writes.
#ifndef MORVENTO_TABLES_MY_DBF_DATASET_H_
#define MORVENTO_TABLES_MY_DBF_DATASET_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sql/dataset.h"
#include "tables/run_context.h"
#include "xbase/core/structure.h"

namespace morvento::tables {

struct DbfDatasetSettings {
  std::string folder;        // `cRutaDS`: the folder as written, with its trailing backslash
  std::string name;          // `cName`: the table file name (an extension is kept)
  std::string alias;         // `cAlias`
  bool shared = true;        // `lShared`
  std::string sql_name;      // `cNameSql`: the mirroring MySQL table (`Ventas_Facturas`)
  bool mirrored = false;     // `lReplyMySql`
  std::string unique_field;  // `lFieldUnique`: the field that identifies a mirrored row
};

// The texts of a mirrored record: "(A,B)", "('x','  1.50')" and "A=VALUES(A),B=VALUES(B)".
struct MirrorTexts {
  std::string columns;
  std::string values;
  std::string updates;
};

// The value of one field as the mirror writes it: texts and memos with backslashes and then
// quotes doubled, numbers at the field's width and decimals, logicals '1'/'0', dates
// 'yyyy-mm-dd' ('0000-00-00' when empty); always in single quotes.
std::string MirrorLiteral(int width, int decimals, const xbase::Value& value);

class MyDbfDataSet final : public sql::Dataset {
 public:
  MyDbfDataSet(RunContext& run, DbfDatasetSettings settings);
  ~MyDbfDataSet() override;

  std::string ClassName() const override { return "MyDbfDataset"; }

  // Opens the table in a new work area (see the .cc for the retries and the question); true
  // when open. A missing table file raises the engine's error.
  bool Open();
  bool IsOpen() const override;
  void Close() override;
  void Destroy() override { Close(); }

  int Select() override;
  std::string OrdSetFocus(std::optional<std::string_view> tag = std::nullopt,
                          bool sort = false) override;
  bool Seek(const xbase::Value& key) override;
  bool Found() const override;
  void Skip(int count = 1) override;
  bool Eof() const override;
  bool Bof() const;
  void GoTop() override;
  void GoBottom();
  void GoTo(std::uint32_t record);
  std::uint32_t RecNo() const;
  std::uint32_t RecCount() const;
  bool Deleted() const;

  // The filtering query of a SQL dataset, answered on the table: the condition (" AND ",
  // " OR ", " Like " and "%" turned into their dBase forms, "?" marks bound to `values`) becomes
  // the area's filter and the dataset goes to its top. Every field stays readable, so the
  // column list asks nothing. True when a record is visible.
  bool ReQuery(std::string_view columns, std::string_view condition = "",
               std::string_view extra = "", const xbase::ValueArray& values = {}) override;
  // " Like " becomes "=" and every "%" goes, so SQL-like conditions run on the table.
  bool Locate(std::string_view condition, bool continue_search = false) override;
  // Sets (or with an empty text clears) the area's filter; answers the previous filter text.
  std::string Filter(std::string_view condition, bool go_top = true);
  void SetRelation(std::string_view key, std::string_view child_alias, bool additive = true);
  void ClearRelations();

  // Locks the current record with BLOCKREC's bounded wait; true when it is held (and re-read).
  bool BlockREc() override;
  bool AppendBlank() override;
  void Replace(std::string_view field, const xbase::Value& value) override;
  bool UnLock() override;
  bool Delete();
  bool Zap() override;
  bool Pack();
  void Commit();

  // `AddTag`: a tag of the production index (or of `file`), with an optional FOR condition.
  void AddTag(std::string_view tag, std::string_view key, std::string_view condition = "",
              const std::string& file = {});
  // Tag names in order; "_" tags skipped when `skip_hidden`, words capitalised when
  // `capitalise`.
  std::vector<std::string> GetTags(bool skip_hidden = true, bool capitalise = true);

  void GetValues(const sql::ValuePairs& pairs, const sql::AssignVariable& assign) override;
  bool ValidField(std::string_view field) override;
  std::vector<xbase::FieldDefinition> DBStruct() const;

  // Field access by message: reading a name that is no field raises "Message or field name
  // not found" (subsystem BASE, subcode 1004); assigning one raises it with subcode 1005.
  xbase::Value Field(std::string_view name) const override;
  void SetField(std::string_view name, const xbase::Value& value);
  // By 1-based position. A failed write is not raised but logged: the value is lost, and the
  // log says which field of which table did not take it.
  xbase::Value FieldGet(int position) const;
  void FieldPut(int position, const xbase::Value& value);

  void AddCalcField(const std::string& name, std::function<xbase::Value()> compute) override;
  const std::vector<std::string>& CalcFields() const override { return calc_names_; }

  const DbfDatasetSettings& settings() const { return settings_; }
  const std::string& alias() const { return settings_.alias; }
  bool pending_delete() const { return dele_sql_; }  // `lDeleSql`
  // The record as the mirror sends it (current area, structure order).
  MirrorTexts BuildMirrorTexts() const;

 private:
  class InArea;
  xbase::WorkArea& Area() const;
  std::string ValidAlias() const;
  bool TryOpenOnce();
  void SendToMirror(const std::string& statement);
  [[noreturn]] void FieldNotFound(std::string_view name, int subcode) const;
  std::string ToDbfCondition(std::string_view condition) const;

  RunContext& run_;
  DbfDatasetSettings settings_;
  bool open_ = false;
  bool dele_sql_ = false;                       // `lDeleSql`
  std::vector<xbase::FieldDefinition> fields_;  // `aFields`
  std::string filter_text_;
  std::vector<std::string> calc_names_;
  std::vector<std::function<xbase::Value()>> calc_values_;
};

}  // namespace morvento::tables

#endif  // MORVENTO_TABLES_MY_DBF_DATASET_H_
