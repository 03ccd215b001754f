// One input is the bytes of one request file, run through the whole request cycle in this
// process as the program's entry runs it: on a small installation (CLAVE.CFG, customers with
// a memo and two tags, invoices and articles with a tag each) held in a file system in memory,
// restored from the same pristine copy before every input, so that no input sees what another
// one wrote and the campaign never touches the disk. There is no SQL server: the run's SQL
// layer has its catalogue but no connection, so a request that needs the database fails the
// way a run whose server went away fails.
//
// Beyond "no crash, no hang, no leak", every run must stay inside the installation: a path
// outside its folder that the run opens, lists, writes or removes aborts the input as a finding
// (looking up the folders above the installation, as a case-insensitive name search does, is
// allowed). So does a run ended by an exception that is not an error of the runtime, the
// database or the system (a std::out_of_range, say).
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/faulty_file_system.h"
#include "common/memory_file_system.h"
#include "platform/clock.h"
#include "platform/command.h"
#include "platform/platform_error.h"
#include "platform/whole_file.h"
#include "platform/windows_path.h"
#include "request/request_cycle.h"
#include "request/request_state.h"
#include "sql/connection_setup.h"
#include "sql/sql_error.h"
#include "tables/entrada.h"
#include "tables/medavalore.h"
#include "tables/run_context.h"
#include "xbase/area/work_areas.h"
#include "xbase/core/runtime_error.h"
#include "xbase/dbf/dbf_table.h"

