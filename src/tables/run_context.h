// The state of one run: what the request cycle and every action it calls share. It holds the
// services of the platform (files, clock, commands), the work areas and the expression
// machinery, the run-wide values (`USERPATH`, `SUC`, `PV`, `USER` and the named values of the
// business functions), and the log text `XLOG`. One object per run, passed along; a test
// builds its own with a fixed clock and a temporary working folder.
#ifndef MORVENTO_TABLES_RUN_CONTEXT_H_
#define MORVENTO_TABLES_RUN_CONTEXT_H_

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "platform/command.h"
#include "platform/file_system.h"
#include "platform/windows_path.h"
#include "sql/connection_setup.h"
#include "sql/dataset.h"
#include "xbase/area/work_area_resolver.h"
#include "xbase/area/work_areas.h"
#include "xbase/core/date.h"
#include "xbase/core/letter_case.h"
#include "xbase/expr/expr_expression.h"
#include "xbase/expr/expr_function_table.h"

namespace morvento::tables {

struct RunServices {
  platform::FileSystem& fs;
  const platform::Clock& clock;
  platform::CommandRunner& commands;
};

// How a question to the operator is answered when nobody is at the machine: the question is
// logged, then answered Retry `retries` times (after a pause) and Cancel after that.
struct BatchAnswers {
  int retries = 2;
  double pause_seconds = 0.5;
};

class RunContext {
 public:
  RunContext(RunServices services, std::string working_folder);
  RunContext(const RunContext&) = delete;
  RunContext& operator=(const RunContext&) = delete;

  platform::FileSystem& fs() { return services_.fs; }
  const platform::Clock& clock() const { return services_.clock; }
  platform::CommandRunner& commands() { return services_.commands; }

  // The process's working folder (the home of CLAVE.CFG, the log, the marker files, GTemp).
  const std::string& working_folder() const { return working_folder_; }
  std::string WorkingFile(std::string_view name) const;

  // A path as the business system writes it (backslashes, any case, a drive letter) turned
  // into a path of this machine. Paths relative to nothing are taken in the working folder.
  std::string Resolve(std::string_view written);
  platform::DriveMap& drives() { return drives_; }

  // Date settings of the run: the runtime's initial ones until the process settings apply.
  const xbase::DateSettings& dates() const { return expr_settings_.dates; }
  // The process-wide settings of a run that has its request: hidden deleted records, dates
  // dd/mm/yyyy with century and epoch 1960.
  void ApplyProcessSettings();

  xbase::WorkAreas& areas() { return areas_; }
  xbase::ExprResolver& resolver() { return resolver_; }
  const std::shared_ptr<xbase::FunctionTable>& functions() const { return functions_; }
  // The installation's letter-case rule of UPPER()/LOWER(): for the expressions compiled from
  // now on and the indexes opened from now on (ASCII until the settings are read).
  xbase::LetterCase letter_case() const { return areas_.letter_case(); }
  void SetLetterCase(xbase::LetterCase rule);
  // Compiles an expression against the run's function table.
  xbase::Expression Compile(std::string_view text) const;
  // Compiles and evaluates once, with the current work area as it is.
  xbase::Value Evaluate(std::string_view text);

  // The log text `XLOG`: each line dated by the run's clock and date settings.
  void Log(std::string_view message);
  const std::string& log_text() const { return xlog_; }

  // Run-wide values.
  std::string userpath;     // `USERPATH`: upper-cased, no trailing backslash
  std::string suc;          // `SUC`
  std::string pv;           // `PV`
  std::string user = "01";  // `USER`
  // Other named values (`HIDEPV` ...), by upper-cased name.
  void SetValue(std::string_view name, xbase::Value value);
  bool ReadValue(std::string_view name, xbase::Value& out) const;

  // `TMPMATRIZ`: the temporary tables of this run, table file and index file.
  std::vector<std::pair<std::string, std::string>>& temp_tables() { return temp_tables_; }

  BatchAnswers& batch_answers() { return batch_answers_; }

  // Typed run-wide values of the layers built on this one (the business values of the function
  // actions): one object per type, default-built on first use, living as long as the run. A
  // test sets them through the same reference.
  template <class Values>
  Values& Extension() {
    std::shared_ptr<void>& slot = extensions_[std::type_index(typeid(Values))];
    if (!slot) slot = std::make_shared<Values>();
    return *static_cast<Values*>(slot.get());
  }

  // The SQL layer of the run: the catalogue and the shared connection `SQLDATASOURCE`. Empty
  // until the start-up connects (or a test puts its own in).
  sql::SqlContext* sql() { return sql_.get(); }
  void set_sql(std::unique_ptr<sql::SqlContext> context) { sql_ = std::move(context); }
  // `ADSCLONE`: further data sources that receive every mirrored write after the shared one.
  std::vector<std::unique_ptr<sql::SqlDataSource>>& clone_data_sources() { return clones_; }
  // Mirror statements of this run that reached no server (each one logged): a document whose
  // writes left a gap in the MySQL copy is not reported as saved.
  int unmirrored_writes = 0;
  // Sees every statement of the shared connection before it is sent, from the connect on
  // (the start-up hands it to the connection it makes): a test's window between statements.
  sql::SqlDataSource::StatementHook sql_statement_observer;

  // The datasets the table opener leaves behind, by the upper-cased name of the variable that
  // holds them (`FACTURAS`, or the caller's alias). Setting a name again replaces its dataset.
  void SetTableVariable(std::string_view name, std::shared_ptr<sql::Dataset> dataset);
  std::shared_ptr<sql::Dataset> TableVariable(std::string_view name) const;
  // `BASEACTIVA`: the dataset the opener made last.
  std::shared_ptr<sql::Dataset> base_activa;

 private:
  RunServices services_;
  std::string working_folder_;
  platform::DriveMap drives_;
  xbase::ExprSettings expr_settings_;
  xbase::WorkAreas areas_;
  xbase::WorkAreaResolver resolver_;
  std::shared_ptr<xbase::FunctionTable> functions_;
  std::string xlog_;
  std::map<std::string, xbase::Value, std::less<>> values_;
  std::vector<std::pair<std::string, std::string>> temp_tables_;
  BatchAnswers batch_answers_;
  std::unique_ptr<sql::SqlContext> sql_;
  std::vector<std::unique_ptr<sql::SqlDataSource>> clones_;
  std::map<std::string, std::shared_ptr<sql::Dataset>, std::less<>> table_variables_;
  std::map<std::type_index, std::shared_ptr<void>> extensions_;
};

}  // namespace morvento::tables

#endif  // MORVENTO_TABLES_RUN_CONTEXT_H_
