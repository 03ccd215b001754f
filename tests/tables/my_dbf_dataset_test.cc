// The DBF dataset on real tables: field access by name, writes that the table refuses, the
// open that another process refuses, filters, Locate with SQL-like conditions, relations,
// tags and Zap.
#include "tables/my_dbf_dataset.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "common/temp_dir.h"
#include "platform/file_system.h"
#include "tables/clave_cfg.h"
#include "tables/name_file.h"
#include "xbase/core/runtime_error.h"
#include "xbase/core/text.h"

namespace morvento::tables {
namespace {

using xbase::Value;

// Ventas\Clientes (tags CliCod, CliNom) and Ventas\Facturas (tag FacCli) below "datos".
void WriteSalesTables(const std::string& base) {
  // The tables are written with their own file system and clock, apart from any run, so they exist
  // before the fixture applies its settings.
  platform::PosixFileSystem fs;
  platform::FixedClock clock({2024, 5, 31, 10, 0, 0});
  xbase::TableContext context{fs, clock};
  // The Ventas folder is made here before the tables are created in it.
  std::filesystem::create_directories(base + "/Ventas");
  xbase::DbfTable::Create(context, base + "/Ventas/Clientes.dbf",
                          {{"CCOD", 'C', 6},
                           {"CRASO", 'C', 30},
                           {"CSALDO", 'N', 10, 2},
                           {"CALTA", 'D', 8},
                           {"CACTIVO", 'L', 1},
                           {"COBSE", 'M', 10}});
  xbase::DbfTable::Create(context, base + "/Ventas/Facturas.dbf",
                          {{"FCOD", 'C', 8}, {"FCLI", 'C', 6}});
  xbase::WorkAreas areas(context);
  xbase::WorkArea* cli =
      areas.Use(base + "/Ventas/Clientes.dbf", "C", xbase::ShareMode::kExclusive);
  // Rows go in out of code order (000002 first), so a read that comes back 000001, 000002, 000003
  // shows the CliCod order and not the record order.
  const std::vector<std::tuple<std::string, std::string, double>> rows = {
      {"000002", "Bodega Sur", 0},
      {"000001", "Almacen Norte", 250.5},
      {"000003", "Casa Oeste", 10}};
  for (const auto& [code, name, balance] : rows) {
    cli->AppendBlank();
    cli->FieldPut("CCOD", Value(code));
    cli->FieldPut("CRASO", Value(name));
    cli->FieldPut("CSALDO", Value(balance));
    cli->FieldPut("CALTA", Value(xbase::Date::FromCivil(2024, 3, 7)));
  }
  // CliCod is the first tag created, which is why the dataset opens in this order.
  cli->IndexOn({"CliCod", "CCOD", "", false, false});
  cli->IndexOn({"CliNom", "UPPER(CRASO)", "", false, false});
  xbase::WorkArea* fac =
      areas.Use(base + "/Ventas/Facturas.dbf", "F", xbase::ShareMode::kExclusive);
  // The invoice for 000003 is appended before the one for 000001; the FacCli order puts them the
  // other way round.
  for (const auto& [code, client] : {std::pair{"A0000001", "000003"}, {"A0000002", "000001"}}) {
    fac->AppendBlank();
    fac->FieldPut("FCOD", Value(code));
    fac->FieldPut("FCLI", Value(client));
  }
  fac->IndexOn({"FacCli", "FCLI", "", false, false});
  // Closing releases the exclusive use, so the fixture's run can open the tables.
  areas.CloseAll();
}

class DbfDatasetTest : public ::testing::Test {
 protected:
  // Builds the tables under "datos", points the run's userpath at them and applies the process
  // settings. The batch answers give a refused open one Retry before it gives up, as the
  // refused-open test expects.
  DbfDatasetTest() {
    WriteSalesTables(dir_.File("datos"));
    run_.userpath = UserPathFrom(dir_.File("datos"));
    run_.ApplyProcessSettings();
    run_.batch_answers() = {1, 0};
  }

