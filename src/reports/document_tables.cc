#include "reports/document_tables.h"

#include <exception>

#include "tables/name_file.h"

namespace morvento::reports {

namespace {

struct DocumentTable {
  std::string_view logical_name;
  std::string_view order;  // empty: the table's first order
};

constexpr DocumentTable kDocumentTables[] = {
    {"Cobranza\\Recibo", "Recicod"},
    {"Cobranza\\ReciDeta", "Recdecod"},
    {"Cobranza\\Obsereci", "Obsereci"},
    {"Ventas\\Clientes", "CliCod"},
    {"Ventas\\Cuotas", ""},
    {"Ventas\\Facturas", "FacCod"},
    {"Ventas\\RenFac", "RengloF"},
    {"Ventas\\FECaeFac", "CodFac"},
    {"Ventas\\FEXmlFac", "CodFac"},
    {"Ventas\\FEXml", "UniCodi"},
    {"Ventas\\FicPenFa", ""},
    {"Principa\\Localida", ""},
    {"Principa\\Provinci", ""},
    {"Ventas\\LeyeFac", "LeyeFac"},
    {"Ventas\\FactuCon", ""},
    {"Ventas\\FeDesign", ""},
    {"Ventas\\IvaVen", "IvaVFac"},
    {"Ventas\\DetaCre", ""},
    {"Ventas\\DebiDeta", ""},
    {"Caja\\Monedas", ""},
    {"Bancos\\Bancos", ""},
    {"Stock\\Rubros", ""},
    {"Stock\\ArtiEcu", ""},
    {"Stock\\Articulo", ""},
    {"Stock\\Atributo", ""},
    {"Ventas\\BoniCon", ""},
    {"Principa\\Parametr", ""},
    {"Ventas\\Vendedor", "VenCod"},
    {"Caja\\Tarjetas", "TarCod"},
    {"Ventas\\HisRemi", "Hiscod"},
    {"Principa\\Sucursal", "SucuCod"},
};

constexpr std::string_view kDefaultDesignBranch = "00";

void OpenOne(tables::RunContext& run, const DocumentTable& table) {
  try {
    // The document steps read every table as a dataset: a table the catalogue leaves to plain
    // work areas is opened as a DBF dataset.
    tables::OpenOptions options;
    if (tables::ResolveTableKind(run, table.logical_name) == sql::TableKind::kDos) {
      options.kind = "DBF";
    }
    tables::TableHandle handle = tables::NameFile(run, table.logical_name, options);
    if (handle.dataset && !table.order.empty()) handle.dataset->OrdSetFocus(table.order);
  } catch (const std::exception& error) {
    run.Log("No se puede abrir " + std::string(table.logical_name) + ": " + error.what());
  }
}

// The branch comes from a client's code, so it is compared field by field, never put into an
// expression text.
bool LocateDesign(sql::Dataset& design, std::string_view branch) {
  for (design.GoTop(); !design.Eof(); design.Skip()) {
    if (design.Field("PSUC").text() == branch) return true;
  }
  return false;
}

}  // namespace

void OpenDocumentTables(tables::RunContext& run, std::string_view branch) {
  for (const DocumentTable& table : kDocumentTables) OpenOne(run, table);
  const auto design = run.TableVariable("FEDESIGN");
  if (!design) return;
  if (!LocateDesign(*design, branch)) LocateDesign(*design, kDefaultDesignBranch);
}

}  // namespace morvento::reports
