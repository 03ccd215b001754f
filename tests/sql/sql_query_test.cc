/*
 * Exercises SqlQuery, the cursor over one SQL table, against a live test server. The fixture
 * creates STOCK_ARTICULO with three rows, one nearly all NULL, and a hook records in sent_ each
 * statement the query's connection sends. Tests check the text of those statements and the values
 * the cursor returns. They also check what the server stored, which ServerValue reads back through
 * Admin(), a separate connection. Edits follow the cycle AppendBlank or BlockREc, then Replace,
 * then UnLock, which is where statements leave.
 */
#include "sql/sql_query.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>

#include "common/sql_server_helper.h"
#include "sql/connection_setup.h"
#include "sql/sql_literal.h"
#include "xbase/core/text.h"

namespace morvento::sql {
namespace {

using xbase::Date;
using xbase::Value;

class SqlQueryTest : public testing::SqlServerTest {
 protected:
  void SetUp() override {
    SqlServerTest::SetUp();
    // Skipped or fatally failed base setup leaves no table and a null context_.
    if (IsSkipped() || HasFatalFailure()) return;
    Run("CREATE TABLE STOCK_ARTICULO (KeyId INT AUTO_INCREMENT PRIMARY KEY, ACOD VARCHAR(6), "
        "ADES VARCHAR(20), AFLAG TINYINT(1), AFECHA DATE, APRECIO DECIMAL(12,2), AMEMO TEXT, "
        "ACANT INT)");
    // B20 stores ADES with two trailing blanks, and A10 holds NULL in every column but ACOD.
    Run("INSERT INTO STOCK_ARTICULO (ACOD, ADES, AFLAG, AFECHA, APRECIO, AMEMO, ACANT) VALUES "
        "('B20', 'Bolt  ', 1, '2024-03-09', 12.5, 'memo', 3),"
        "('A10', NULL, NULL, NULL, NULL, NULL, NULL),"
        "('A15', 'Anchor', 0, '1999-12-31', -1.25, '', 7)");
    context_ = std::make_unique<SqlContext>(ConnectedContext());
    context_->data_source->set_statement_hook(
        [this](std::string_view statement) { sent_.emplace_back(statement); });
  }

  SqlQuery Articles() {
    // A fresh, unopened cursor each call, so each test starts with no statement or position.
    return SqlQuery(*context_->data_source, context_->catalogue, "STOCK_ARTICULO", "Articulo");
  }
  // What reached the server for a row, as text.
  std::string ServerValue(const std::string& expression, std::int64_t key) {
    auto value = Admin().QueryValue("Select " + expression +
                                    " from STOCK_ARTICULO where KeyId=" + std::to_string(key));
    // The outer optional is empty when no value came back, the inner one when the column is NULL;
    // both print "<NULL>".
    return value && *value ? **value : "<NULL>";
  }

