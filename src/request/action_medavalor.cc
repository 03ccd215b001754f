/*
 * Answers one lookup: reads the six required members, refuses an unopened table at a location that
 * fails the check, then runs MedaValorE and pairs each requested field name with the value it
 * returned.
 */
#include "request/action_medavalor.h"

#include "request/fixed_texts.h"
#include "request/medavalor_answer.h"
#include "tables/medavalore.h"
#include "tables/table_opener.h"

namespace morvento::request {

void ActionMedaValor(RequestState& state) {
  tables::RunContext& run = state.run;
  const xbase::Structure& request = *state.request;
  // The members are required; a missing one is a run-time error of the request, as for any
  // caller of the lookup.
  const xbase::Value& table = request.Get("table");
  const xbase::Value& folder = request.Get("folder");
  const xbase::Value& fields = request.Get("fields");
  const xbase::Value& find = request.Get("find");
  const xbase::Value& lon = request.Get("lon");
  const xbase::Value& orden = request.Get("orden");
  // Refused only when all four hold; a table already open in the run, or a table or folder that is
  // not text, skips the location check.
  if (table.is_character() && !run.areas().IsOpen(table.text()) && folder.is_character() &&
      !tables::IsSafeTableLocation(folder.text(), table.text())) {
    state.answer = kAnswerTableNotOpened;
    run.Log(std::string(kLogBrowseTableMissing) + " " + folder.text() + "\\" + table.text());
    return;
  }
  std::vector<std::string> keys;
  xbase::Value lookup_fields = fields;
  if (fields.is_array()) {
    for (const xbase::Value& entry : fields.array()) {
      keys.push_back(entry.is_character() ? entry.text() : std::string());
    }
  }
  const xbase::Value result =
      tables::MedaValorE(run, table, orden, lookup_fields, find, lon, folder);
  std::vector<xbase::Value> values;
  // An array result gives one value per requested field; any other result stays one value, paired
  // with the single key added below.
  if (result.is_array()) {
    values = result.array();
  } else {
    values.push_back(result);
  }
  if (!fields.is_array()) keys.push_back(fields.is_character() ? fields.text() : std::string());
  state.answer = MedaValorAnswer(keys, values);
}

}  // namespace morvento::request
