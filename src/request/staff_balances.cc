#include "request/staff_balances.h"

#include "json/json_text.h"
#include "request/function_members.h"
#include "request/query_tables.h"
#include "sql/sql_error.h"
#include "sql/sql_query.h"
#include "tables/name_file.h"
#include "xbase/core/text.h"

namespace morvento::request {

namespace {

using tables::RunContext;
using xbase::FieldDefinition;
using xbase::Value;

// Employees of the hidden point of sale are seen only from it.
constexpr std::string_view kEmployeeFilter = "(PPV#HIDEPV .OR. PV=HIDEPV)";
constexpr int kNameWidth = 30;  // PNom
constexpr int kBalanceWidth = 18;

// The columns of `Cobranza\Pronosti` that have a dBase counterpart, then `PNom`. The work
// table needs `PCli`, `PTotal` and `PLeg`; a site whose table lacks one cannot answer.
std::vector<FieldDefinition> PronostiFields(RunContext& run) {
  const tables::TableHandle handle =
      tables::NameFile(run, "Cobranza\\Pronosti", {.private_variable = true});
  auto* query = dynamic_cast<sql::SqlQuery*>(handle.dataset.get());
  std::vector<FieldDefinition> fields;
  std::vector<sql::FieldDescription> described;
  try {
    if (query != nullptr) described = query->DBStruct();
  } catch (const sql::SqlError&) {
    // No such table on the server: the work table lacks its fields, which the caller reports.
  }
  for (const sql::FieldDescription& f : described) {
    if (f.name != "PNOM") fields.push_back({f.name, f.type, f.length, f.decimals});
  }
  fields.push_back({"PNOM", 'C', kNameWidth, 0});
  return fields;
}

bool HasField(const std::vector<FieldDefinition>& fields, std::string_view name) {
  for (const FieldDefinition& f : fields) {
    if (xbase::Upper(f.name) == name) return true;
  }
  return false;
}

// One work record per employee, with the balance at the request's branch and
// point of sale.
void CollectBalances(RunContext& run, xbase::WorkArea& pronosti) {
  xbase::WorkArea& saldos = OpenQueryTable(run, "Personal\\SaldoPV", "SalEmp");
  xbase::WorkArea& empleados = OpenQueryTable(run, "Personal\\Empleado", "EmpNom");
  // The filter reads the fields of the current area: Empleado stays current while it is
  // walked (the other areas are moved without selecting them).
  const xbase::Expression filter = run.Compile(kEmployeeFilter);
  run.areas().Select(empleados.number());
  empleados.SetFilter([&run, &filter] { return filter.EvaluateCondition(run.resolver()); });
  const std::size_t pcod = FieldIndex(empleados, "PCOD"), pnom = FieldIndex(empleados, "PNOM"),
                    plegajo = FieldIndex(empleados, "PLEGAJO");
  const std::size_t ssaldo = FieldIndex(saldos, "SSALDO");
  const std::size_t pcli = FieldIndex(pronosti, "PCLI"), ptotal = FieldIndex(pronosti, "PTOTAL"),
                    pleg = FieldIndex(pronosti, "PLEG"), pnom_work = FieldIndex(pronosti, "PNOM");
  const int code_width = pronosti.table().fields()[pcli].length;
  for (empleados.GoTop(); !empleados.Eof(); empleados.Skip(1)) {
    // The relation "PCOD+SUC+PV": a seek of the employee's record at this branch and point.
    const std::string key = TextAt(empleados, pcod) + run.suc + run.pv;
    const bool found = saldos.Seek(Value(key), /*soft=*/false);
    const double balance = found ? NumberAt(saldos, ssaldo) : 0.0;
    const std::string name = TextAt(empleados, pnom);
    pronosti.AppendBlank();
    pronosti.FieldPut(pcli, Value(xbase::PadRight(name, static_cast<std::size_t>(code_width))));
    pronosti.FieldPut(ptotal, Value(balance));
    pronosti.FieldPut(pnom_work, Value(name));
    pronosti.FieldPut(pleg, Value(TextAt(empleados, plegajo)));
  }
  pronosti.Flush();
}

// The answer: the employees whose balance is not 0, in the order of their names.
std::string BalancesAnswer(xbase::WorkArea& pronosti) {
  const std::size_t pcli = FieldIndex(pronosti, "PCLI"), ptotal = FieldIndex(pronosti, "PTOTAL"),
                    pnom = FieldIndex(pronosti, "PNOM");
  std::string entries;
  pronosti.OrdSetFocus("PronoCli");
  for (pronosti.GoTop(); !pronosti.Eof(); pronosti.Skip(1)) {
    const double balance = NumberAt(pronosti, ptotal);
    if (balance == 0) continue;
    if (!entries.empty()) entries += ",";
    entries += "{\"Codigo\": \"" + json::JsonFormat(TextAt(pronosti, pcli)) + "\", " +
               "\"Descripcion\": \"" + json::JsonFormat(xbase::AllTrim(TextAt(pronosti, pnom))) +
               "\", " + "\"Saldo\": " + AnswerAmount(balance, kBalanceWidth) + "}";
  }
  return "{\"result\": \"ok\", \"Personal\" : [" + entries + "] }\r\n";
}

}  // namespace

void SaldoEmpleados(RequestState& state) {
  RunContext& run = state.run;
  RequiredMember(state, "numemp");
  SetRunBranchPointAndUser(state);
  const std::vector<FieldDefinition> fields = PronostiFields(run);
  if (!HasField(fields, "PCLI") || !HasField(fields, "PTOTAL") || !HasField(fields, "PLEG")) {
    run.Log("Error al abrir Temporal Pronosti");
    return;
  }
  xbase::WorkArea& pronosti = OpenWorkTable(run, "Pronosti", fields);
  pronosti.IndexOn({"PronoCli", "PCLI", "", false, false});
  pronosti.Zap();
  CollectBalances(run, pronosti);
  state.answer = BalancesAnswer(pronosti);
}

}  // namespace morvento::request
