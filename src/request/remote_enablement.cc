/*
 * Records a supervisor's approval or rejection on a pending `Ventas\Exedo` record. HabilOnLine
 * reads the members, turns the id into a number and opens the table. Decision::Decide finds the
 * record by web id, locks it, checks that the request is still pending and that the user may
 * decide its kind, writes the decision and then marks the SQL copy. Selective and CheckUserHabi
 * read the user tables through OpenedTable, which closes each table on scope exit.
 */
#include "request/remote_enablement.h"

#include <memory>
#include <optional>

#include "json/json_text.h"
#include "request/fixed_texts.h"
#include "sql/scoped_error_policy.h"
#include "tables/my_dbf_dataset.h"
#include "tables/name_file.h"
#include "xbase/core/runtime_error.h"
#include "xbase/core/text.h"

namespace morvento::request {

namespace {

using xbase::operator""_cp1252;

constexpr std::string_view kNotFound = "Registro no encontrado";
constexpr std::string_view kAlreadyProcessed =
    "La Solicitud ya había sido procesada por otro Usuario"_cp1252;
constexpr std::string_view kDecided = "ok";
constexpr std::string_view kNotAuthorised = "Usuario no autorizado a habilitar.";
constexpr std::string_view kApprove = "Aprobar";

// The kinds of request, in the order they are tried.
constexpr std::string_view kKinds[] = {"LIS", "DES", "ART", "BON", "CLI", "CL2", "MAS", "CHE",
                                       "REM", "INT", "NCR", "F6",  "CUO", "RWM", "AJU"};

// A table opened for the request and closed when it is done.
class OpenedTable {
 public:
  OpenedTable(tables::RunContext& run, std::string_view logical_name) {
    tables::OpenOptions options;
    options.private_variable = true;
    dataset_ = tables::NameFile(run, logical_name, options).dataset;
  }
  ~OpenedTable() {
    // The dataset is closed even when an exception leaves the scope; copying is deleted so that no
    // two objects close the same dataset.
    if (dataset_ != nullptr) dataset_->Close();
  }
  OpenedTable(const OpenedTable&) = delete;
  OpenedTable& operator=(const OpenedTable&) = delete;
  sql::Dataset* get() const { return dataset_.get(); }
  sql::Dataset* operator->() const { return dataset_.get(); }

 private:
  std::shared_ptr<sql::Dataset> dataset_;
};

// The number of the digits `id` begins with (after leading blanks), as VAL reads them; nothing
// when it begins with no digit.
std::optional<double> RequestId(std::string_view id) {
  // Examples: "  123AB" gives 123; "A1", "-5" and an empty id give nothing; digits after the first
  // non-digit are ignored.
  std::size_t i = 0;
  while (i < id.size() && id[i] == ' ') ++i;
  double number = 0;
  bool any = false;
  for (; i < id.size() && id[i] >= '0' && id[i] <= '9'; ++i) {
    number = number * 10 + (id[i] - '0');
    any = true;
  }
  if (!any) return std::nullopt;
  return number;
}

// A user table that does not open, a failed query or a missing row all count as not selective, so
// such a user may decide any kind.
bool Selective(tables::RunContext& run, const std::string& user) {
  OpenedTable users(run, "Principa\\Users");
  if (users.get() == nullptr) return false;
  if (!users->ReQuery("*", "UNum=?", "", {xbase::Value(user)}) || users->Eof()) return false;
  return users->Field("USELHABI").logical();
}

// The seek value for the id in the tag's key type: a character key (such as STR(EWEBID,10))
// is sought as the number right-aligned in the key's width.
xbase::Value SeekValue(tables::RunContext& run, tables::MyDbfDataSet& exedo, double id) {
  // Must follow the OrdSetFocus in Decide: the key expression is taken from the current area's
  // controlling order and evaluated on the top record to learn its type and width. Example: key
  // STR(EWEBID,10) and id 42 give "42" padded with eight blanks on the left.
  exedo.Select();
  xbase::WorkArea& area = run.areas().Current();
  area.GoTop();
  const xbase::Value key = run.Evaluate(area.OrdKey());
  if (!key.is_character()) return xbase::Value(id);
  return xbase::Value(
      xbase::PadLeft(std::to_string(static_cast<long long>(id)), key.text().size()));
}

std::string Answer(std::string_view result, std::string_view id, std::string_view message) {
  return "{\"result\": \"" + json::JsonFormat(result) + "\", \"id\": \"" + json::JsonFormat(id) +
         "\", \"habionline\": \"" + std::string(message) + "\"}\r\n";
}

class Decision {
 public:
  Decision(tables::RunContext& run, std::string result, std::string user)
      : run_(run), result_(std::move(result)), user_(std::move(user)) {}

