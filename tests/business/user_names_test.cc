// User names from the users table in MySQL, compared by value.
#include "business/user_names.h"

#include <gtest/gtest.h>

#include "common/sql_server_helper.h"
#include "tables/name_file.h"

namespace morvento::business {
namespace {

class UserNamesTest : public testing::SqlServerTest {
 protected:
  void SetUp() override {
    SqlServerTest::SetUp();
    // When the server is unavailable or its setup failed, stop before creating tables or the run.
    if (IsSkipped() || HasFatalFailure()) return;
    Run("CREATE TABLE PRINCIPA_USERS (KeyId INT AUTO_INCREMENT PRIMARY KEY, UNum VARCHAR(3), "
        "UDes VARCHAR(60))");
    // The rows include a code containing a quote, a code that extends 01, and a name longer than
    // thirty characters.
    Run("INSERT INTO PRINCIPA_USERS (UNum, UDes) VALUES ('01', 'Administrador'), "
        "('010', 'Cajero de la tarde'), ('0''1', 'Comillas'), "
        "('02', 'Un nombre de usuario de mas de treinta letras')");
    run_ = std::make_unique<tables::RunContext>(tables::RunServices{fs_, clock_, commands_},
                                                dir_->path());
    run_->ApplyProcessSettings();
    // The run's SQL context comes from the base fixture's connection, so DaUser reads this
    // server's table.
    run_->set_sql(std::make_unique<sql::SqlContext>(ConnectedContext()));
  }
  void TearDown() override {
    // The run and its SQL context are released before the base fixture's teardown.
    run_.reset();
    SqlServerTest::TearDown();
  }

  platform::PosixFileSystem fs_;
  platform::FixedClock clock_{{2024, 5, 31, 10, 0, 0}};
  platform::ShellCommandRunner commands_;
  std::unique_ptr<tables::RunContext> run_;
};

TEST_F(UserNamesTest, NamesByUserNumber) {
  struct Case {
    const char* user;
    std::string name;
  };
  // Names come back padded or cut to 30 characters; codes match whole and by value, so 0 finds
  // neither 01 nor 010, and SQL-shaped text finds no row.
  const Case cases[] = {
      {"01", "Administrador                 "},  {"010", "Cajero de la tarde            "},
      {"0'1", "Comillas                      "},  // a quote is part of the code
      {"02", "Un nombre de usuario de mas de"},  {"0", std::string(30, ' ')},  // no prefix match
      {"' OR '1'='1", std::string(30, ' ')},     {"", std::string(30, ' ')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.user);
    EXPECT_EQ(DaUser(*run_, c.user), c.name);
  }
  // The table was opened for the calls only.
  EXPECT_EQ(run_->TableVariable("USERS"), nullptr);
}

TEST_F(UserNamesTest, UsesTheCallersOpenDataset) {
  tables::TableHandle users = tables::NameFile(*run_, "Principa\\Users");
  // Narrowing the caller's dataset to code 02 shows DaUser searches those rows rather than
  // requerying: 01 is not found.
  ASSERT_TRUE(users.dataset->ReQuery("*", "UNum=?", "", {xbase::Value("02")}));
  // Not at its end: the caller's rows are the ones searched.
  EXPECT_EQ(DaUser(*run_, "01"), std::string(30, ' '));
  EXPECT_EQ(DaUser(*run_, "02"), "Un nombre de usuario de mas de");
  EXPECT_EQ(run_->TableVariable("USERS"), users.dataset);
}

TEST(UserNamesWithoutServerTest, NoConnectionGivesBlanks) {
  platform::PosixFileSystem fs;
  platform::FixedClock clock({2024, 5, 31, 10, 0, 0});
  platform::ShellCommandRunner commands;
  morvento::testing::TempDir dir;
  tables::RunContext run(tables::RunServices{fs, clock, commands}, dir.path());
  // A run with no SQL context set gives the blank name rather than failing.
  EXPECT_EQ(DaUser(run, "01"), std::string(30, ' '));
}

}  // namespace
}  // namespace morvento::business
