/*
 * Describes every dBase table of the demo installation as plain data. Small helpers build field
 * definitions by xBase type, and Table bundles a folder, a name, a file name, fields and index
 * tags. SalesTables and OtherTables list the tables folder by folder, and AllTables joins the two
 * lists once into a static vector. DemoSchema exposes that vector as a span, and FindDemoTable
 * searches it by logical name. DemoTable's SiblingFile and has_memo answer questions about one
 * table from its file name and fields.
 */
#include "demo_schema.h"

#include <algorithm>

#include "xbase/core/text.h"

namespace morvento::demo {
namespace {

using xbase::FieldDefinition;

// Character field of the given width, with no decimals.
FieldDefinition C(const char* name, int length) { return {name, 'C', length, 0}; }
// Numeric field. In dBase the length counts the sign and the decimal point, so N(6,2) holds at
// most 999.99.
FieldDefinition N(const char* name, int length, int decimals = 0) {
  return {name, 'N', length, decimals};
}
// Dates are stored as eight characters, so every D field has length 8.
FieldDefinition D(const char* name) { return {name, 'D', 8, 0}; }
// A logical value takes one byte.
FieldDefinition L(const char* name) { return {name, 'L', 1, 0}; }
// A memo field is a 10-character pointer into the table's memo file; has_memo looks for this 'M'
// type.
FieldDefinition M(const char* name) { return {name, 'M', 10, 0}; }

// Amounts are N(14,2) throughout the sales tables; unit prices keep more decimals because
// the net price of a VAT-inclusive price is rounded to 5 decimals before it is stored.
FieldDefinition Amount(const char* name) { return N(name, 14, 2); }
// Quantities keep three decimals, for fractional amounts of goods.
FieldDefinition Quantity(const char* name) { return N(name, 12, 3); }
// For example, a price of 121.00 with 21% VAT included is stored as a net price of 100.00000.
FieldDefinition UnitPrice(const char* name) { return N(name, 16, 5); }
// Percentages such as 21.00 fit in N(6,2).
FieldDefinition Rate(const char* name) { return N(name, 6, 2); }

// Builds one table. With no file name given, the file is the upper-cased name plus ".DBF", so
// "Facturas" becomes "FACTURAS.DBF". The tag list defaults to none.
DemoTable Table(const char* folder, const char* name, std::vector<FieldDefinition> fields,
                std::vector<DemoTag> tags = {}, const char* file_name = nullptr) {
  DemoTable t;
  t.folder = folder;
  t.name = name;
  t.file_name = file_name != nullptr ? file_name : xbase::Upper(name) + ".DBF";
  t.fields = std::move(fields);
  t.tags = std::move(tags);
  return t;
}

// The Ventas folder. Tag keys are xBase expressions. For example, "FCLI+DTOS(FFECHA)" joins the
// customer code to the date as YYYYMMDD, so one customer's documents sort by date.
std::vector<DemoTable> SalesTables() {
  std::vector<DemoTable> t;
  t.push_back(
      Table("Ventas", "Clientes",
            {C("CCOD", 7),     C("CRASO", 50),  C("CDIR", 50),   C("CLOC", 5),    C("CDIRLEG", 50),
             C("CLOCLEG", 5),  C("CCP", 8),     C("CTEL", 30),   C("CEMAIL", 60), C("CIVA", 1),
             C("CCUIT", 13),   C("CDNI", 10),   C("CNOMIN", 10), C("CMONE", 5),   C("CDGR", 1),
             C("CREVENTA", 1), Rate("CALIDGR"), L("CARBA"),      C("CVEN", 5),    D("CALTA"),
             M("COBSE")},
            {{"CliCod", "CCOD"}, {"CliRaso", "UPPER(CRASO)"}}));
  // Invoices, notes and receipts all share this table and differ by FCOMPRO. FacTec's
  // IIF(FTER,"T"," ") adds one character either way, so its keys keep the same length.
  t.push_back(Table(
      "Ventas", "Facturas",
      {C("FCOD", 8),    C("FNUM", 12),        D("FFECHA"),      C("FPARTE", 9),   C("FSTATE", 1),
       C("FCOMPRO", 2), C("FTIPO", 1),        C("FPAGO", 1),    C("FCLI", 7),     C("FVEN", 5),
       Amount("FNETO"), Amount("FNOGRA"),     Amount("FTOTAL"), Amount("FSALDO"), C("FDOLAR", 1),
       C("FMONE", 5),   N("FMONECTZ", 12, 4), C("FCODDIR", 3),  C("FUSER", 3),    L("FSTOCK"),
       L("FTER"),       C("FHORA", 8)},
      {{"FacCod", "FCOD"},
       {"FacCli", "FCLI+DTOS(FFECHA)"},
       {"FacTec", "FCLI+FCOMPRO+IIF(FTER,\"T\",\" \")"},
       {"FacFec", "DTOS(FFECHA)"},
       {"FactuP", "FPARTE"}}));
  // RengloF keys on RFAC+RCOD: the 8-character invoice code followed by the one-character RCOD.
  t.push_back(Table("Ventas", "RenFac",
                    {C("RFAC", 8), C("RCOD", 1), C("RPRO", 7), C("RDES", 50), Quantity("RCAN"),
                     Quantity("RECUC"), Quantity("RCANAUX"), UnitPrice("RPRE"), UnitPrice("RIVA"),
                     UnitPrice("RNOGRA"), Rate("RPORC"), C("RATRI", 5), C("RATRI1", 5),
                     N("RBUL", 8, 2), L("RSERVICE"), L("RENTRENOW"), L("RPEDI")},
                    {{"Solofac", "RFAC"}, {"RengloF", "RFAC+RCOD"}}));
  // STR(CNUM,3) right-aligns the instalment number in three characters, so "  2" sorts before "
  // 10" under the same invoice code.
  t.push_back(Table("Ventas", "Cuotas",
                    {C("CFAC", 8), N("CNUM", 3), C("CSTATE", 1), D("CFECHA"), Amount("CVALOR")},
                    {{"CuoFal", "CFAC+CSTATE"}, {"CuoFac", "CFAC+STR(CNUM,3)"}}));
  t.push_back(Table("Ventas", "EntreCre",
                    {C("CFAC", 8), C("CFACAPL", 8), D("CFECHA"), Amount("CVALOR")},
                    {{"EntreFac", "CFAC"}}));
  // CrediFac has only two code fields, indexed on CNC.
  t.push_back(Table("Ventas", "CrediFac", {C("CNC", 8), C("CFAC", 8)}, {{"Crpornc", "CNC"}}));
  t.push_back(Table(
      "Ventas", "IvaVen",
      {C("IFAC", 8), Amount("INETOGRA"), Amount("INETOGRA2"), Amount("INETOGRA3"),
       Amount("INETOGRA4"), Amount("INETOGRA5"), Amount("IIVA1"), Amount("IIVA2"), Amount("IIVA3"),
       Amount("IIVA4"), Amount("IEXENTO"), Amount("IEXENTO2"), Amount("INETONOGRA"),
       Amount("IIMIN"), Amount("IINGBRU"), Amount("IOTRAPER"), Amount("IPERIVA"), Amount("IBRUTO")},
      {{"IvaVFac", "IFAC"}}));
  t.push_back(Table("Ventas", "FECaeFac",
                    {C("FCOD", 8), C("FESTADO", 1), C("FCAE", 14), L("FCAEA"), C("FHORA", 8),
                     C("FTIPOCBTE", 3), D("FVTOCAE")},
                    {{"CodFac", "FCOD+FESTADO"}}));
  t.push_back(Table("Ventas", "FEXmlFac", {C("FCOD", 8), C("FTIPOCBTE", 3), C("FCODXML", 8)},
                    {{"CodFac", "FCOD+FTIPOCBTE"}}));
  t.push_back(Table("Ventas", "FEXml",
                    {C("FUNICODI", 8), D("FFECHA"), M("FXMLSEND"), M("FXMLRECE")},
                    {{"UniCodi", "FUNICODI"}}));
  t.push_back(Table("Ventas", "FicPenFa", {C("FCOD", 8), C("FPRO", 7), Quantity("FCAN")},
                    {{"FicPenFa", "FCOD"}}));
  t.push_back(Table("Ventas", "LeyeFac",
                    {C("LFAC", 8), C("LLEY1", 60), C("LLEY2", 60), C("LLEY3", 60), C("LCONVEN", 30),
                     C("LOCOM", 20)},
                    {{"LeyeFac", "LFAC"}}));
  t.push_back(Table("Ventas", "FactuCon",
                    {C("FCOD", 8), C("FTIPO", 1), C("FMONE", 5), C("FTARJ", 3), C("FPLAN", 8),
                     Amount("FIMPORTE")},
                    {{"FactuCon", "FCOD"}}));
  t.push_back(Table("Ventas", "DetaCre", {C("DFAC", 8), C("DPRO", 5), C("DDESC", 50)},
                    {{"DetaCre", "DFAC+DPRO"}}));
  t.push_back(Table("Ventas", "DebiDeta",
                    {C("DCODND", 8), C("DDESC", 50), Amount("DIMP"), Amount("DNOGRA")},
                    {{"DebiDeta", "DCODND"}}));
  t.push_back(Table("Ventas", "DirecCli",
                    {C("DCLI", 7), C("DCOD", 3), C("DDIR", 50), C("DLOC", 5), L("DSOLOREMI")},
                    {{"Dircli", "DCLI+DCOD"}}));
  t.push_back(Table("Ventas", "Remitos", {C("RCOD", 8), C("RNUM", 12), D("RFECHA"), C("RCLI", 7)},
                    {{"RemCod", "RCOD"}}));
  t.push_back(Table("Ventas", "HisRemi", {C("RCOD", 8), C("RNUM", 12), D("RFECHA"), C("RCLI", 7)},
                    {{"Hiscod", "RCOD"}}));
  t.push_back(Table("Ventas", "HisFacRe", {C("RFAC", 8), C("RREM", 8)}, {{"Hisfacff", "RFAC"}}));
  t.push_back(
      Table("Ventas", "Pedidos",
            {C("PCOD", 8), C("PNUM", 12), D("PFECHA"), D("PENTRE"), C("PCLI", 7), C("PPARTE", 9),
             C("PSUC", 2), C("PPV", 4), Amount("PTOTAL"), C("PVEN", 6), C("PTIPO", 1),
             Amount("PIVA"), C("PHORA", 8), C("PHORACEL", 8), C("PPREV", 1), C("PIDOL", 3)},
            {{"PedCod", "PCOD"}}));
  t.push_back(Table("Ventas", "RenPed",
                    {C("RPED", 8), N("RREN", 4), C("RCOD", 1), C("RPRO", 7), Quantity("RCAN"),
                     Quantity("RHECHO"), Quantity("RCANAUX"), Quantity("RRESTOAUX"),
                     UnitPrice("RPRE"), UnitPrice("RNOGRA"), C("RREMI", 1), C("RRUB", 2),
                     C("RDEP", 3), UnitPrice("RIVA"), L("RDEVO"), C("RN1", 20), C("RN2", 20)},
                    {{"RenPed1", "RPED+STR(RREN,4)"}, {"Renped2", "RPED+RCOD"}}));
  t.push_back(
      Table("Ventas", "FicPenPe",
            {C("FPED", 8), C("FCODREN", 1), C("FPRO", 7), Quantity("FCAN"), C("FIE", 1),
             C("FCOMPRO", 2), C("FFAC", 8), C("FCODRENFAC", 1), C("FDES", 30), C("FPARTE", 9),
             C("FCODMOV", 8), D("FFECHA"), C("FHORA", 8), C("FIDOL", 3), C("FUSER", 3)},
            {{"FicPenPe", "FPED+FCODREN"}, {"Facren", "FCOMPRO+FFAC+FCODRENFAC"}}));
  t.push_back(Table(
      "Ventas", "RegiPaPe",
      {C("RCOD", 8), C("RNUM", 12), D("RFECHA"), C("RPARTE", 9), C("RSTATE", 1), C("RCLI", 7)},
      {{"RegPaFe", "DTOS(RFECHA)"}, {"Parte", "RPARTE"}}));
  t.push_back(Table("Ventas", "PagoPen", {C("FCOD", 8), C("FTIPO", 1), Amount("FTOTAL")},
                    {{"PagoCod", "FCOD"}}));
  t.push_back(Table("Ventas", "Senia",
                    {C("SUCOD", 8), C("SNUM", 12), C("SSUC", 2), D("SFECHA"), C("SPARTE", 9),
                     C("SSTATE", 1), C("SCLI", 7)},
                    {{"SenFec", "DTOS(SFECHA)"}, {"Parte", "SPARTE"}}));
  t.push_back(Table("Ventas", "RenSenia", {C("RSENIA", 8), C("RTIPO", 1), Amount("RTOTAL")},
                    {{"RenSenia", "RSENIA"}}));
  t.push_back(Table("Ventas", "Exedo",
                    {N("EWEBID", 10), C("ECLI", 7), C("ETIPO", 3), L("EHABI"), L("EHIZO"),
                     C("EFOR", 1), D("EFECHA"), C("EUSER", 3), C("EDES", 60)},
                    {{"Webid", "EWEBID"}}));
  // ParamVen and the tables after it down to AlicuDGR pass no tags, so they get no index entries.
  t.push_back(Table("Ventas", "ParamVen",
                    {C("PSUC", 2), C("PPV", 4), C("PPED", 6), N("PNUMP", 8), N("PNUMSLPR", 8),
                     C("PDEPO", 3), C("PMOVPEN", 6), L("PFILSUC")}));
  t.push_back(Table("Ventas", "ParamFac", {L("PFILSUC"), L("PFILPV"), L("PII27"), M("PMEMOPV")}));
  t.push_back(Table("Ventas", "ParamFa2", {L("PFILEMP")}));
  t.push_back(
      Table("Ventas", "FeDesign",
            {C("PSUC", 2),      C("PLOGOPATH", 80),  L("PFANTA"),         L("PLOGOP"),
             L("PLOGOG"),       C("PFANTATEX1", 40), C("PFANTATEX2", 40), C("PFONDOPATH", 80),
             C("PPATHPDF", 80), N("PDIGIITEM", 2),   L("PFONDOG"),        L("PFONDOP"),
             L("PFONDOU"),      C("PITEMPATH", 80),  L("PITEM"),          C("PLEY1", 80),
             C("PLEY2", 80),    N("PCOPIAS", 1),     D("PINICIO"),        L("PNOVEND"),
             L("PNONUMPED"),    L("PNONUMREM"),      L("PIMNOTAART"),     L("PSINRECU"),
             L("PCOLSUBIVA"),   N("PLINEPDF", 3),    L("PPAGOENITE"),     C("PLEFTORIGH", 1),
             L("PNODIRLEG"),    L("PIMPDETPAG"),     L("PANUCANAUX")}));
  t.push_back(Table("Ventas", "AlicuIVA",
                    {D("AFECHA"), Rate("AIN"), Rate("ANOIN"), Rate("AINSER"), Rate("AINSERNO"),
                     Rate("APER1"), Rate("APER2")}));
  t.push_back(Table("Ventas", "AlicuDGR",
                    {D("AFECHA"), Rate("AIN"), Rate("ANOIN"), Amount("ABASEMIN"), L("AACUM")}));
  t.push_back(Table("Ventas", "BoniCon", {C("BCOD", 16), C("RLEY", 30)}, {{"BoniCod", "BCOD"}}));
  t.push_back(Table("Ventas", "Vendedor", {C("VCOD", 5), C("VNOM", 30)}, {{"VenCod", "VCOD"}}));
  // The Ventas tables are returned in the order they were pushed, and DemoSchema keeps that order.
  return t;
}

// The remaining folders: Stock, Principa, Cobranza, Caja, Personal, Comunica, Bancos, Compras and
// Health.
std::vector<DemoTable> OtherTables() {
  std::vector<DemoTable> t;
  // ArtDes keys on UPPER(ADES), so descriptions sort without regard to case.
  t.push_back(Table("Stock", "Articulo",
                    {C("ACOD", 7), C("ADES", 50), C("ASHORTDES", 20), C("ARUB", 2), Amount("APRE"),
                     Rate("AIVA"), L("ASTOAUX"), L("APESA"), N("APESO", 10, 3), L("AESBUL"),
                     N("ANUBUL", 6), L("ANOFRAC"), C("AKMED", 8), Quantity("ASTOCK")},
                    {{"ArtCod", "ACOD"}, {"ArtDes", "UPPER(ADES)"}}));
  t.push_back(Table("Stock", "Rubros", {C("RCOD", 2), C("RDES", 30)}, {{"RubCod", "RCOD"}}));
  t.push_back(Table("Stock", "ArtiEcu",
                    {C("ACOD", 7), L("AACT1"), L("AACT2"), L("AACT3"), L("AACT4"), L("AECUUNI")},
                    {{"ArtiEcu", "ACOD"}}));
  t.push_back(Table("Stock", "Atributo", {C("ACOD", 5), C("ADES", 30)}, {{"AtriCod", "ACOD"}}));
  t.push_back(Table("Stock", "Insumos", {C("ICOD", 7), C("IDES", 50)}, {{"InsuCod", "ICOD"}}));
  t.push_back(Table("Stock", "Combusti", {C("CCOD", 3), C("CDES", 30)}, {{"CombCod", "CCOD"}}));

  t.push_back(Table("Principa", "Sucursal",
                    {C("SCOD", 2), C("SDES", 30), C("SEMP", 8), C("SIVA", 1), L("SNOFILEMP")},
                    {{"SucuCod", "SCOD"}}));
  t.push_back(Table("Principa", "Parametr",
                    {C("PUNICODI", 6), C("PIVA", 1), C("PDEP", 3), C("PNUDENE", 18)}));
  t.push_back(Table("Principa", "Localida", {C("LCOD", 5), C("LNOM", 50), C("LPRO", 2)},
                    {{"LocaCod", "LCOD"}}));
  t.push_back(Table("Principa", "Provinci", {C("PCOD", 2), C("PNOM", 30)}, {{"PciaCod", "PCOD"}}));
  // System.Cfg passes its own file name, because the default would be "SYSTEM.CFG.DBF"; its empty
  // tag list gives it no index.
  t.push_back(Table("Principa", "System.Cfg",
                    {C("SSUC", 2), C("SPV", 4), C("SEMPRE", 50), C("SRASO", 50), C("SDIR", 50),
                     C("SCUIT", 13), C("SLOC", 30), C("STEL", 30), C("SCP", 8), C("SDNI", 10),
                     C("SMAIL", 60), C("SINGBRU", 15), C("SPROVINCI", 30)},
                    {}, "SYSTEM.CFG"));

  // RREN is three characters, which fits the zero-padded line numbers "001" to "020" that the
  // receipt demo writes.
  t.push_back(Table("Cobranza", "Recibo",
                    {C("RCOD", 8), C("RREN", 3), C("RTIPO", 1), C("RMONE", 5), C("RBAN", 3),
                     D("RFECHA"), Amount("RTOTAL")},
                    {{"Recicod", "RCOD"}}));
  t.push_back(Table("Cobranza", "ReciDeta",
                    {C("RCODREC", 8), C("RCODFAC", 8), D("RFECHA"), Amount("RIMP")},
                    {{"Recdecod", "RCODREC"}}));
  t.push_back(Table("Cobranza", "ObseReci",
                    {C("OCOD", 8), C("OOB1", 60), C("OOB2", 60), C("OOB3", 60)},
                    {{"Obsereci", "OCOD"}}));
  // Cobranza\Pronosti and Cobranza\Extracto, whose structures the reports copy, live in
  // MySQL: the catalogue routes them there.

  t.push_back(Table("Caja", "RegInter",
                    {C("RPARTE", 9), C("RSUC", 2), C("RPV", 4), C("RTIPO", 2), D("RFECHA"),
                     Amount("RMONTO"), C("RDES", 40)},
                    {{"ParSuc", "RPARTE+RSUC+RPV"}}));
  t.push_back(Table("Caja", "Monedas",
                    {C("MCOD", 5), C("MDES", 30), C("MSYM", 3), N("MVALOR", 12, 4)},
                    {{"MonCod", "MCOD"}}));
  t.push_back(Table("Caja", "Tarjetas", {C("TCOD", 3), C("TDES", 30)}, {{"TarCod", "TCOD"}}));
  // Detaotr1 uses STR(DREN,3) so that one document's lines sort numerically.
  t.push_back(Table("Caja", "DetaOtro", {C("DCOD", 8), N("DREN", 3), C("DCOM", 40)},
                    {{"Detaotr1", "DCOD+STR(DREN,3)"}}));

  t.push_back(Table("Personal", "Empleado",
                    {C("PCOD", 5), C("PNOM", 30), C("PLEGAJO", 6), C("PPV", 4), D("PINGRESO")},
                    {{"EmpNom", "PNOM"}, {"EmpCod", "PCOD"}}));
  t.push_back(Table("Personal", "SaldoPV",
                    {C("SEMP", 5), C("SSUC", 2), C("SPV", 4), Amount("SSALDO")},
                    {{"SalEmp", "SEMP+SSUC+SPV"}}));

  t.push_back(Table("Comunica", "ParamOnL", {C("PID", 3), C("PDES", 30)}));
  t.push_back(Table("Bancos", "Bancos", {C("BCOD", 3), C("BDES", 30)}, {{"BanCod", "BCOD"}}));
  t.push_back(Table("Compras", "RotuCom", {C("RCOD", 8), C("RDES", 30)}, {{"RotCod", "RCOD"}}));
  t.push_back(
      Table("Health", "Planes", {C("PUNICODI", 8), C("PDESC", 50)}, {{"UniCodi", "PUNICODI"}}));
  t.push_back(Table("Health", "Medicine", {C("MCOD", 8), C("MDES", 50)}, {{"MedCod", "MCOD"}}));
  return t;
}

// Built on the first call only; C++ runs a function-local static's initialiser once, even across
// threads. The sales tables come first and the others follow.
const std::vector<DemoTable>& AllTables() {
  static const std::vector<DemoTable> tables = [] {
    std::vector<DemoTable> all = SalesTables();
    // OtherTables returns a temporary, so its tables are moved into all instead of copied.
    for (DemoTable& t : OtherTables()) all.push_back(std::move(t));
    return all;
  }();
  return tables;
}

}  // namespace

// Cuts at the last dot and appends the extension: "FACTURAS.DBF" with "CDX" gives "FACTURAS.CDX".
// A name without a dot keeps all its text, because rfind returns npos and substr then takes the
// whole string.
std::string DemoTable::SiblingFile(std::string_view extension) const {
  const std::size_t dot = file_name.rfind('.');
  return file_name.substr(0, dot) + "." + std::string(extension);
}

// True as soon as one field has type 'M'; Clientes is true through COBSE, and FEXml through its
// two memos.
bool DemoTable::has_memo() const {
  return std::any_of(fields.begin(), fields.end(),
                     [](const FieldDefinition& f) { return f.type == 'M'; });
}

// The span views the static vector, so it stays valid for the rest of the program.
std::span<const DemoTable> DemoSchema() { return AllTables(); }

// Linear scan over upper-cased names, so "ventas\facturas" finds Ventas\Facturas. The first match
// wins, and nullptr comes back when nothing matches.
const DemoTable* FindDemoTable(std::string_view logical_name) {
  const std::string wanted = xbase::Upper(logical_name);
  for (const DemoTable& t : AllTables()) {
    if (xbase::Upper(t.logical_name()) == wanted) return &t;
  }
  return nullptr;
}

// Built once, as a function-local static, and returned by reference.
const std::vector<xbase::FieldDefinition>& ConfigurationFields() {
  // MAINPATH holds an absolute folder; 120 characters leave room for deep Linux paths.
  static const std::vector<FieldDefinition> fields = {
      C("MAINPATH", 120), C("SUCURSAL", 2), C("PTOVTA", 4), C("NETUSE", 120), C("CNAMETEM", 8)};
  return fields;
}

}  // namespace morvento::demo