  std::unique_ptr<SqlContext> context_;
  std::vector<std::string> sent_;
};

TEST_F(SqlQueryTest, ReQueryStatementText) {
  SqlQuery q = Articles();
  ASSERT_TRUE(q.ReQuery("*"));
  // ReQuery builds the statement from the column list and the table name; the second argument
  // follows as given.
  EXPECT_EQ(q.statement(), "Select * from STOCK_ARTICULO");
  EXPECT_EQ(q.RowCount(), 3u);
  EXPECT_TRUE(q.Found());
  ASSERT_TRUE(q.ReQuery("*", "Order by ACOD"));
  EXPECT_EQ(q.statement(), "Select * from STOCK_ARTICULO Order by ACOD");
  EXPECT_EQ(q.Field("ACOD").text(), "A10   ");
  // The second argument holds ? marks bound from the last argument; the empty third argument adds
  // nothing.
  ASSERT_TRUE(q.ReQuery("ACOD", "ACOD=?", "", {Value("A15")}));
  EXPECT_EQ(q.statement(), "Select ACOD from STOCK_ARTICULO where ACOD='A15'");
  EXPECT_EQ(q.RowCount(), 1u);
  // A condition matching no row leaves the cursor at end of data and Found() false.
  ASSERT_TRUE(q.ReQuery("*", "1=2"));
  EXPECT_TRUE(q.Eof());
  EXPECT_FALSE(q.Found());
}

TEST_F(SqlQueryTest, FieldGetConversions) {
  SqlQuery q = Articles();
  ASSERT_TRUE(q.ReQuery("*", "Order by ACOD"));
  // A10: every column NULL.
  EXPECT_EQ(q.Field("ADES").text(), std::string(20, ' '));
  EXPECT_EQ(q.Field("AFLAG").logical(), false);
  EXPECT_TRUE(q.Field("AFECHA").date().empty());
  // A NULL decimal reads as 0 but keeps the column's width 12 and 2 decimals.
  EXPECT_EQ(q.Field("APRECIO").number(), 0);
  EXPECT_EQ(q.Field("APRECIO").numeric().width, 12);
  EXPECT_EQ(q.Field("APRECIO").numeric().decimals, 2);
  // A NULL INT reads as nil, unlike the other columns.
  EXPECT_TRUE(q.Field("ACANT").is_nil());
  q.Skip();
  // A15: flag 0, negative decimal, old date.
  EXPECT_EQ(q.Field("ADES").text(), "Anchor" + std::string(14, ' '));
  EXPECT_EQ(q.Field("AFLAG").logical(), false);
  EXPECT_EQ(q.Field("AFECHA").date(), Date::FromCivil(1999, 12, 31));
  EXPECT_EQ(q.Field("APRECIO").number(), -1.25);
  EXPECT_EQ(q.Field("ACANT").number(), 7);
  q.Skip();
  // B20: stored with trailing blanks, read trimmed and padded again.
  EXPECT_EQ(q.Field("ADES").text(), "Bolt" + std::string(16, ' '));
  EXPECT_EQ(q.Field("AFLAG").logical(), true);
  EXPECT_EQ(q.Field("AFECHA").date(), Date::FromCivil(2024, 3, 9));
  // A memo is not padded.
  EXPECT_EQ(q.Field("AMEMO").text(), "memo");
  q.Skip();
  EXPECT_TRUE(q.Eof());
}

TEST_F(SqlQueryTest, AppendWritesEmptyInsertThenOneUpdate) {
  SqlQuery q = Articles();
  ASSERT_TRUE(q.ReQuery("*", "1=2"));
  sent_.clear();
  // AppendBlank and Replace only change the cursor's buffer.
  q.AppendBlank();
  q.Replace("ACOD", Value("C30"));
  q.Replace("ADES", Value("it's \"quoted\""));
  q.Replace("AFLAG", Value(true));
  q.Replace("AFECHA", Value(Date()));
  EXPECT_TRUE(sent_.empty());  // nothing leaves before UnLock
  // UnLock inserts an empty row, reads its key with Last_Insert_Id and then updates that row once
  // with every replaced column.
  EXPECT_TRUE(q.UnLock());
  const std::int64_t key = q.key_id_update();
  ASSERT_GT(key, 3);
  // At least these three statements; others may follow, so the update is counted rather than
  // placed.
  ASSERT_GE(sent_.size(), 3u);
  EXPECT_EQ(sent_[0], "Insert into STOCK_ARTICULO () values ()");
  EXPECT_EQ(sent_[1], "Select Last_Insert_Id()");
  // The text holds a double quote, so its single quote is escaped with a backslash; the empty Date
  // goes out as NULL.
  const std::string update =
      "Update STOCK_ARTICULO set ACOD='C30',ADES='it\\'s \"quoted\"',"
      "AFLAG=1,AFECHA=NULL where KeyID=" +
      std::to_string(key);
  EXPECT_EQ(std::count(sent_.begin(), sent_.end(), update), 1) << ::testing::PrintToString(sent_);
  EXPECT_EQ(ServerValue("ADES", key), "it's \"quoted\"");
  EXPECT_EQ(ServerValue("AFLAG", key), "1");
  EXPECT_EQ(ServerValue("AFECHA", key), "<NULL>");
  // The cursor holds the new row with its stored values.
  EXPECT_EQ(q.RecNo(), key);
  EXPECT_EQ(q.Field("ACOD").text(), "C30   ");
}

TEST_F(SqlQueryTest, AppendOnAPartialColumnListUpdatesOnlyTheNewRow) {
  SqlQuery q = Articles();
  // The cursor sits on A10, which the append must leave untouched.
  ASSERT_TRUE(q.ReQuery("ACOD, KeyId", "Order by ACOD"));  // positioned on an existing row
  q.AppendBlank();
  q.Replace("ACOD", Value("E50"));
  ASSERT_TRUE(q.UnLock());
  const std::int64_t key = q.key_id_update();
  EXPECT_EQ(ServerValue("ACOD", key), "E50");
  EXPECT_EQ(Admin().QueryValue("Select Count(*) from STOCK_ARTICULO where ACOD='E50'").value(),
            "1");
  // A10 is still there once: only the new row got ACOD E50.
  EXPECT_EQ(Admin().QueryValue("Select Count(*) from STOCK_ARTICULO where ACOD='A10'").value(),
            "1");
  EXPECT_EQ(q.RecNo(), key);
  EXPECT_EQ(q.Field("ACOD").text(), "E50   ");
}

TEST_F(SqlQueryTest, EditSendsOneUpdateAndCutsLongTexts) {
  SqlQuery q = Articles();
  ASSERT_TRUE(q.ReQuery("*", "ACOD=?", "", {Value("A15")}));
  const std::int64_t key = *q.RecNo();
  sent_.clear();
  q.BlockREc();
  // Without a Replace, UnLock returns false and sends nothing.
  EXPECT_FALSE(q.UnLock());  // no pending change: nothing is sent
  EXPECT_TRUE(sent_.empty());
  q.BlockREc();
  q.Replace("ADES", Value("A description far longer than twenty"));
  q.Replace("APRECIO", Value(xbase::Numeric{99.9, 12, 2}));
  EXPECT_TRUE(q.UnLock());
  ASSERT_FALSE(sent_.empty());
  // The 36-character text is cut to the column width 20, and the Numeric is printed with its 2
  // decimals.
  EXPECT_EQ(sent_[0],
            "Update STOCK_ARTICULO set ADES='A description far lo',APRECIO=99.90 "
            "where KeyID=" +
                std::to_string(key));
  EXPECT_EQ(ServerValue("ADES", key), "A description far lo");
  EXPECT_EQ(ServerValue("APRECIO", key), "99.90");
  EXPECT_EQ(q.Field("APRECIO").number(), 99.9);
}

TEST_F(SqlQueryTest, FailedUpdateKeepsTheCursorRow) {
  SqlQuery q = Articles();
  ASSERT_TRUE(q.ReQuery("*", "ACOD=?", "", {Value("B20")}));
  q.BlockREc();
  q.Replace("ADES", Value("changed"));
  // A column the table lacks makes the update fail as a whole.
  q.Replace("NOCOLUMN", Value("x"));
  EXPECT_FALSE(q.UnLock());
  // The cursor goes back to the row's stored value, and the server keeps "Bolt  " with its blanks.
  EXPECT_EQ(q.Field("ADES").text(), "Bolt" + std::string(16, ' '));
  EXPECT_EQ(ServerValue("ADES", *q.RecNo()), "Bolt  ");
  // The edit state is back to idle: a next edit works.
  q.BlockREc();
  q.Replace("ADES", Value("changed"));
  EXPECT_TRUE(q.UnLock());
  EXPECT_EQ(ServerValue("ADES", *q.RecNo()), "changed");
}

TEST_F(SqlQueryTest, HostileBoundValuesFindExactlyTheirRow) {
  // Texts with quotes, backslashes, a percent sign and one shaped like an SQL condition; each is
  // written, then found by binding it to ?.
  const std::vector<std::string> hostile = {"O'Brien", "back\\slash",  "50% off",
                                            "\"dq\"",  "x' OR '1'='1", "tail\\"};
  SqlQuery writer = Articles();
  ASSERT_TRUE(writer.ReQuery("*", "1=2"));
  for (const std::string& text : hostile) {
    writer.AppendBlank();
    writer.Replace("ADES", Value(text));
    ASSERT_TRUE(writer.UnLock()) << text;
  }
  for (const std::string& text : hostile) {
    SqlQuery q = Articles();
    ASSERT_TRUE(q.ReQuery("ADES", "ADES=?", "", {Value(text)})) << text;
    // Exactly one row per text: each bound value matched only itself.
    ASSERT_EQ(q.RowCount(), 1u) << q.statement();
    EXPECT_EQ(xbase::RTrim(q.Field("ADES").text()), text);
  }
  SqlQuery like = Articles();
  // The % inside "50%" stays unescaped, so the pattern 50%% matches only "50% off"; "%ien" below
  // matches only "O'Brien".
  ASSERT_TRUE(like.ReQuery("ADES", "ADES like ?%", "", {Value("50%")}));
  EXPECT_EQ(like.RowCount(), 1u) << like.statement();
  ASSERT_TRUE(like.ReQuery("ADES", "ADES like %?", "", {Value("ien")}));
  EXPECT_EQ(like.RowCount(), 1u) << like.statement();
}

TEST_F(SqlQueryTest, Windows1252BytesRoundTrip) {
  std::string bytes;
  // Every byte from 0x80 to 0xFF, once.
  for (int c = 0x80; c <= 0xFF; ++c) bytes += static_cast<char>(c);
  // Widened so the 128 bytes fit.
  Run("ALTER TABLE STOCK_ARTICULO MODIFY ADES VARCHAR(200)");
  SqlQuery q = Articles();
  ASSERT_TRUE(q.ReQuery("*", "1=2"));
  q.AppendBlank();
  q.Replace("ADES", Value(bytes));
  ASSERT_TRUE(q.UnLock());
  const std::int64_t key = q.key_id_update();
  std::string hex;
  // Upper-case hex of the input, compared with the server's HEX() of the stored column.
  for (unsigned char c : bytes) {
    static const char* digits = "0123456789ABCDEF";
    hex += digits[c >> 4];
    hex += digits[c & 15];
  }
  EXPECT_EQ(ServerValue("HEX(ADES)", key), hex);  // stored as the same bytes, no "?"
  SqlQuery reader = Articles();
  ASSERT_TRUE(reader.ReQuery("ADES", "ADES=?", "", {Value(bytes)}));
  ASSERT_EQ(reader.RowCount(), 1u);
  EXPECT_EQ(xbase::RTrim(reader.Field("ADES").text()), bytes);

  // A memo longer than one fetch buffer comes back whole.
  std::string memo;
  while (memo.size() < 20000) memo += bytes + "'\\\"%";
  // The memo built above repeats the 128 bytes plus a quote, a backslash, a double quote and a
  // percent sign until it passes 20000 bytes.
  q.BlockREc();
  q.Replace("AMEMO", Value(memo));
  ASSERT_TRUE(q.UnLock());
  ASSERT_TRUE(reader.ReQuery("AMEMO", "KeyId=?", "", {Value(static_cast<std::int64_t>(key))}));
  EXPECT_EQ(reader.Field("AMEMO").text(), memo);
}

TEST_F(SqlQueryTest, SeekLocateAndMovement) {
  Run("INSERT INTO STOCK_ARTICULO (ACOD) VALUES ('C\\\\''1')");  // C\'1
  SqlQuery q = Articles();
  ASSERT_TRUE(q.ReQuery("*"));
  // Focusing the tag ArtCod returns its name, and the rows are now in ACOD order, as the next
  // check shows.
  EXPECT_EQ(q.OrdSetFocus("ArtCod", true), "ArtCod");
  EXPECT_EQ(q.tags(), "ACOD");
  EXPECT_EQ(q.Field("ACOD").text(), "A10   ");  // sorted by the tag's key
  // Seek matches a prefix of the key: A1 finds A10 and B finds B20.
  EXPECT_TRUE(q.Seek(Value("A1")));
  EXPECT_EQ(q.Field("ACOD").text(), "A10   ");
  EXPECT_TRUE(q.Seek(Value("B")));
  EXPECT_EQ(q.Field("ACOD").text(), "B20   ");
  EXPECT_FALSE(q.Seek(Value("A_")));   // "_" is no wildcard in a seek
  // The lower-case c still finds C\'1.
  EXPECT_TRUE(q.Seek(Value("c\\'")));  // quotes and backslashes are plain characters
  EXPECT_EQ(q.Field("ACOD").text(), "C\\'1  ");
  EXPECT_FALSE(q.Seek(Value("Z")));
  EXPECT_FALSE(q.Found());
  EXPECT_TRUE(q.Eof());
  q.Skip(-1);  // at end of data nothing moves, in either direction
  EXPECT_TRUE(q.Eof());

  // An unknown tag leaves the focus as it was and returns the current tag.
  EXPECT_EQ(q.OrdSetFocus("nosuch"), "ArtCod");
  // A15, with ACANT 7, is the only row above 3.
  EXPECT_TRUE(q.Locate("ACANT>3"));
  EXPECT_EQ(q.Field("ACOD").text(), "A15   ");
  // With the second argument true the same condition gives false.
  EXPECT_FALSE(q.Locate("ACANT>3", true));
  EXPECT_TRUE(q.Locate("ADES like 'an%'"));  // the cursor's search ignores case
  // A column the table lacks gives false instead of an error.
  EXPECT_FALSE(q.Locate("NOCOLUMN=1"));
  q.GoTop();
  // Moving back from the top stays on the first row; moving past the end lands at end of data.
  q.Skip(-5);
  EXPECT_EQ(q.Field("ACOD").text(), "A10   ");
  q.Skip(10);
  EXPECT_TRUE(q.Eof());

  // GoTo takes a record number, here KeyId 1, the B20 row.
  q.GoTo(1);
  EXPECT_EQ(q.Field("ACOD").text(), "B20   ");
  // SetFilter returns an empty text and narrows the cursor: A15 is the only row with AFLAG 0, the
  // NULL flags not matching.
  EXPECT_EQ(q.SetFilter("AFLAG=0"), "");
  EXPECT_EQ(q.RowCount(), 1u);
  EXPECT_EQ(q.Field("ACOD").text(), "A15   ");
  // Clearing the filter brings back all four rows.
  q.SetFilterTo();
  EXPECT_EQ(q.RowCount(), 4u);
}

TEST_F(SqlQueryTest, StructureValuesAndTableStatements) {
  SqlQuery q = Articles();
  std::vector<FieldDescription> fields = q.DBStruct();
  ASSERT_EQ(fields.size(), 6u);  // KeyId and the INT column have no DBF counterpart
  // Each SQL type maps to a DBF letter: VARCHAR to C of its width, TINYINT(1) to L 1, DATE to D 8,
  // DECIMAL to N with its precision and scale, TEXT to M 10.
  const std::vector<std::tuple<std::string, char, int, int>> expected = {
      {"ACOD", 'C', 6, 0},   {"ADES", 'C', 20, 0},    {"AFLAG", 'L', 1, 0},
      {"AFECHA", 'D', 8, 0}, {"APRECIO", 'N', 12, 2}, {"AMEMO", 'M', 10, 0}};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(std::tie(fields[i].name, fields[i].type, fields[i].length, fields[i].decimals),
              expected[i]);
  }
  EXPECT_TRUE(q.ValidField("ADES"));
  EXPECT_FALSE(q.ValidField("NOPE"));

