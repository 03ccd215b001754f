#include "request/save_quotation.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "business/code_counter.h"
#include "business/pack_quantity.h"
#include "request/cart_answer.h"
#include "request/cart_request.h"
#include "request/cart_session.h"
#include "request/order_numbering.h"
#include "sql/connection_setup.h"
#include "sql/data_source.h"
#include "sql/sql_literal.h"
#include "sql/sql_query.h"
#include "xbase/core/text.h"

namespace morvento::request {

namespace {

using xbase::Value;

constexpr std::string_view kQuotationRefused = "Solicitud de presupuesto no grabada: ";
constexpr std::string_view kWebSeller = "WEBULT";
constexpr std::string_view kNoTotal = "0";
// Selects no row: the dataset learns its columns without fetching the table.
constexpr std::string_view kNoRows = "1=2";

struct QuotationLine {
  std::string code;     // `RCod`
  std::string article;  // `RPro`
  double quantity = 0;  // `RCan`, `RCanAux`
  std::string group;    // `RRub`
};

// One transaction on the shared connection: rolled back unless committed.
class SqlTransaction {
 public:
  explicit SqlTransaction(sql::SqlDataSource& data_source) : data_source_(data_source) {
    open_ = data_source_.BeginTrans();
  }
  ~SqlTransaction() {
    if (open_) data_source_.RollbackTrans();
  }
  SqlTransaction(const SqlTransaction&) = delete;
  SqlTransaction& operator=(const SqlTransaction&) = delete;
  bool open() const { return open_; }
  bool Commit() {
    open_ = false;
    return data_source_.CommitTrans();
  }

 private:
  sql::SqlDataSource& data_source_;
  bool open_ = false;
};

class QuotationWriter {
 public:
  QuotationWriter(tables::RunContext& run, const CartRequest& cart)
      : run_(run), session_(run, cart) {}

  std::optional<CartAnswer> Save();

 private:
  bool Refuse(const std::string& reason) {
    run_.Log(std::string(kQuotationRefused) + reason);
    return false;
  }
  bool Prepare();
  void ReadLines();
  bool WriteLine(const QuotationLine& line, const QuotationNumbers& numbers,
                 const std::string& line_code);
  bool WriteHeader(const QuotationNumbers& numbers);  // GRABASOLIP
  // The failure that stopped the transaction, or nothing when it was committed.
  std::optional<std::string> WriteOnce(const QuotationNumbers& numbers);
  // How many rows of `table` carry this request's unique code in `code_column`; nothing when
  // that cannot be told.
  std::optional<long> RowsOfRequest(const sql::Dataset& table, std::string_view code_column,
                                    const QuotationNumbers& numbers);
  bool WriteAll(const QuotationNumbers& numbers);