  // NameFile opens the table and returns a handle; the cast gives nullptr if the handle's dataset
  // is not a MyDbfDataSet.
  std::shared_ptr<MyDbfDataSet> Open(const std::string& name, const std::string& alias = "") {
    OpenOptions options;
    options.alias = alias;
    TableHandle handle = NameFile(run_, name, options);
    EXPECT_EQ(handle.kind, sql::TableKind::kDbf);
    return std::dynamic_pointer_cast<MyDbfDataSet>(handle.dataset);
  }

  std::vector<std::string> Codes(MyDbfDataSet& ds, const char* field = "CCOD") {
    std::vector<std::string> codes;
    // Walks from GoTop through Skip until Eof, so the list follows the dataset's current order and
    // filter.
    for (ds.GoTop(); !ds.Eof(); ds.Skip()) codes.push_back(ds.Field(field).text());
    return codes;
  }

  testing::TempDir dir_;
  platform::PosixFileSystem fs_;
  platform::FixedClock clock_{{2024, 5, 31, 10, 0, 0}};
  platform::ShellCommandRunner commands_;
  RunContext run_{RunServices{fs_, clock_, commands_}, dir_.path()};
};

TEST_F(DbfDatasetTest, NameFileLeavesTheDatasetInItsVariableAndOpensItInItsFirstOrder) {
  // The folder is written in mixed case and is found anyway; sql_name keeps the case as written,
  // with the backslash turned into an underscore.
  auto clientes = Open("VEntas\\Clientes");
  ASSERT_TRUE(clientes && clientes->IsOpen());
  // The dataset is stored in a table variable named by the file name in upper case, and it becomes
  // base_activa.
  EXPECT_EQ(run_.TableVariable("CLIENTES"), clientes);
  EXPECT_EQ(run_.base_activa, clientes);
  EXPECT_EQ(clientes->settings().sql_name, "VEntas_Clientes");
  EXPECT_FALSE(clientes->settings().mirrored);
  EXPECT_EQ(Codes(*clientes), (std::vector<std::string>{"000001", "000002", "000003"}));
  // The previous area is current again after every operation of the dataset.
  run_.areas().Select(0);
  const int free_area = run_.areas().current_number();
  clientes->Seek(Value("000002"));
  EXPECT_TRUE(clientes->Found());
  EXPECT_EQ(run_.areas().current_number(), free_area);
  // OrdSetFocus returns the previous order in upper case. The list stays the same because the
  // names sort in the same order as the codes.
  EXPECT_EQ(clientes->OrdSetFocus("CliNom"), "CLICOD");
  EXPECT_EQ(Codes(*clientes), (std::vector<std::string>{"000001", "000002", "000003"}));
}

TEST_F(DbfDatasetTest, ACataloguedTableWhoseFileIsMissingRaises) {
  // Ventas\RenFac is catalogued as a DBF table; the installation has no such file.
  EXPECT_THROW(NameFile(run_, "Ventas\\RenFac"), xbase::RuntimeError);
  EXPECT_FALSE(run_.areas().IsOpen("RENFAC"));
}

TEST_F(DbfDatasetTest, FieldByNameAndItsErrors) {
  auto clientes = Open("Ventas\\Clientes");
  // Field names match whatever their case, and a character field comes back padded to its width of
  // 30.
  EXPECT_EQ(clientes->Field("craso").text(), xbase::PadRight("Almacen Norte", 30));
  struct Case {
    int subcode;
    std::function<void()> access;
  };
  // Both unknown names raise the same error, with subcode 1004 for a read and 1005 for a write;
  // the operation is the class name and the field name in upper case.
  const Case cases[] = {{1004, [&] { clientes->Field("NOFIELD"); }},
                        {1005, [&] { clientes->SetField("NOFIELD", Value("x")); }}};
  for (const Case& c : cases) {
    try {
      c.access();
      ADD_FAILURE() << "no error for subcode " << c.subcode;
    } catch (const xbase::RuntimeError& e) {
      EXPECT_EQ(e.description(), "Message or field name not found");
      EXPECT_EQ(e.subsystem(), "BASE");
      EXPECT_EQ(e.operation(), "MYDBFDATASET:NOFIELD");
      EXPECT_EQ(e.subcode(), c.subcode);
    }
  }
}

TEST_F(DbfDatasetTest, AWriteOfTheWrongTypeIsLostButLogged) {
  auto clientes = Open("Ventas\\Clientes");
  // These writes go to the current record, 000001 in CliCod order, whose balance is 250.5.
  clientes->BlockREc();
  // Text into the numeric field is dropped and logged, and the writes after it in the same
  // sequence still take effect.
  clientes->Replace("CSALDO", Value("mucho"));
  clientes->Replace("CRASO", Value("Almacen Nuevo"));
  clientes->Replace("NOFIELD", Value(1));
  clientes->UnLock();
  EXPECT_DOUBLE_EQ(clientes->Field("CSALDO").number(), 250.5);
  EXPECT_EQ(xbase::RTrim(clientes->Field("CRASO").text()), "Almacen Nuevo");
  const std::string log = run_.log_text();
  EXPECT_NE(log.find("Error al grabar el campo CSALDO de CLIENTES: Data type error\r\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("Error al grabar el campo NOFIELD de CLIENTES"), std::string::npos) << log;
}

TEST_F(DbfDatasetTest, AnOpenRefusedByAnotherProcessAsksThenGivesUp) {
  // ready tells the parent that the child holds the table; done tells the child to let go.
  int ready[2], done[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(done), 0);
  pid_t child = fork();
  // The child opens the table exclusively through its own WorkAreas. _exit ends it without running
  // the test framework's exit handlers or static destructors.
  if (child == 0) {
    close(ready[0]);
    close(done[1]);
    platform::PosixFileSystem fs;
    platform::FixedClock clock({2024, 5, 31, 10, 0, 0});
    xbase::WorkAreas areas(xbase::TableContext{fs, clock});
    areas.Use(dir_.File("datos/Ventas/Clientes.dbf"), "C", xbase::ShareMode::kExclusive);
    char byte = 1;
    if (write(ready[1], &byte, 1) != 1) _exit(1);
    if (read(done[0], &byte, 1) != 1) _exit(1);
    _exit(0);
  }
  close(ready[1]);
  close(done[0]);
  char byte = 0;
  // Blocks until the child holds the table, so the parent's open is sure to be refused.
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  // A refused open gives back a dataset that is not open, with no exception.
  auto clientes = Open("Ventas\\Clientes");
  EXPECT_FALSE(clientes->IsOpen());
  // Lets the child exit, and waitpid reaps it before the table is opened again.
  ASSERT_EQ(write(done[1], &byte, 1), 1);
  int status = 0;
  waitpid(child, &status, 0);
  // The question holds the full path under userpath, joined with backslashes.
  const std::string question = "ERROR DE APERTURA: Atenci\xF3n no se puede tener acceso a " +
                               run_.userpath +
                               "\\Ventas\\Clientes no siga con este proceso !!!\r\n";
  const std::string log = run_.log_text();
  // One Retry, then Cancel: the question is logged twice, then the reason.
  const std::size_t first = log.find(question);
  ASSERT_NE(first, std::string::npos) << log;
  // A search that starts after the first match finds the second asking.
  EXPECT_NE(log.find(question, first + 1), std::string::npos) << log;
  EXPECT_NE(log.find("Clientes en uso por otro usuario\r\n"), std::string::npos) << log;
  // Once the other process let go, the same dataset opens.
  EXPECT_TRUE(clientes->Open());
}

TEST_F(DbfDatasetTest, FilterLocateAndReQueryTakeSqlLikeConditions) {
  auto clientes = Open("Ventas\\Clientes");
  // Filter returns the previous filter: "" the first time, then "CSALDO > 0" when it is cleared.
  EXPECT_EQ(clientes->Filter("CSALDO > 0"), "");
  // 000002 drops out because its balance is 0.
  EXPECT_EQ(Codes(*clientes), (std::vector<std::string>{"000001", "000003"}));
  EXPECT_EQ(clientes->Filter(""), "CSALDO > 0");
  EXPECT_EQ(Codes(*clientes).size(), 3u);
  // " Like " becomes "=" (a prefix comparison) and "%" goes.
  EXPECT_TRUE(clientes->Locate("CRASO Like 'Casa%'"));
  EXPECT_EQ(clientes->Field("CCOD").text(), "000003");
  EXPECT_FALSE(clientes->Locate("CRASO Like 'Casa%'", true));
  // The ? is bound to 5, so CSALDO > 5 keeps 250.5 and 10, and every code starts with 00000.
  EXPECT_TRUE(clientes->ReQuery("*", "CSALDO > ? AND CCOD Like '00000%'", "", {Value(5)}));
  EXPECT_EQ(Codes(*clientes), (std::vector<std::string>{"000001", "000003"}));
  // ReQuery returns false when no row meets the condition.
  EXPECT_FALSE(clientes->ReQuery("*", "CCOD = 'X'"));
  // A bound text keeps its quotes.
  EXPECT_FALSE(clientes->ReQuery("*", "CRASO = ?", "", {Value("Casa \"O'Este\"")}));
  // = compares as a prefix, so "Bodega" matches "Bodega Sur" and only that row.
  EXPECT_TRUE(clientes->ReQuery("*", "CRASO = ?", "", {Value("Bodega")}));
  EXPECT_EQ(Codes(*clientes), (std::vector<std::string>{"000002"}));
}

TEST_F(DbfDatasetTest, RelationPositionsTheChildDataset) {
  auto clientes = Open("Ventas\\Clientes");
  auto facturas = Open("Ventas\\Facturas");
  // Each move of facturas positions clientes on the row whose key in its current order, CliCod,
  // equals FCLI.
  facturas->SetRelation("FCLI", "CLIENTES");
  std::vector<std::string> names;
  // FacCli reads 000001 and then 000003, which gives the two names in that order.
  for (facturas->GoTop(); !facturas->Eof(); facturas->Skip()) {
    names.push_back(xbase::RTrim(clientes->Field("CRASO").text()));
  }
  // Facturas reads in its first order, by customer.
  EXPECT_EQ(names, (std::vector<std::string>{"Almacen Norte", "Casa Oeste"}));
  // Empty strings clear the relation.
  facturas->SetRelation("", "");
  facturas->GoTop();
  clientes->GoTop();
  facturas->Skip();
  // The second invoice belongs to 000003, so clientes would have moved there if the relation were
  // still set.
  EXPECT_EQ(clientes->Field("CCOD").text(), "000001");  // no longer moved
}

TEST_F(DbfDatasetTest, TagsAddedListedAndHidden) {
  auto clientes = Open("Ventas\\Clientes");
  // A tag whose name starts with an underscore is left out of the default GetTags list.
  clientes->AddTag("_TMPSAL", "CSALDO");
  // The tag added last becomes the order: 000003 (10) comes before 000001 (250.5), and 000002
  // fails CSALDO > 0.
  clientes->AddTag("SALDO", "CSALDO", "CSALDO > 0");
  EXPECT_EQ(Codes(*clientes), (std::vector<std::string>{"000003", "000001"}));
  // The default list gives each name with only its first letter in upper case; with both flags
  // false the hidden tag shows and the names are all upper case.
  EXPECT_EQ(clientes->GetTags(), (std::vector<std::string>{"Clicod", "Clinom", "Saldo"}));
  EXPECT_EQ(clientes->GetTags(false, false),
            (std::vector<std::string>{"CLICOD", "CLINOM", "_TMPSAL", "SALDO"}));
}

TEST_F(DbfDatasetTest, ZapOfASharedDatasetEmptiesTheTableAndKeepsItShared) {
  auto clientes = Open("Ventas\\Clientes");
  // The dataset was opened shared; Zap empties it and leaves it open and shared.
  EXPECT_TRUE(clientes->Zap());
  EXPECT_TRUE(clientes->IsOpen());
  EXPECT_TRUE(clientes->settings().shared);
  EXPECT_EQ(clientes->RecCount(), 0u);
  EXPECT_TRUE(clientes->Eof());
  // A second area on the table is what a zap cannot get past: it fails and says so.
  clientes->AppendBlank();
  clientes->UnLock();
  auto other = Open("Ventas\\Clientes", "OTRO");
  // With a second area open on the same table under the alias OTRO, Zap returns false, keeps the
  // record and logs a line that ends with the table name.
  EXPECT_FALSE(clientes->Zap());
  EXPECT_TRUE(clientes->IsOpen());
  EXPECT_EQ(clientes->RecCount(), 1u);
  EXPECT_NE(run_.log_text().find(" Clientes\r\n"), std::string::npos) << run_.log_text();
}

}  // namespace
}  // namespace morvento::tables