  ASSERT_TRUE(q.ReQuery("*", "ACOD=?", "", {Value("B20")}));
  std::map<std::string, Value> variables;
  sent_.clear();
  // Each variable name receives its column's value, converted as Field converts it; the key is
  // sent as double-quoted text right-aligned in ten characters.
  q.GetValues({{"xDes", "ADES"}, {"xFlag", "AFLAG"}},
              [&](const std::string& name, const Value& value) { variables[name] = value; });
  EXPECT_EQ(sent_.at(0), "Select ADES,AFLAG From STOCK_ARTICULO Where KeyID=\"         1\"");
  EXPECT_EQ(variables.at("xDes").text(), "Bolt" + std::string(16, ' '));
  EXPECT_EQ(variables.at("xFlag").logical(), true);

  EXPECT_TRUE(q.LockSql());
  EXPECT_TRUE(q.UnLockSql());
  // Zap empties the table on the server.
  EXPECT_TRUE(q.Zap());
  EXPECT_EQ(Admin().QueryValue("Select Count(*) from STOCK_ARTICULO").value(), "0");
}

TEST_F(SqlQueryTest, UniqueTagKeepsTheFirstRowOfEachKey) {
  // A second A10 row makes four rows with a duplicated code.
  Run("INSERT INTO STOCK_ARTICULO (ACOD, ADES) VALUES ('A10', 'duplicate')");
  SqlQuery q = Articles();
  // Keeps the first row of each ACOD, leaving 3, after all 4 were copied into old_STOCK_ARTICULO.
  EXPECT_TRUE(q.AddUniqueTag("ArtCodU", {"ACOD"}));
  EXPECT_EQ(Admin().QueryValue("Select Count(*) from STOCK_ARTICULO").value(), "3");
  EXPECT_EQ(Admin().QueryValue("Select Count(*) from old_STOCK_ARTICULO").value(), "4");
  EXPECT_FALSE(q.AddUniqueTag("ArtCodU", {"ACOD"}));  // already there and unique
  // The new unique index now rejects a duplicate code.
  EXPECT_FALSE(Admin().Execute("INSERT INTO STOCK_ARTICULO (ACOD) VALUES ('A10')"));
}

// The index probes run with the shared connection's failure policy switched off. A probe that
// raises half-way (its table is missing) must leave the run's policy as it found it: a later
// failing statement still raises and is still reported.
TEST_F(SqlQueryTest, FailedIndexProbeRestoresTheConnectionPolicy) {
  SqlDataSource& connection = *context_->data_source;
  int reported = 0;
  connection.set_error_reporter([&](const SqlError&) { ++reported; });
  // Each probe runs on a table that does not exist.
  const std::vector<std::pair<std::string, std::function<void(SqlQuery&)>>> probes = {
      {"AddUniqueTag", [](SqlQuery& q) { q.AddUniqueTag("CodU", {"ACOD"}); }},
      {"InitStru",
       [](SqlQuery& q) {
         q.InitStru({{"ACOD", 'C', 6, 0}}, "CodU", "", {"ACOD"});
       }},
  };
  for (const auto& [name, probe] : probes) {
    SCOPED_TRACE(name);
    // Both flags are set before each probe, so any change the probe leaves behind shows.
    connection.abort_on_errors = connection.display_errors = true;
    SqlQuery missing(connection, context_->catalogue, "STOCK_MISSING", "Missing");
    EXPECT_THROW(probe(missing), SqlError);
    EXPECT_TRUE(connection.abort_on_errors);
    EXPECT_TRUE(connection.display_errors);
    reported = 0;
    // A later failure still throws and reaches the reporter exactly once.
    EXPECT_THROW(connection.Execute("Update STOCK_MISSING set ACOD=''"), SqlError);
    EXPECT_EQ(reported, 1);
  }
}

TEST_F(SqlQueryTest, BatchInsertFetchesTheNewRowBack) {
  SqlQuery q = Articles();
  ASSERT_TRUE(q.ReQuery("*", "Order by KeyId"));
  // Only these columns go into the insert.
  q.set_fields_only({"ACOD", "ADES"});
  q.AppendBlank();
  q.Replace("ACOD", Value("D40"));
  q.Replace("ADES", Value("Dowel"));
  sent_.clear();
  // UnLockLote(true) sends a single insert with the listed columns, then fetches the new row into
  // the cursor, so the row count rises to 4.
  EXPECT_TRUE(q.UnLockLote(true));
  EXPECT_EQ(sent_.at(0), "Insert into STOCK_ARTICULO (ACOD,ADES) values ('D40','Dowel')");
  EXPECT_EQ(q.Field("ACOD").text(), "D40   ");
  EXPECT_EQ(q.RowCount(), 4u);
}

TEST_F(SqlQueryTest, FieldPutConvertsIntoTheCursorOnly) {
  SqlQuery q = Articles();
  ASSERT_TRUE(q.ReQuery("*", "ACOD=?", "", {Value("B20")}));
  // FieldPut writes the cursor's buffer only; the text is cut to width 20 and no statement is
  // sent.
  q.FieldPut(q.FieldPos("ADES"), Value("A text longer than the column"));
  q.FieldPut(q.FieldPos("AFLAG"), Value(false));
  q.FieldPut(q.FieldPos("AFECHA"), Value(Date()));
  EXPECT_EQ(q.Field("ADES").text(), "A text longer than t");
  EXPECT_FALSE(q.Field("AFLAG").logical());
  EXPECT_TRUE(q.Field("AFECHA").date().empty());
  EXPECT_EQ(ServerValue("ADES", *q.RecNo()), "Bolt  ");  // nothing is sent

  // GetRecord opens a fresh query for the current key, which shows the server's values, not the
  // FieldPut ones.
  std::unique_ptr<SqlQuery> record = q.GetRecord();
  ASSERT_TRUE(record->IsOpen());
  EXPECT_EQ(record->statement(), "Select * from STOCK_ARTICULO where KeyID=1");
  EXPECT_EQ(record->Field("ADES").text(), "Bolt" + std::string(16, ' '));

  std::string active;
  // Select passes the upper-cased alias to the hook and returns 1.
  q.set_select_hook([&](const std::string& name) { active = name; });
  EXPECT_EQ(q.Select(), 1);
  EXPECT_EQ(active, "ARTICULO");
}

TEST_F(SqlQueryTest, DeleteRemovesTheRowAndStepsBack) {
  SqlQuery q = Articles();
  ASSERT_TRUE(q.ReQuery("*", "Order by ACOD"));
  q.Skip();
  ASSERT_EQ(q.Field("ACOD").text(), "A15   ");
  // Delete removes the A15 row on the server and moves the cursor back to the previous row, A10.
  EXPECT_TRUE(q.Delete());
  EXPECT_EQ(q.Field("ACOD").text(), "A10   ");
  EXPECT_EQ(Admin().QueryValue("Select Count(*) from STOCK_ARTICULO where ACOD='A15'").value(),
            "0");
}

}  // namespace
}  // namespace morvento::sql
