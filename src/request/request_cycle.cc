#include "request/request_cycle.h"

#include "json/json_reader.h"
#include "platform/ini_file.h"
#include "platform/whole_file.h"
#include "request/action_browse.h"
#include "request/action_function.h"
#include "request/action_medavalor.h"
#include "request/fixed_texts.h"
#include "request/password_check.h"
#include "request/response_path.h"
#include "sql/sql_error.h"
#include "tables/clave_cfg.h"
#include "tables/letter_case_setting.h"
#include "tables/lock_wait_setting.h"
#include "tables/program_settings.h"
#include "tables/table_opener.h"
#include "xbase/core/runtime_error.h"
#include "xbase/core/text.h"
#include "xbase/core/value.h"

namespace morvento::request {

namespace {

using tables::RunContext;

// The marker files of the drive check end with one byte 0x1A behind their text.
constexpr char kMarkerEnd = '\x1A';

// A refused request path: answering into it would overwrite the request.
constexpr std::string_view kLogNoPosInPath =
    "Error. La ruta del pedido no contiene pos: no se responde.";

void WriteMarker(RunContext& run, std::string_view name, std::string_view text) {
  try {
    platform::WriteWholeFile(run.fs(), run.WorkingFile(name), std::string(text) + kMarkerEnd);
  } catch (const std::exception&) {
    // Markers help whoever installs the program; a run does not fail for them.
  }
}

std::string LogPath(RunContext& run) {
  auto found = platform::FindEntryIgnoringCase(run.fs(), run.working_folder(), kLogFileName);
  return run.WorkingFile(found ? *found : kLogFileName);
}

// Step 14: the whole log text is appended in one write, so that concurrent runs never
// interleave inside a line. A log that cannot be opened loses the text.
void AppendLogText(RunContext& run) {
  if (run.log_text().empty()) return;
  try {
    run.fs().Append(LogPath(run), run.log_text(), /*create=*/false);
  } catch (const std::exception&) {
    // A log that cannot be written loses this run's lines; the answer does not depend on them.
  }
}

bool FacturasReachable(RunContext& run) {
  tables::NameFileDos(run, "Ventas\\Facturas");
  return run.areas().IsOpen("Facturas");
}

// Step 8: the tables are reachable as they are, or after the drive-mapping command ran.
bool DriveCheck(RunContext& run, const std::string& netuse) {
  bool reachable = FacturasReachable(run);
  WriteMarker(run, "Paso0.txt", reachable ? "ok" : "No");
  if (!reachable) {
    const std::string command = netuse.empty() ? BuiltInDriveCommand(run) : netuse;
    WriteMarker(run, "ErrConect.txt", command);
    run.commands().Run(command);  // a command that cannot run changes nothing; the retry tells
    reachable = FacturasReachable(run);
    WriteMarker(run, "Paso1.txt", reachable ? "ok" : "No");
  }
  if (reachable) run.areas().Close("Facturas");
  return reachable;
}

// Step 9: CONNECTSQL(.T.) and ENTRADA(). "Borvel.Ini" with the connection entries is read
// from the working folder, which is the program's folder in an installation. Raises
// sql::RunAborted when no connection can be made ("Error.txt" has been written).
void StartSqlLayer(RequestState& state) {
  StepScope step(state.trail, "CONNECTSQL");
  state.start_sql(state.run);
}

std::optional<std::string> ReadRequestText(RunContext& run, const std::string& path) {
  return platform::ReadWholeFile(run.fs(), run.Resolve(path));
}

void Dispatch(RequestState& state) {
  const xbase::Structure::Member* member = state.request->Find("action");
  if (member == nullptr) return;  // the default answer stays
  const std::string action = member->value.is_character() ? member->value.text() : std::string();
  const auto is = [&](std::string_view keyword) { return xbase::TextMatches(action, keyword); };
  if (!member->value.is_character()) {
    state.answer = kAnswerUnknownCommand;
  } else if (is("medavalor")) {
    StepScope step(state.trail, "MEDAVALOR");
    ActionMedaValor(state);
  } else if (is("browse")) {
    StepScope step(state.trail, "ACTIONBROWSE");
    ActionBrowse(state);
  } else if (is("add") || is("delete") || is("update")) {
    // Recognised, never implemented: the default answer says the process did not run.
  } else if (is("function")) {
    StepScope step(state.trail, "ACTIONFUNCTION");
    ActionFunction(state);
  } else if (is("passHpv")) {
    StepScope step(state.trail, "VALIDPASSHPV");
    ValidPassHpv(state);
  } else {
    state.answer = kAnswerUnknownCommand;
  }
}

// Step 12.
void ReadAndDispatch(RequestState& state, const std::string& request_path) {
  RunContext& run = state.run;
  try {
    const std::optional<std::string> text = ReadRequestText(run, request_path);
    if (!text) throw std::runtime_error("request file vanished");
    state.request = json::CreateJsonObject(*text);
  } catch (const std::exception&) {
    run.Log(kLogJsonObject);
    return;
  }
  try {
    run.userpath = tables::UserPathFrom(tables::ReadClaveCfg(run).mainpath);
  } catch (const std::exception&) {
    run.Log(kLogClaveReopen);
  }
  const xbase::Structure::Member* user = state.request->Find("user");
  run.user = user != nullptr && user->value.is_character() ? user->value.text() : "01";
  Dispatch(state);
}

}  // namespace

std::string BuiltInDriveCommand(RunContext& run) {
  const platform::IniFile ini = platform::IniFile::Load(run.fs(), run.WorkingFile("Borvel.Ini"));
  return "net use F: \\\\" + ini.GetOr("Drive", "Server", "") + "\\" +
         ini.GetOr("Drive", "Share", "") + " /user:" + ini.GetOr("Drive", "User", "") + " " +
         ini.GetOr("Drive", "Password", "");
}

void GenerarReporte(RequestState& state, const std::optional<std::string>& p1) {
  RunContext& run = state.run;
  StepScope step(state.trail, "GENERAREPORTE");
  const std::string log_path = LogPath(run);
  try {
    if (!run.fs().Exists(log_path)) run.fs().Append(log_path, "", /*create=*/true);
  } catch (const std::exception&) {
    // Step 14 then finds no log and drops the run's lines.
  }

  if (!p1) {
    run.Log(kLogNoArgument);
    AppendLogText(run);
    return;
  }
  run.ApplyProcessSettings();
  // One read of the program's settings serves each setting taken from it.
  const platform::IniFile settings = tables::ReadProgramSettings(run, run.working_folder());
  tables::ApplyLockWaitSetting(run, settings);
  tables::ApplyLetterCaseSetting(run, settings);

  const std::optional<std::string> response_path = ResponsePathFor(*p1);
  if (!response_path) {
    run.Log(kLogNoPosInPath);
    AppendLogText(run);
    return;
  }
  const std::string response_file = run.Resolve(*response_path);
  bool response_created = true;
  try {
    run.fs().Open(response_file, platform::OpenMode::kCreateOrTruncate);
  } catch (const std::exception&) {
    response_created = false;  // nothing will be written; the run goes on for its log
  }

  auto finish = [&] {
    if (response_created) {
      try {
        platform::WriteWholeFile(run.fs(), response_file, state.answer);
      } catch (const std::exception&) {
        // The client sees the empty response file of step 6.
      }
    }
    AppendLogText(run);
  };

  if (!run.fs().Exists(tables::ClavePath(run))) {
    state.answer = kAnswerUserNotEnabled;
    run.Log(kLogNoClave);
    return finish();
  }
  const tables::ClaveConfig config = tables::ReadClaveCfg(run);
  run.userpath = tables::UserPathFrom(config.mainpath);
  run.suc = config.sucursal;
  run.pv = config.ptovta;

  if (!DriveCheck(run, config.netuse)) {
    state.answer = kAnswerDriveUnreachable;
    run.Log(kLogDriveUnreachable);
    return finish();
  }
  try {
    StartSqlLayer(state);
  } catch (const sql::RunAborted&) {
    // The run ends here: the response file stays empty, the tables are closed, and the log
    // keeps what the run met so far.
    tables::Cerrar(run);
    AppendLogText(run);
    return;
  }

  state.answer = kAnswerNotExecuted;
  if (!run.fs().Exists(run.Resolve(*p1))) {
    state.answer = kAnswerRequestMissing;
    run.Log(kLogRequestMissing);
    return finish();
  }
  try {
    ReadAndDispatch(state, *p1);
  } catch (const sql::RunAborted& aborted) {
    // The server went away mid-run and could not be reached again: the run ends with its
    // tables closed, the reason logged, and the failure answer the handler left (never a
    // saved document: handlers answer success only once everything is written).
    tables::Cerrar(run);
    run.Log(aborted.what());
  }
  finish();
}

}  // namespace morvento::request
