// The DBF dataset with the private MariaDB server: the exact mirror statements and the rows
// they leave on the shared connection and on a clone, the opener's SQL kinds, the same
// sequence of shared methods on a dataset of each kind, and ENTRADA.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/sql_server_helper.h"
#include "platform/file_system.h"
#include "sql/sql_error.h"
#include "sql/sql_query.h"
#include "tables/clave_cfg.h"
#include "tables/entrada.h"
#include "tables/my_dbf_dataset.h"
#include "tables/name_file.h"
#include "xbase/core/text.h"

namespace morvento::tables {
namespace {

using xbase::Value;

// MirrorLiteral formats a value to its DBF width and decimals inside single quotes. An inner quote
// and a backslash are doubled, and CR LF pass through. A number is right-aligned to the width and
// turns into stars when it does not fit (12345 in 4). Logicals become '1' or '0', and a date is
// YYYY-MM-DD, all zeros when empty.
TEST(MirrorLiteralTest, ValuesAsTheMirrorWritesThem) {
  struct Case {
    int width, decimals;
    Value value;
    std::string literal;
  };
  const Case cases[] = {
      {9, 0, Value("O'Brien\\x"), "'O''Brien\\\\x'"},
      {10, 2, Value(12.5), "'     12.50'"},
      {4, 0, Value(12345), "'****'"},
      {1, 0, Value(true), "'1'"},
      {1, 0, Value(false), "'0'"},
      {8, 0, Value(xbase::Date::FromCivil(2024, 3, 7)), "'2024-03-07'"},
      {8, 0, Value(xbase::Date()), "'0000-00-00'"},
      {10, 0, Value("a\r\nb'"), "'a\r\nb'''"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MirrorLiteral(c.width, c.decimals, c.value), c.literal) << c.literal;
  }
}

class DbfMirrorTest : public testing::SqlServerTest {
 protected:
  // Builds a DBF Clientes file and an SQL table Ventas_Clientes with the same columns and CCOD
  // unique, so a mirrored DBF write can be checked on the server.
  void SetUp() override {
    SqlServerTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    xbase::TableContext context{fs_, clock_};
    std::filesystem::create_directories(dir_->File("datos/Ventas"));
    xbase::DbfTable::Create(context, dir_->File("datos/Ventas/Clientes.dbf"),
                            {{"CCOD", 'C', 6},
                             {"CRASO", 'C', 30},
                             {"CSALDO", 'N', 10, 2},
                             {"CALTA", 'D', 8},
                             {"CACTIVO", 'L', 1},
                             {"COBSE", 'M', 10}});
    Run(std::string("CREATE TABLE Ventas_Clientes (KeyId INT AUTO_INCREMENT PRIMARY KEY, ") +
        kClientColumns + ", UNIQUE KEY (CCOD))");
    run_ = std::make_unique<RunContext>(RunServices{fs_, clock_, commands_}, dir_->path());
    // The user path is the datos directory, under which "Ventas\\Clientes" resolves.
    run_->userpath = UserPathFrom(dir_->File("datos"));
    run_->ApplyProcessSettings();
    run_->set_sql(std::make_unique<sql::SqlContext>(ConnectedContext()));
    run_->sql()->data_source->set_statement_hook(
        [this](std::string_view statement) { sent_.emplace_back(statement); });
  }

  void TearDown() override {
    // The run context owns the SQL context and the open tables, so it goes first, while the server
    // is still up.
    run_.reset();
    SqlServerTest::TearDown();
  }

  void Mirror(const std::string& key_column) {
    // Marks Ventas_Clientes as mirrored with the given key column; an empty name leaves it with no
    // unique field.
    run_->sql()->catalogue.SetMirrored({{"Ventas_Clientes", key_column}});
  }

  std::shared_ptr<MyDbfDataSet> OpenClientes() {
    // NameFile takes a backslash path; the cast yields null when the dataset is not a DBF dataset.
    return std::dynamic_pointer_cast<MyDbfDataSet>(NameFile(*run_, "Ventas\\Clientes").dataset);
  }

