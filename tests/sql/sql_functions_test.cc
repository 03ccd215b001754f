/*
 * Runs the SQL helper functions against a live test server and checks both their results and the
 * exact statement text they send. The fixture creates VENTAS_RECDESIG with three rows. It then
 * connects an SqlContext whose data source hands every outgoing statement to a hook that appends
 * it to sent_. Tests clear sent_ right before the call under test, so sent_.at(0) is that call's
 * first statement. Results are read through Admin(), a second connection, to see only what the
 * server stored.
 */
#include <cstdint>

#include "sql/sql_functions.h"

#include <gtest/gtest.h>

#include "common/sql_server_helper.h"
#include "sql/named_datasets.h"
#include "xbase/core/text.h"

namespace morvento::sql {
namespace {

using xbase::Date;
using xbase::Value;

class SqlFunctionsTest : public testing::SqlServerTest {
 protected:
  void SetUp() override {
    SqlServerTest::SetUp();
    // When the base setup skipped the server or failed fatally, no table is made and context_
    // stays null, so nothing below may run.
    if (IsSkipped() || HasFatalFailure()) return;
    Run("CREATE TABLE VENTAS_RECDESIG (KeyId INT AUTO_INCREMENT PRIMARY KEY, PSUC VARCHAR(2), "
        "PPV VARCHAR(4), PFECHA DATE, PACTIVO TINYINT(1), PNUM INT)");
    // The second row has a NULL date and PACTIVO 0; PNUM totals 10+20+30 = 60, the figure the
    // transaction test starts from.
    Run("INSERT INTO VENTAS_RECDESIG (PSUC, PPV, PFECHA, PACTIVO, PNUM) VALUES "
        "('01', '0001', '2024-05-01', 1, 10), ('01', '0002', NULL, 0, 20), "
        "('02', '0001', '2023-01-02', 1, 30)");
    context_ = std::make_unique<SqlContext>(ConnectedContext());
    // Records statements in the order the data source sends them; the hook captures this, so it
    // lives only as long as the fixture.
    context_->data_source->set_statement_hook(
        [this](std::string_view statement) { sent_.emplace_back(statement); });
  }
  SqlDataSource& Ds() { return *context_->data_source; }