  // The message of the answer; nothing when the record could not be locked.
  std::optional<std::string_view> Decide(tables::MyDbfDataSet& exedo, double id) {
    exedo.OrdSetFocus("Webid");
    // An unknown id answers not found without taking any lock.
    if (!exedo.Seek(SeekValue(run_, exedo, id))) return kNotFound;
    // Read before locking, so the users table is never opened while the record is held.
    const bool selective = Selective(run_, user_);
    // A refused lock yields nothing, which HabilOnLine turns into the not-executed answer.
    if (!exedo.BlockREc()) {
      run_.Log("No se pudo bloquear la solicitud " + std::to_string(exedo.RecNo()) + " de " +
               exedo.alias());
      return std::nullopt;
    }
    // Every early return releases the lock it took.
    if (xbase::AllTrim(exedo.Field("ECLI").text()).empty() || exedo.Field("EHIZO").logical()) {
      exedo.UnLock();
      return kAlreadyProcessed;
    }
    if (selective && !CheckUserHabi(run_, user_, exedo.Field("ETIPO").text())) {
      exedo.UnLock();
      return kNotAuthorised;
    }
    // EHABI becomes true only when the result matches "Aprobar" under TextMatches; any other
    // result records a rejection.
    exedo.Replace("EHABI", xbase::Value(xbase::TextMatches(result_, kApprove)));
    exedo.Replace("EHIZO", xbase::Value(true));
    exedo.Replace("EFOR", xbase::Value(" "));
    // Unlocked before the SQL call, so the record is not held while the server is contacted.
    exedo.UnLock();
    // The SQL key comes from the record's `EWEBID` field, not from the parsed id.
    MarkSqlCopy(exedo.Field("EWEBID").number());
    return kDecided;
  }

 private:
  void MarkSqlCopy(double web_id) {
    // Without a positive web id or a SQL data source, the decision is kept only in the dBase
    // record.
    if (web_id <= 0 || run_.sql() == nullptr || !run_.sql()->data_source) return;
    const std::string statement = "Update ventas_exedojsn set EHizo=1 where KeyId=" +
                                  std::to_string(static_cast<long long>(web_id));
    sql::SqlDataSource& data_source = *run_.sql()->data_source;
    bool done = false;
    try {
      // The tolerant policy lasts only for this statement; a false result or an exception is
      // logged the same way.
      const sql::ScopedErrorPolicy tolerant = sql::ScopedErrorPolicy::Tolerant(data_source);
      done = data_source.Execute(statement);
    } catch (const std::exception&) {
      done = false;
    }
    if (!done) run_.Log("No se pudo marcar la copia de la solicitud: " + statement);
  }

  tables::RunContext& run_;
  std::string result_;
  std::string user_;
};

}  // namespace

std::string EnablementFlag(std::string_view kind) {
  // The first code that matches wins. Example: "LISTA" gives "UHLIS" and "F6X" gives "UHF6"; a
  // kind that matches none gives an empty flag.
  for (std::string_view code : kKinds) {
    if (xbase::TextMatches(kind, code)) return "UH" + std::string(code);
  }
  return {};
}

bool CheckUserHabi(tables::RunContext& run, const std::string& user, std::string_view kind) {
  const std::string flag = EnablementFlag(kind);
  // An unknown kind is never enabled, so a selective user cannot decide it.
  if (flag.empty()) return false;
  OpenedTable attributes(run, "Principa\\UserAtri");
  if (attributes.get() == nullptr) return false;
  if (!attributes->ReQuery("*", "UNumUsr=?", "", {xbase::Value(user)}) || attributes->Eof()) {
    return false;
  }
  return attributes->Field(flag).logical();
}

void HabilOnLine(RequestState& state) {
  tables::RunContext& run = state.run;
  const xbase::Structure& request = *state.request;
  const xbase::Value& result = request.Get("result");
  const xbase::Value& id = request.Get("id");
  const xbase::Value& suc = request.Get("suc");
  const xbase::Value& pv = request.Get("pv");
  const xbase::Value& user = request.Get("user");
  // Only `id` must be text; a `result` that is not text becomes empty, and a `user` that is not
  // text falls back to the run's user.
  if (!id.is_character()) {
    throw xbase::RuntimeError("Argument error", "BASE", "HABILONLINE:ID", 1);
  }
  // `suc` and `pv` replace the run's branch and point of sale only when they are text.
  if (suc.is_character()) run.suc = suc.text();
  if (pv.is_character()) run.pv = pv.text();
  const std::string result_text = result.is_character() ? result.text() : std::string();
  const std::string user_text = user.is_character() ? user.text() : run.user;

  // An id with no leading digits answers not found without opening the table.
  std::optional<std::string_view> message = kNotFound;
  if (const std::optional<double> number = RequestId(id.text())) {
    std::shared_ptr<sql::Dataset> dataset = tables::NameFile(run, "Ventas\\Exedo").dataset;
    auto* exedo = dynamic_cast<tables::MyDbfDataSet*>(dataset.get());
    if (exedo == nullptr || !exedo->IsOpen()) {
      run.Log("No se pudo abrir Ventas\\Exedo");
      state.answer = kAnswerNotExecuted;
      return;
    }
    Decision decision(run, result_text, user_text);
    message = decision.Decide(*exedo, *number);
    exedo->Close();
  }
  // A refused lock answers kAnswerNotExecuted in place of the JSON answer.
  state.answer =
      message ? Answer(result_text, id.text(), *message) : std::string(kAnswerNotExecuted);
}

}  // namespace morvento::request