  static void Fill(MyDbfDataSet& ds, const std::string& code, const std::string& name,
                   double balance) {
    ds.Replace("CCOD", Value(code));
    ds.Replace("CRASO", Value(name));
    ds.Replace("CSALDO", Value(balance));
    ds.Replace("CALTA", Value(xbase::Date::FromCivil(2024, 3, 7)));
    ds.Replace("CACTIVO", Value(true));
    ds.Replace("COBSE", Value("nota"));
  }

  // The rows of a database's Ventas_Clientes as "CCOD|CRASO|CSALDO" lines, in code order.
  std::vector<std::string> Rows(sql::SqlDataSource& source) {
    std::vector<std::string> rows;
    // value_or maps a NULL column to an empty text.
    for (const sql::Row& row :
         source.QueryArray("SELECT CCOD, CRASO, CSALDO FROM Ventas_Clientes ORDER BY CCOD")) {
      rows.push_back(row[0].value_or("") + "|" + xbase::RTrim(row[1].value_or("")) + "|" +
                     row[2].value_or(""));
    }
    return rows;
  }

  static constexpr const char* kClientColumns =
      "CCOD VARCHAR(6), CRASO VARCHAR(30), CSALDO NUMERIC(10,2), CALTA DATE, CACTIVO BOOL, "
      "COBSE LONGBLOB";