  tables::RunContext& run_;
  CartSession session_;
  tables::MyDbfDataSet* paramven_ = nullptr;
  std::shared_ptr<sql::Dataset> lines_table_;
  std::shared_ptr<sql::Dataset> headers_;
  CustomerFacts customer_;
  std::string online_id_;
  std::uint32_t point_record_ = 0;
  std::vector<QuotationLine> lines_;
};

bool QuotationWriter::Prepare() {
  paramven_ = session_.OpenDbf("Ventas\\ParamVen");
  lines_table_ = session_.Open("Ventas\\RenSolPr");
  headers_ = session_.Open("Ventas\\SoliPres");
  if (!paramven_ || !lines_table_ || !headers_ || !session_.Open("Stock\\Articulo")) {
    return Refuse("una tabla no esta disponible");
  }
  if (run_.sql() == nullptr || !run_.sql()->data_source) return Refuse("no hay conexion SQL");
  online_id_ = session_.Parameter("Comunica\\ParamOnL", "PID").text();
  std::optional<CustomerFacts> customer = session_.FindCustomer();
  if (!customer) return Refuse("cliente \"" + session_.cart().customer + "\" no encontrado");
  customer_ = *customer;
  // The number is built from the run's point of sale, which a given `pv` has replaced.
  point_record_ = LocateSalesRecord(*paramven_, "SUC+PV");
  if (point_record_ == 0) {
    return Refuse("no hay parametros del punto de venta " + run_.suc + " " + run_.pv);
  }
  lines_table_->ReQuery("*", kNoRows);
  headers_->ReQuery("*", kNoRows);
  return true;
}

void QuotationWriter::ReadLines() {
  std::string code = " ";
  for (const CartItem& item : session_.cart().items) {
    code = business::Incremi(code);
    lines_.push_back(
        {code, item.code,
         business::TransBul(run_, item.code, item.quantity, business::PackDirection::kToPacks),
         session_.LookUpArticle(item.code).group});
  }
}

bool QuotationWriter::WriteLine(const QuotationLine& line, const QuotationNumbers& numbers,
                                const std::string& line_code) {
  sql::Dataset& t = *lines_table_;
  t.AppendBlank();
  t.Replace("RUCod", Value(online_id_ + line_code));
  t.Replace("RParte", Value(session_.parte()));
  t.Replace("RHora", Value(session_.time()));
  t.Replace("RIdol", Value(online_id_));
  t.Replace("RPro", Value(line.article));
  t.Replace("RCan", Value(line.quantity));
  t.Replace("RCanAux", Value(line.quantity));
  t.Replace("RSol", Value(online_id_ + numbers.unique_code));
  t.Replace("RRub", Value(line.group));
  t.Replace("RUser", Value(session_.cart().user));
  t.Replace("RCod", Value(line.code));
  return t.UnLock();
}

bool QuotationWriter::WriteHeader(const QuotationNumbers& numbers) {
  sql::Dataset& t = *headers_;
  t.AppendBlank();
  t.Replace("SUCod", Value(online_id_ + numbers.unique_code));
  t.Replace("SNum", Value(numbers.number));
  t.Replace("SFecha", Value(session_.today()));
  t.Replace("SCli", Value(session_.cart().customer));
  t.Replace("SVen", Value(kWebSeller));
  t.Replace("SParte", Value(session_.parte()));
  t.Replace("SHora", Value(session_.time()));
  t.Replace("SState", Value(" "));
  t.Replace("SIdOl", Value(online_id_));
  t.Replace("SUser", Value(session_.cart().user));
  return t.UnLock();
}

std::optional<std::string> QuotationWriter::WriteOnce(const QuotationNumbers& numbers) {
  SqlTransaction transaction(*run_.sql()->data_source);  // BEGINTRANS
  if (!transaction.open()) return "no se pudo abrir la transaccion";
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (!WriteLine(lines_[i], numbers, numbers.line_codes[i]))
      return "no se pudo grabar un renglon";
  }
  if (!WriteHeader(numbers)) return "no se pudo grabar el encabezado";
  if (!transaction.Commit()) return "no se pudo confirmar la transaccion";  // ENDTRANS
  return std::nullopt;
}

std::optional<long> QuotationWriter::RowsOfRequest(const sql::Dataset& table,
                                                   std::string_view code_column,
                                                   const QuotationNumbers& numbers) {
  const auto* query = dynamic_cast<const sql::SqlQuery*>(&table);
  if (query == nullptr) return std::nullopt;
  try {
    const std::optional<sql::Cell> count = run_.sql()->data_source->QueryValue(
        "Select Count(*) from " + query->table_name() + " where " + std::string(code_column) + "=" +
        sql::TransValue(Value(online_id_ + numbers.unique_code)));
    if (!count || !*count) return std::nullopt;
    return std::atol((*count)->c_str());
  } catch (const sql::SqlError&) {
    return std::nullopt;
  }
}

// The rows of a quotation request go out in one transaction. When the connection drops on the
// way, none of the statements is re-sent as it was: an insert whose answer was lost may have
// been carried out. The server keeps a transaction whole or not at all, and the request's
// unique code is in its header and in every line; so after one reconnect the rows tell what
// happened: the header there, the commit went through and the request is saved; no row of it,
// nothing was kept and the whole transaction is written once more. Lines without their header
// (tables that do not keep transactions) are left as they are and the request is refused:
// writing it again would store them twice.
bool QuotationWriter::WriteAll(const QuotationNumbers& numbers) {
  std::optional<std::string> failure = WriteOnce(numbers);
  if (!failure) return true;
  sql::SqlDataSource& data_source = *run_.sql()->data_source;
  if (!data_source.last_error() || !data_source.last_error()->IsServerGone()) {
    return Refuse(*failure);
  }
  if (sql::Reconnect(data_source) != sql::Reconnection::kBack) {
    return Refuse(*failure + "; el servidor SQL no responde");
  }
  const std::optional<long> headers = RowsOfRequest(*headers_, "SUCod", numbers);
  const std::optional<long> lines = RowsOfRequest(*lines_table_, "RSol", numbers);
  if (!headers || !lines) return Refuse(*failure + "; no se pudo saber si quedo grabada");
  if (*headers > 0) return true;
  if (*lines > 0) return Refuse(*failure + "; quedaron renglones sin encabezado");
  lines_table_->ReQuery("*", kNoRows);
  headers_->ReQuery("*", kNoRows);
  failure = WriteOnce(numbers);
  return !failure || Refuse(*failure);
}

std::optional<CartAnswer> QuotationWriter::Save() {
  if (!Prepare()) return std::nullopt;
  ReadLines();
  std::optional<QuotationNumbers> numbers =
      TakeQuotationNumbers(run_, *paramven_, point_record_, run_.pv, lines_.size());
  if (!numbers) {
    Refuse("no se pudieron tomar los numeros de la solicitud");
    return std::nullopt;
  }
  if (!WriteAll(*numbers)) return std::nullopt;
  return CartAnswer{numbers->number, session_.cart().cart, customer_.name, customer_.email,
                    std::string(kNoTotal)};
}

}  // namespace

void GeneraSoliPresNew(RequestState& state) {
  tables::RunContext& run = state.run;
  state.answer = RefusedCartAnswer(CartKind::kQuotation);
  const CartReading reading = ReadCart(*state.request);
  if (!reading.cart) {
    run.Log(std::string(kQuotationRefused) + reading.refusal);
    return;
  }
  try {
    QuotationWriter writer(run, *reading.cart);
    if (std::optional<CartAnswer> saved = writer.Save()) {
      state.answer = SavedCartAnswer(CartKind::kQuotation, *saved);
    }
  } catch (const std::exception& error) {
    run.Log(std::string(kQuotationRefused) + error.what());
  }
}

}  // namespace morvento::request