  std::unique_ptr<SqlContext> context_;
  std::vector<std::string> sent_;
};

TEST_F(SqlFunctionsTest, GenQueryAndGenSelect) {
  // Built as a name, kLookupMark, then the joined table and its join condition; only the part
  // before the mark reaches the column list.
  const std::string lookup = std::string("PDES") + kLookupMark + "Principa_Sucursal ON PSUC=SCOD)";
  // The lookup lookup_text is cut to its name, which is no column of the table.
  sent_.clear();
  // PDES is not a column of VENTAS_RECDESIG, so the server rejects the statement and GenQuery lets
  // the SqlError escape, yet the text was already sent and is checked below.
  EXPECT_THROW(
      GenQuery(Ds(), context_->catalogue, {"PSUC", "PPV", lookup}, "VENTAS_RECDESIG", "PPV"),
      SqlError);
  // KeyId is put first, joined by a bare comma, while the requested columns are joined by ", " and
  // "order by" takes the last argument.
  EXPECT_EQ(sent_.at(0), "Select KeyId,PSUC, PPV, PDES from VENTAS_RECDESIG order by PPV");
  auto plain = GenQuery(Ds(), context_->catalogue, {"PSUC", "PPV"}, "VENTAS_RECDESIG", "PPV");
  ASSERT_TRUE(plain->IsOpen());
  EXPECT_EQ(plain->RowCount(), 3u);
  EXPECT_EQ(plain->Field("PPV").text(), "0001");
  // For a table the fixture never created, GenQuery returns nullptr instead of throwing, unlike
  // the bad-column case above.
  EXPECT_EQ(GenQuery(Ds(), context_->catalogue, {"FCOD"}, "VENTAS_FACTURAS"), nullptr);

  SqlQuery designs(Ds(), context_->catalogue, "VENTAS_RECDESIG", "RecDesig");
  // The focused tag supplies the order-by columns, here PSUC,PPV.
  designs.OrdSetFocus("RecDesig");
  // In this list "@PSUC" loses its leading @, the expression Str(PNUM) is left out, and "Desc" +
  // mark + "PDES" gives only PDES, the name after the mark; KeyId is qualified by the table name
  // and two spaces precede "order by".
  EXPECT_EQ(
      GenSelect(designs,
                {"@PSUC", "PPV", "Str(PNUM)", "Desc" + std::string(1, kLookupMark) + "PDES"}),
      "Select VENTAS_RECDESIG.KeyId, PSUC, PPV, PDES from VENTAS_RECDESIG  order by PSUC,PPV");
}

TEST_F(SqlFunctionsTest, NewAndUpdateRecord) {
  SqlQuery designs(Ds(), context_->catalogue, "VENTAS_RECDESIG", "RecDesig");
  // Opens the cursor so NewRecord has a dataset to place on the inserted row.
  ASSERT_TRUE(designs.ReQuery("*", "Order by KeyId"));
  sent_.clear();
  // Only the given columns are listed, in the order given; the quote in O'K is doubled and true
  // becomes 1.
  ASSERT_TRUE(NewRecord(Ds(), context_->catalogue, "VENTAS_RECDESIG",
                        {{"PSUC", Value("03")}, {"PPV", Value("O'K")}, {"PACTIVO", Value(true)}},
                        &designs));
  EXPECT_EQ(sent_.at(0), "Insert into VENTAS_RECDESIG (PSUC,PPV,PACTIVO) values ('03','O''K',1)");
  EXPECT_EQ(designs.Field("PSUC").text(), "03");  // placed on the new row
  // The new row's key read from the cursor; GetKeyId finds the same key by condition and returns 0
  // when no row matches.
  const std::int64_t key = *designs.RecNo();
  EXPECT_EQ(key, GetKeyId(Ds(), "VENTAS_RECDESIG", "PSUC='03'"));
  EXPECT_EQ(GetKeyId(Ds(), "VENTAS_RECDESIG", "PSUC='99'"), 0);

  sent_.clear();
  // The statement names the cursor's current row by its key; a Date goes out as eight unquoted
  // digits.
  ASSERT_TRUE(UpdateRecord(Ds(), context_->catalogue, "VENTAS_RECDESIG",
                           {{"PPV", Value("0009")}, {"PFECHA", Value(Date::FromCivil(2025, 2, 3))}},
                           &designs));
  EXPECT_EQ(sent_.at(0), "Update VENTAS_RECDESIG set PPV='0009',PFECHA=20250203 where KeyID=" +
                             std::to_string(key));
  // The cursor shows the new values as well.
  EXPECT_EQ(designs.Field("PPV").text(), "0009");
  EXPECT_EQ(designs.Field("PFECHA").date(), Date::FromCivil(2025, 2, 3));
}

TEST_F(SqlFunctionsTest, MedaValorSql) {
  sent_.clear();
  // Table, key and result column names pass through in the case given; a text key is wrapped in
  // double quotes.
  Value one = MedaValorSql(Ds(), "ventas_recdesig", {"ppv"}, std::string("pnum"), Value("0002"),
                           Value("none"));
  EXPECT_EQ(sent_.at(0), "Select pnum from ventas_recdesig where ppv=\"0002\"");
  // The row with PPV 0002 holds PNUM 20.
  EXPECT_EQ(one.number(), 20);
  // A numeric key; the row with PNUM 30 has PPV 0001.
  EXPECT_EQ(
      MedaValorSql(Ds(), "ventas_recdesig", {"pnum"}, std::string("ppv"), Value(30), Value("none"))
          .text(),
      "0001");
  // No row has this key, so the last argument comes back as the result.
  EXPECT_EQ(MedaValorSql(Ds(), "ventas_recdesig", {"ppv"}, std::string("pnum"), Value("a\"b\\"),
                         Value("none"))
                .text(),
            "none");
  // Inside the double-quoted literal a double quote is doubled and a backslash is doubled.
  EXPECT_EQ(sent_.back(), "Select pnum from ventas_recdesig where ppv=\"a\"\"b\\\\\"");
  // Several key columns are joined by " And " and paired with the key array by position, true
  // becoming "1"; with a vector of result columns the result is an array of rows, each an array of
  // values.
  Value rows = MedaValorSql(Ds(), "ventas_recdesig", {"psuc", "pactivo"},
                            std::vector<std::string>{"ppv", "pfecha"},
                            xbase::ValueArray{Value("01"), Value(true)}, Value());
  EXPECT_EQ(sent_.back(),
            "Select ppv,pfecha from ventas_recdesig where psuc=\"01\" And pactivo=\"1\"");
  // Only the first row has PSUC 01 and PACTIVO 1.
  ASSERT_EQ(rows.array().size(), 1u);
  EXPECT_EQ(rows.array()[0].array()[0].text(), "0001");
  EXPECT_EQ(rows.array()[0].array()[1].date(), Date::FromCivil(2024, 5, 1));
  // With a vector of result columns, no match gives an empty array, not the default "x".
  Value none = MedaValorSql(Ds(), "ventas_recdesig", {"psuc"}, std::vector<std::string>{"ppv"},
                            Value("77"), Value("x"));
  EXPECT_TRUE(none.array().empty());
  // An empty key column list drops the where clause, so all three rows come back.
  Value all = MedaValorSql(Ds(), "ventas_recdesig", {}, std::vector<std::string>{"ppv"},
                           KeyValues{}, Value());
  EXPECT_EQ(sent_.back(), "Select ppv from ventas_recdesig");
  EXPECT_EQ(all.array().size(), 3u);
}

TEST_F(SqlFunctionsTest, TransactionCommitsTogether) {
  // The update runs inside the transaction opened on Ds(); Admin() is a separate connection.
  ASSERT_TRUE(BeginTrans(Ds()));
  ASSERT_TRUE(Ds().Execute("Update VENTAS_RECDESIG set PNUM=PNUM+1"));
  // Not visible to another connection before the commit.
  EXPECT_EQ(Admin().QueryValue("Select Sum(PNUM) from VENTAS_RECDESIG").value(), "60");
  // After the commit each of the three rows has gained 1: 60 + 3 = 63.
  ASSERT_TRUE(EndTrans(Ds()));
  EXPECT_EQ(Admin().QueryValue("Select Sum(PNUM) from VENTAS_RECDESIG").value(), "63");
}

TEST_F(SqlFunctionsTest, BulkCopyUpsertsByUniqueKey) {
  SqlQuery designs(Ds(), context_->catalogue, "VENTAS_RECDESIG", "RecDesig");
  // Each entry is name, DBF type letter, width and decimals.
  std::vector<FieldDescription> structure = {
      {"PSUC", 'C', 2, 0}, {"PPV", 'C', 4, 0}, {"PNUM", 'N', 5, 0}};
  // A missing tag is made unique on the first letter of the dataset name + "UCod" ("RUCod"),
  // which this table lacks: making the index fails.
  EXPECT_FALSE(designs.InitStru(structure, "PUnique", "PNUM>0", {"PSUC", "PPV"}));
  // With a real unique index on PSUC and PPV the structure can be set up.
  Run("ALTER TABLE VENTAS_RECDESIG ADD UNIQUE INDEX PKey (PSUC, PPV)");
  ASSERT_TRUE(designs.InitStru(structure, "PKey", "PNUM>0", {"PSUC", "PPV"}));
  // Columns outside the key list come first, then the key columns in list order.
  EXPECT_EQ(designs.field_copy_rec(), "(PNUM,PSUC,PPV)");
  // Each column takes the incoming value through VALUES() only where PNUM>0 is true, and otherwise
  // keeps its own value.
  EXPECT_EQ(designs.field_valid(),
            "PNUM=If(PNUM>0,VALUES(PNUM),PNUM), PSUC=If(PNUM>0,VALUES(PSUC),"
            "PSUC), PPV=If(PNUM>0,VALUES(PPV),PPV)");
  std::map<std::string, Value> record = {
      {"PSUC", Value("01")}, {"PPV", Value("0001")}, {"PNUM", Value(99)}};
  // CopyRec asks this callback for each column by name; at() throws for a name the map lacks.
  auto field = [&](std::string_view name) { return record.at(std::string(name)); };
  // Each call appends one tuple in the field_copy_rec order, numbers bare and texts quoted.
  designs.CopyRec(field);
  record = {{"PSUC", Value("05")}, {"PPV", Value("0005")}, {"PNUM", Value(5)}};
  designs.CopyRec(field);
  EXPECT_EQ(designs.field_values(), "(99,'01','0001'),(5,'05','0005')");
  sent_.clear();
  // One Insert carries every collected tuple: row 01/0001 exists with PNUM 10 > 0 and is updated
  // to 99, while 05/0005 is new and raises the count from 3 to 4.
  EXPECT_TRUE(designs.SendValores());
  EXPECT_EQ(sent_.at(0),
            "Insert into VENTAS_RECDESIG (PNUM,PSUC,PPV) VALUES (99,'01','0001'),"
            "(5,'05','0005') On Duplicate key UPDATE " +
                designs.field_valid());
  // A successful send empties the collected values.
  EXPECT_TRUE(designs.field_values().empty());
  EXPECT_EQ(
      Admin().QueryValue("Select PNUM from VENTAS_RECDESIG where PSUC='01' and PPV='0001'").value(),
      "99");
  EXPECT_EQ(Admin().QueryValue("Select Count(*) from VENTAS_RECDESIG").value(), "4");
  EXPECT_FALSE(designs.SendValores());  // nothing collected
}

TEST_F(SqlFunctionsTest, LookupColumnsAndNamedDatasets) {
  Run("CREATE TABLE PRINCIPA_SUCURSAL (KeyId INT AUTO_INCREMENT PRIMARY KEY, SCOD VARCHAR(2), "
      "SDES VARCHAR(15))");
  Run("INSERT INTO PRINCIPA_SUCURSAL (SCOD, SDES) VALUES ('01', 'Centro'), ('02', 'Norte')");
  // Branches are looked up by code: a catalogue tag for an SQL table gives the key column.
  SqlQuery branches(Ds(), context_->catalogue, "PRINCIPA_SUCURSAL", "Sucursal");
  // The catalogue tag names the key column, SCOD.
  branches.OrdSetFocus("SucuCod");
  ASSERT_EQ(branches.tags(), "SCOD");
  SqlQuery designs(Ds(), context_->catalogue, "VENTAS_RECDESIG", "RecDesig");
  ASSERT_TRUE(designs.ReQuery("*", "Order by KeyId"));

  NamedDatasets named;
  named.Put("Sucursal", &branches);
  named.Put("RecDesig", &designs);
  // The named datasets and the data source that lookups are resolved with.
  LookupContext lookup{&named, &Ds(), nullptr};
  const std::string lookup_text =
      std::string("SDes") + kLookupMark + "Principa_Sucursal on SCOD=PSUC)";
  // Returns the lookup column upper-cased and adds it to designs as a calculated field.
  EXPECT_EQ(TranslateDbf(designs, "RecDesig", lookup_text, lookup), "SDES");
  EXPECT_EQ(designs.CalcFields(), std::vector<std::string>{"SDES"});
  // The first row has PSUC 01, matched to SCOD 01; the value is padded to the column width 15.
  EXPECT_EQ(designs.Field("SDes").text(), "Centro         ");
  // The third row has PSUC 02.
  designs.Skip(2);
  EXPECT_EQ(designs.Field("SDES").text(), "Norte          ");
  // A plain column name comes back unchanged.
  EXPECT_EQ(TranslateDbf(designs, "RecDesig", "PPV", lookup), "PPV");
  // A key holding a quote or a backslash is looked up as the value it is.
  Run("INSERT INTO PRINCIPA_SUCURSAL (SCOD, SDES) VALUES ('9\"', 'Quote'), ('\\\\', 'Slash')");
  // After the edit is sent, the calculated field is looked up again with the new PSUC.
  designs.BlockREc();
  designs.Replace("PSUC", Value("9\""));
  ASSERT_TRUE(designs.UnLock());
  EXPECT_EQ(designs.Field("SDES").text(), "Quote          ");
  designs.BlockREc();
  designs.Replace("PSUC", Value("\\"));
  ASSERT_TRUE(designs.UnLock());
  EXPECT_EQ(designs.Field("SDES").text(), "Slash          ");

  // The name is matched regardless of case.
  EXPECT_EQ(SelectSql(named, "sucursal"), 0);  // named, but not opened yet
  ASSERT_TRUE(branches.ReQuery("*"));
  EXPECT_EQ(SelectSql(named, "sucursal"), 1);
  EXPECT_EQ(SelectSql(named, "USERS"), 0);
  // For an SQL dataset DsOrdSetFocus returns nullopt and the focus stays empty.
  EXPECT_EQ(DsOrdSetFocus(designs, "RecDesig"), std::nullopt);  // SQL: nothing changes
  EXPECT_EQ(designs.OrdSetFocus(), "");
}

}  // namespace
}  // namespace morvento::sql
