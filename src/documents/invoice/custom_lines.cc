// The installation's custom lines of the electronic invoice (Ventas\FELineas, kept in MySQL):
// loaded once per document, each evaluated as an expression on every page.
#include <exception>

#include "documents/invoice/assembly_steps.h"
#include "documents/invoice/voucher_tables.h"
#include "tables/name_file.h"
#include "xbase/core/number_format.h"
#include "xbase/core/text.h"

namespace morvento::documents::invoice {

namespace {

std::string AsText(const xbase::Value& value) {
  if (value.is_character()) return value.text();
  if (value.is_numeric()) return xbase::FormatNumberTrimmed(value.number(), 30, 2);
  if (value.is_date()) return xbase::Dtoc(value.date(), xbase::DateSettings::Process());
  if (value.is_logical()) return value.logical() ? ".T." : ".F.";
  return {};
}

std::vector<CustomLine> ReadRows(sql::Dataset& rows) {
  std::vector<CustomLine> lines;
  for (rows.GoTop(); !rows.Eof(); rows.Skip()) {
    CustomLine line;
    line.key = static_cast<long>(Number(rows, "KeyId"));
    line.branch = Trimmed(rows, "FSUC");
    line.point_of_sale = Trimmed(rows, "FPV");
    line.expression = Trimmed(rows, "FLINE");
    line.font_size = xbase::ParseDecimal(Trimmed(rows, "FFONT"));
    line.bold = Flag(rows, "FBOLD");
    line.left = Number(rows, "FLEFT");
    line.top = Number(rows, "FTOP");
    lines.push_back(line);
  }
  return lines;
}

}  // namespace

void LoadCustomLines(VoucherAssembly& v) {
  tables::RunContext& run = v.run;
  if (run.sql() == nullptr) return;  // a run without its database has no custom lines
  try {
    tables::OpenOptions options;
    options.private_variable = true;
    const std::optional<tables::TableHandle> handle =
        tables::NameFileSql(run, "Ventas\\FELineas", options);
    if (!handle || !handle->dataset) return;
    handle->dataset->ReQuery("*");
    v.doc.custom_lines = ReadRows(*handle->dataset);
    handle->dataset->Close();
  } catch (const std::exception& error) {
    run.Log(std::string("No se pueden leer las lineas de Ventas\\FELineas: ") + error.what());
    return;
  }
  // A line that cannot be evaluated is left out and logged; the document goes on.
  v.doc.evaluate_line = [&run](const CustomLine& line,
                               const CustomLineValues& values) -> std::optional<std::string> {
    run.SetValue("NOMVENDE", xbase::Value(values.seller_name));
    run.SetValue("LACOPIO", xbase::Value(values.stockpile));
    run.SetValue("PORSITOTA", xbase::Value(values.total));
    run.SetValue("FECFAC", xbase::Value(values.date));
    try {
      return AsText(run.Evaluate(line.expression));
    } catch (const std::exception& error) {
      run.Log("Error en linea FELineas " + std::to_string(line.key) + ": " + error.what());
      return std::nullopt;
    }
  };
}

}  // namespace morvento::documents::invoice