namespace {

using namespace morvento;
using xbase::Value;

constexpr std::string_view kWorkingFolder = "/instalacion";
constexpr std::string_view kRequestName = "pos_fuzz.json";
const platform::CivilTime kNow{2024, 5, 31, 10, 0, 0};

std::string InFolder(std::string_view name) {
  return std::string(kWorkingFolder) + "/" + std::string(name);
}
std::string Base() { return InFolder("datos"); }

struct Customer {
  const char* code;
  const char* name;
  const char* vat;
  double balance;
  const char* notes;
};

// The tables a request can name: Ventas\Clientes (tags CliCod, CliNom), Ventas\Facturas (the
// reachability check; tag FacCod) and Stock\Articulo (tag ArtCod).
testing::MemoryFileSystem BuildInstallation() {
  testing::MemoryFileSystem fs;
  fs.CreateDirectories(Base() + "/Ventas");
  fs.CreateDirectories(Base() + "/Stock");
  const platform::FixedClock clock(kNow);
  const xbase::TableContext context{fs, clock};
  xbase::DbfTable::Create(context, InFolder("CLAVE.CFG"),
                          {{"MAINPATH", 'C', 120},
                           {"SUCURSAL", 'C', 2},
                           {"PTOVTA", 'C', 4},
                           {"NETUSE", 'C', 200},
                           {"CNAMETEM", 'C', 8}});
  xbase::DbfTable::Create(
      context, Base() + "/Ventas/Facturas.dbf",
      {{"FCOD", 'C', 8}, {"FCLI", 'C', 7}, {"FTOTAL", 'N', 12, 2}, {"FFECHA", 'D', 8}});
  xbase::DbfTable::Create(context, Base() + "/Ventas/Clientes.dbf",
                          {{"CCOD", 'C', 7},
                           {"CRASO", 'C', 30},
                           {"CIVA", 'C', 1},
                           {"CSALDO", 'N', 12, 2},
                           {"CALTA", 'D', 8},
                           {"CACTIVO", 'L', 1},
                           {"COBSE", 'M', 10}});
  xbase::DbfTable::Create(context, Base() + "/Stock/Articulo.dbf",
                          {{"ACOD", 'C', 7}, {"ADESC", 'C', 40}, {"APRECIO", 'N', 12, 2}});

  xbase::WorkAreas areas(context);
  xbase::WorkArea* clave = areas.Use(InFolder("CLAVE.CFG"), "CLAVE", xbase::ShareMode::kExclusive);
  clave->AppendBlank();
  // MAINPATH as the business system writes it: blanks around, a closing backslash.
  clave->FieldPut("MAINPATH", Value(" " + Base() + "\\ "));
  clave->FieldPut("SUCURSAL", Value("00"));
  clave->FieldPut("PTOVTA", Value("0001"));

  const Customer customers[] = {
      {"0000001", "Primero SA", "I", 10, "nota uno"},
      {"0000003", "Tercero SRL", "I", -2.5, ""},
      {"0000020", "\xC1lvarez Hnos", "M", 1234567.89, "cuenta \xF1 vieja"},
  };
  xbase::WorkArea* cli =
      areas.Use(Base() + "/Ventas/Clientes.dbf", "CLIENTES", xbase::ShareMode::kExclusive);
  for (const Customer& c : customers) {
    cli->AppendBlank();
    cli->FieldPut("CCOD", Value(c.code));
    cli->FieldPut("CRASO", Value(c.name));
    cli->FieldPut("CIVA", Value(c.vat));
    cli->FieldPut("CSALDO", Value(c.balance));
    cli->FieldPut("CALTA", Value(xbase::Date::FromCivil(2024, 3, 7)));
    cli->FieldPut("CACTIVO", Value(c.balance >= 0));
    cli->FieldPut("COBSE", Value(c.notes));
  }
  cli->IndexOn({"CliCod", "CCOD", "", false, false});
  cli->IndexOn({"CliNom", "UPPER(CRASO)", "", false, false});

  xbase::WorkArea* fac =
      areas.Use(Base() + "/Ventas/Facturas.dbf", "FACTURAS", xbase::ShareMode::kExclusive);
  for (int n = 1; n <= 3; ++n) {
    fac->AppendBlank();
    fac->FieldPut("FCOD", Value("A000000" + std::to_string(n)));
    fac->FieldPut("FCLI", Value(customers[n - 1].code));
    fac->FieldPut("FTOTAL", Value(100.0 * n));
    fac->FieldPut("FFECHA", Value(xbase::Date::FromCivil(2024, 5, n)));
  }
  fac->IndexOn({"FacCod", "FCOD", "", false, false});

  xbase::WorkArea* art =
      areas.Use(Base() + "/Stock/Articulo.dbf", "ARTICULO", xbase::ShareMode::kExclusive);
  for (const char* code : {"0100001", "0200061"}) {
    art->AppendBlank();
    art->FieldPut("ACOD", Value(code));
    art->FieldPut("ADESC", Value(std::string("Art\xED"
                                             "culo ") +
                                 code));
    art->FieldPut("APRECIO", Value(1210.0));
  }
  art->IndexOn({"ArtCod", "ACOD", "", false, false});
  areas.CloseAll();
  return fs;
}

const testing::MemoryFileSystem& PristineInstallation() {
  static const testing::MemoryFileSystem installation = BuildInstallation();
  return installation;
}

// The SQL start-up without a server: the catalogue is built, the connection stays closed and
// a reconnection names a data source that does not exist, so the first statement of a run ends
// it as a lost server does. The start-up parameters, which live in the database, keep the
// value a run takes when their table has none.
void StartWithoutServer(tables::RunContext& run) {
  auto context = std::make_unique<sql::SqlContext>();
  context->fs = &run.fs();
  context->program_folder = run.working_folder();
  context->work_folder = run.working_folder();
  sql::ConnectSql(*context, /*no_connect=*/true);
  context->data_source = std::make_unique<sql::SqlDataSource>();
  context->data_source->data_source_name = "MorventoFuzzWithoutServer";
  run.set_sql(std::move(context));
  run.SetValue(tables::kMonoFacAName, xbase::Value(tables::DefaultMonoFacA()));
}

// The errors by which a run may end: the runtime's, the database's and the system's.
bool IsRunError(const std::exception& error) {
  return dynamic_cast<const xbase::RuntimeError*>(&error) != nullptr ||
         dynamic_cast<const sql::SqlError*>(&error) != nullptr ||
         dynamic_cast<const sql::RunAborted*>(&error) != nullptr ||
         dynamic_cast<const platform::PlatformError*>(&error) != nullptr;
}

// Commands of the installation (the drive mapping) never run from a fuzz input.
class NoCommands final : public platform::CommandRunner {
 public:
  int Run(const std::string&) override { return -1; }
};

bool IsInside(std::string_view path, std::string_view folder) {
  if (folder == "/" || path == folder) return true;
  return path.starts_with(folder) && path[folder.size()] == '/';
}

// The normalised form of a path the run named, in lower case: the system resolves "." and ".."
// the same way, and the run finds names without regard to case.
std::string Folded(std::string_view path) {
  std::vector<std::string_view> parts;
  for (std::size_t start = 0; start <= path.size();) {
    std::size_t slash = path.find('/', start);
    if (slash == std::string_view::npos) slash = path.size();
    const std::string_view part = path.substr(start, slash - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = slash + 1;
  }
  std::string text;
  for (std::string_view part : parts) (text += '/') += part;
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text.empty() ? "/" : text;
}

void RequireStayedInside(const std::vector<testing::PathAccess>& accesses) {
  for (const testing::PathAccess& access : accesses) {
    const std::string path = Folded(access.path.substr(0, access.path.find('\0')));
    const std::string folder = Folded(kWorkingFolder);
    const bool looks_up = access.operation == "exists" || access.operation == "list";
    if (IsInside(path, folder) || (looks_up && IsInside(folder, path))) continue;
    std::fprintf(stderr, "the run left the installation: %s %s\n", access.operation.c_str(),
                 access.path.c_str());
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  testing::MemoryFileSystem files(PristineInstallation());
  platform::WriteWholeFile(files, InFolder(kRequestName),
                           std::string(reinterpret_cast<const char*>(data), size));
  testing::FaultyFileSystem watched(files);
  const platform::FixedClock clock(kNow);
  NoCommands commands;
  {
    tables::RunContext run({watched, clock, commands}, std::string(kWorkingFolder));
    run.drives() = platform::DriveMap::FromIniFile(run.fs(), run.WorkingFile("Borvel.Ini"));
    tables::RegisterMedaValorE(run);
    request::RequestState state(run);
    state.start_sql = StartWithoutServer;
    try {
      request::GenerarReporte(state, std::string(kRequestName));
    } catch (const std::exception& error) {
      // An error no step guards: the program writes its error report and exits 1, the client
      // finds the empty response file. That is how a run ends on an error of the runtime, of
      // the database or of the system; any other exception is a fault of the code.
      if (!IsRunError(error)) {
        std::fprintf(stderr, "an exception of the code ended the run: %s\n", error.what());
        std::abort();
      }
      if (std::getenv("MORVENTO_REQUEST_FUZZ_SHOW") != nullptr) {
        std::printf("--- unguarded error\n%s\n", error.what());
      }
    }
  }
  RequireStayedInside(watched.accesses());
  // To see what an input does: MORVENTO_REQUEST_FUZZ_SHOW=1 request_fuzz INPUT.
  if (std::getenv("MORVENTO_REQUEST_FUZZ_SHOW") != nullptr) {
    for (const std::string name : {"res_fuzz.json", "Morvento.Log", "Error.txt"}) {
      const std::optional<std::string> text = platform::ReadWholeFile(files, InFolder(name));
      std::printf("--- %s\n%s\n", name.c_str(), text ? text->c_str() : "(none)");
    }
  }
  return 0;
}