  platform::PosixFileSystem fs_;
  platform::FixedClock clock_{{2024, 5, 31, 10, 0, 0}};
  platform::ShellCommandRunner commands_;
  std::unique_ptr<RunContext> run_;
  std::vector<std::string> sent_;
};

TEST_F(DbfMirrorTest, EachUnlockSendsTheWholeRecordOnce) {
  Mirror("CCod");
  auto clientes = OpenClientes();
  // The key column given as CCod is kept upper-cased.
  ASSERT_TRUE(clientes->settings().mirrored);
  EXPECT_EQ(clientes->settings().unique_field, "CCOD");
  sent_.clear();
  clientes->AppendBlank();
  Fill(*clientes, "000007", "O'Brien\\x", 12.5);
  // UnLock sends one insert of all columns, each as MirrorLiteral writes it, which updates every
  // column when CCOD already exists.
  clientes->UnLock();
  // CRASO is padded to its width 30: nine characters and 21 blanks.
  const std::string name = "'O''Brien\\\\x" + std::string(21, ' ') + "'";
  ASSERT_EQ(sent_, (std::vector<std::string>{
                       "Insert into Ventas_Clientes (CCOD,CRASO,CSALDO,CALTA,CACTIVO,COBSE) "
                       "VALUES ('000007'," +
                       name +
                       ",'     12.50','2024-03-07','1','nota') On Duplicate key UPDATE "
                       "CCOD=VALUES(CCOD),CRASO=VALUES(CRASO),CSALDO=VALUES(CSALDO),"
                       "CALTA=VALUES(CALTA),CACTIVO=VALUES(CACTIVO),COBSE=VALUES(COBSE)"}));
  EXPECT_EQ(Rows(Admin()), (std::vector<std::string>{"000007|O'Brien\\x|12.50"}));

  // An edit updates the same row; an unlock without a write sends the record again.
  sent_.clear();
  clientes->BlockREc();
  clientes->Replace("CSALDO", Value(-3.25));
  clientes->UnLock();
  // One statement, carrying the whole record again.
  EXPECT_EQ(sent_.size(), 1u);
  EXPECT_EQ(Rows(Admin()), (std::vector<std::string>{"000007|O'Brien\\x|-3.25"}));
}

TEST_F(DbfMirrorTest, DeleteThenUnlockSendsOnlyTheDelete) {
  Mirror("CCod");
  auto clientes = OpenClientes();
  // Two records; the cursor ends on 000002.
  for (const char* code : {"000001", "000002"}) {
    clientes->AppendBlank();
    Fill(*clientes, code, "Cliente", 1);
    clientes->UnLock();
  }
  sent_.clear();
  clientes->BlockREc();
  // Delete only marks the mirror delete as pending; UnLock sends it, keyed by the unique field's
  // value, in place of the record insert.
  clientes->Delete();
  EXPECT_TRUE(clientes->pending_delete());
  clientes->UnLock();
  EXPECT_EQ(sent_, (std::vector<std::string>{"delete from Ventas_Clientes where CCOD='000002'"}));
  EXPECT_EQ(Rows(Admin()), (std::vector<std::string>{"000001|Cliente|1.00"}));
  EXPECT_TRUE(clientes->Deleted());
  // The next edit mirrors again.
  clientes->GoTop();
  clientes->BlockREc();
  clientes->UnLock();
  EXPECT_EQ(sent_.size(), 2u);
}

TEST_F(DbfMirrorTest, WithoutAUniqueFieldADeleteSendsNothing) {
  Mirror("");
  auto clientes = OpenClientes();
  clientes->AppendBlank();
  Fill(*clientes, "000001", "Cliente", 1);
  clientes->UnLock();
  sent_.clear();
  clientes->BlockREc();
  // With no unique field the delete cannot be keyed, so nothing is sent or left pending, though
  // the DBF record is marked deleted.
  clientes->Delete();
  EXPECT_TRUE(sent_.empty());
  EXPECT_FALSE(clientes->pending_delete());
  EXPECT_TRUE(clientes->Deleted());
}

TEST_F(DbfMirrorTest, ATableNotInTheMirrorListSendsNothing) {
  // Mirror is not called, so Ventas_Clientes is not in the mirrored list.
  auto clientes = OpenClientes();
  sent_.clear();
  clientes->AppendBlank();
  Fill(*clientes, "000001", "Cliente", 1);
  clientes->UnLock();
  EXPECT_TRUE(sent_.empty());
  EXPECT_TRUE(Rows(Admin()).empty());
}

TEST_F(DbfMirrorTest, ClonesReceiveEveryMirroredWriteAfterTheSharedConnection) {
  // A second database beside the test's own, given the same table.
  const std::string clone_db = database_ + "c";
  Run("CREATE DATABASE " + clone_db);
  Run("CREATE TABLE " + clone_db + ".Ventas_Clientes (KeyId INT AUTO_INCREMENT PRIMARY KEY, " +
      kClientColumns + ", UNIQUE KEY (CCOD))");
  auto clone = std::make_unique<sql::SqlDataSource>();
  clone->data_source_name = "TestDs";
  clone->user = sql::KmxRoot();
  clone->password = testing::kServicePassword;
  ASSERT_TRUE(clone->Connect());
  ASSERT_TRUE(clone->Execute("Use " + clone_db));
  std::vector<std::string> clone_sent;
  clone->set_statement_hook([&](std::string_view s) { clone_sent.emplace_back(s); });
  sql::SqlDataSource& clone_ref = *clone;
  // The run context takes ownership; clone_ref stays usable only while run_ lives.
  run_->clone_data_sources().push_back(std::move(clone));

  Mirror("CCod");
  auto clientes = OpenClientes();
  sent_.clear();
  clientes->AppendBlank();
  Fill(*clientes, "000005", "Clon", 5);
  clientes->UnLock();
  clientes->AppendBlank();
  Fill(*clientes, "000006", "Borrado", 6);
  clientes->UnLock();
  clientes->BlockREc();
  clientes->Delete();
  clientes->UnLock();
  // The clone received the same statements in the same order as the shared connection.
  EXPECT_EQ(clone_sent, sent_);
  EXPECT_EQ(Rows(Admin()), (std::vector<std::string>{"000005|Clon|5.00"}));
  EXPECT_EQ(Rows(clone_ref), Rows(Admin()));
  Run("DROP DATABASE " + clone_db);
}

TEST_F(DbfMirrorTest, AFailingMirrorKeepsTheDbfWriteAndIsLogged) {
  Mirror("CCod");
  // With the table gone, the mirror insert fails.
  Run("DROP TABLE Ventas_Clientes");
  auto clientes = OpenClientes();
  clientes->AppendBlank();
  Fill(*clientes, "000009", "Sin espejo", 9);
  // The DBF write still succeeds, and the failure goes to the run's log together with the
  // statement.
  EXPECT_TRUE(clientes->UnLock());
  EXPECT_EQ(clientes->RecCount(), 1u);
  EXPECT_EQ(clientes->Field("CCOD").text(), "000009");
  EXPECT_NE(run_->log_text().find("Error al replicar en MySQL: Insert into Ventas_Clientes"),
            std::string::npos);
}

TEST_F(DbfMirrorTest, OpenerSqlKindsVariablesAndTheActiveDataset) {
  Run("CREATE TABLE PRINCIPA_USERS (KeyId INT AUTO_INCREMENT PRIMARY KEY, UCOD VARCHAR(4))");
  Run("INSERT INTO PRINCIPA_USERS (UCOD) VALUES ('U1'), ('U2')");
  TableHandle users = NameFile(*run_, "Principa\\Users");
  // An SQL table yields an SqlQuery over the upper-cased table name joined by an underscore.
  ASSERT_EQ(users.kind, sql::TableKind::kSql);
  auto query = std::dynamic_pointer_cast<sql::SqlQuery>(users.dataset);
  ASSERT_TRUE(query);
  EXPECT_FALSE(query->IsOpen());  // the caller runs its own query
  EXPECT_EQ(query->table(), "PRINCIPA_USERS");
  // The dataset is published in a variable named after the file and becomes the active dataset.
  EXPECT_EQ(run_->TableVariable("USERS"), users.dataset);
  EXPECT_EQ(run_->base_activa, users.dataset);

  OpenOptions private_open;
  private_open.private_variable = true;
  private_open.alias = "U2";
  TableHandle hidden = NameFile(*run_, "Principa\\Users", private_open);
  // A private open publishes no variable but still becomes active.
  EXPECT_EQ(run_->TableVariable("U2"), nullptr);
  EXPECT_EQ(run_->base_activa, hidden.dataset);

  OpenOptions table_kind;
  table_kind.kind = "TSQLTABLE";
  table_kind.alias = "UT";
  table_kind.private_variable = true;  // the table kind is always left in its variable
  TableHandle opened = NameFile(*run_, "Principa\\Users", table_kind);
  // The TSQLTABLE kind opens the dataset at once, on its first row.
  EXPECT_TRUE(opened.dataset->IsOpen());
  EXPECT_EQ(run_->TableVariable("UT"), opened.dataset);
  EXPECT_EQ(xbase::RTrim(opened.dataset->Field("UCOD").text()), "U1");

  // NAMEFILESQL acts for SQL tables only; a forced plain kind opens the file itself.
  EXPECT_TRUE(NameFileSql(*run_, "Principa\\Users").has_value());
  EXPECT_FALSE(NameFileSql(*run_, "Ventas\\Clientes").has_value());
  EXPECT_FALSE(run_->areas().IsOpen("CLIENTES"));
  OpenOptions plain;
  // The kind "Nil" forces the plain file: no dataset, the full path under the user path, and the
  // file opened in the CLIENTES area.
  plain.kind = "Nil";
  TableHandle file = NameFile(*run_, "Ventas\\Clientes", plain);
  EXPECT_EQ(file.kind, sql::TableKind::kDos);
  EXPECT_EQ(file.dataset, nullptr);
  EXPECT_EQ(file.path, run_->userpath + "\\Ventas\\Clientes");
  EXPECT_TRUE(run_->areas().IsOpen("CLIENTES"));
}

// Drives a dataset through the shared methods and writes down what a handler would see.
std::string Transcript(sql::Dataset& ds) {
  std::string seen;
  // Appends the code and the trimmed name of the current row.
  auto row = [&] {
    seen += ds.Field("CCOD").text() + ":" + xbase::RTrim(ds.Field("CRASO").text()) + ";";
  };
  // The second client has balance 0 and is left out.
  seen += ds.ReQuery("*", "CSALDO > 0") ? "found;" : "none;";
  for (ds.GoTop(); !ds.Eof(); ds.Skip()) row();
  seen += ds.Locate("CCOD='000003'") ? "located;" : "missed;";
  row();
  ds.BlockREc();
  ds.Replace("CRASO", Value("Cambiado"));
  ds.UnLock();
  row();
  // Field names are matched regardless of case and trailing blanks.
  seen += ds.ValidField("craso ") ? "valid;" : "invalid;";
  seen += ds.ValidField("NADA") ? "valid;" : "invalid;";
  seen += ds.Locate("CRASO Like 'Camb%'") ? "located;" : "missed;";
  row();
  std::string a, b;
  ds.GetValues({{"A", "CCOD"}, {"B", "CRASO"}}, [&](const std::string& name, const Value& v) {
    (name == "A" ? a : b) = xbase::RTrim(v.text());
  });
  seen += a + "=" + b + ";";
  return seen;
}

TEST_F(DbfMirrorTest, BothKindsGiveTheSameVisibleResultsForTheSameSequence) {
  auto clientes = OpenClientes();
  // Each client goes into the DBF and, by a separate insert, into the SQL table; without a Mirror
  // call nothing else writes the SQL rows.
  for (const auto& [code, name, balance] :
       {std::tuple{"000001", "Uno", 10.0}, {"000002", "Dos", 0.0}, {"000003", "Tres", 3.0}}) {
    clientes->AppendBlank();
    Fill(*clientes, code, name, balance);
    clientes->UnLock();
    Run(std::string("INSERT INTO Ventas_Clientes (CCOD, CRASO, CSALDO) VALUES ('") + code + "', '" +
        name + "', " + std::to_string(balance) + ")");
  }
  OpenOptions as_sql;
  // The SQL kind opens the same path as an SqlQuery under alias CLISQL.
  as_sql.kind = "SQL";
  as_sql.alias = "CLISQL";
  TableHandle sql_clientes = NameFile(*run_, "Ventas\\Clientes", as_sql);
  const std::string expected =
      "found;000001:Uno;000003:Tres;located;000003:Tres;000003:Cambiado;valid;invalid;located;"
      "000003:Cambiado;000003=Cambiado;";
  EXPECT_EQ(Transcript(*clientes), expected);
  EXPECT_EQ(Transcript(*sql_clientes.dataset), expected);
}

class EntradaTest : public DbfMirrorTest {};

TEST_F(EntradaTest, TheCutOverDateComesFromTheSalesParametersOrDefaults) {
  // Runs Entrada and reads the date it leaves in PBFECHAMONOA.
  auto monofaca = [&] {
    Entrada(*run_);
    Value date;
    EXPECT_TRUE(run_->ReadValue("PBFECHAMONOA", date));
    return date.date();
  };
  // Without the table, then with no row, then with an empty date: the default, unlogged.
  EXPECT_EQ(monofaca(), xbase::Date::FromCivil(2021, 7, 1));
  // A table with no row still gives the default.
  Run("CREATE TABLE VENTAS_PARAMVE2 (KeyId INT AUTO_INCREMENT PRIMARY KEY, PMonoFacA DATE)");
  EXPECT_EQ(monofaca(), xbase::Date::FromCivil(2021, 7, 1));
  Run("INSERT INTO VENTAS_PARAMVE2 (PMonoFacA) VALUES (NULL)");
  EXPECT_EQ(monofaca(), xbase::Date::FromCivil(2021, 7, 1));
  Run("UPDATE VENTAS_PARAMVE2 SET PMonoFacA='2023-02-15'");
  // A stored date replaces the default.
  EXPECT_EQ(monofaca(), xbase::Date::FromCivil(2023, 2, 15));
  // None of these cases writes to the log.
  EXPECT_EQ(run_->log_text(), "");
  // The private dataset leaves no variable behind.
  EXPECT_EQ(run_->TableVariable("PARAMVE2"), nullptr);
}

}  // namespace
}  // namespace morvento::tables
