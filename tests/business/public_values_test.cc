// The run-wide business values and the visibility rules over a real branch table.
#include "business/public_values.h"

#include <gtest/gtest.h>

#include "business_tables.h"
#include "tables/name_file.h"

namespace morvento::business {
namespace {

using xbase::Value;

class PublicValuesTest : public BusinessTest {};

TEST_F(PublicValuesTest, InitPublicSetsTheValuesAndCollectsEveryBranch) {
  WriteBranches();
  Public(run_).publiccodemp = "EMP2    ";
  Public(run_).filsuc = true;
  run_.areas().Select(7);
  InitPublic(run_);
  const PublicValues& values = Public(run_);
  EXPECT_EQ(values.publiccodemp, std::string(8, ' '));
  EXPECT_EQ(values.hidepv, "5120");
  EXPECT_TRUE(values.filsuc);  // the caller's flag survives
  // In the order of the table's first tag, as the opener leaves it.
  EXPECT_EQ(values.publicarraysuc, (std::vector<std::string>{"00", "01", "02", "G1"}));
  Value hidepv;
  ASSERT_TRUE(run_.ReadValue("HIDEPV", hidepv));
  EXPECT_EQ(hidepv.text(), "5120");
  // The table was opened for the call only, and the caller's area is current again.
  EXPECT_FALSE(run_.areas().IsOpen("SUCURSAL"));
  EXPECT_EQ(run_.TableVariable("SUCURSAL"), nullptr);
  EXPECT_EQ(run_.areas().current_number(), 7);
}

TEST_F(PublicValuesTest, FillSucEmpCollectsTheCompanysBranches) {
  WriteBranches();
  struct Case {
    std::string company;
    std::vector<std::string> branches;
  };
  const Case cases[] = {
      {"EMP1    ", {"00", "01", "G1"}},
      {"EMP2", {"02"}},
      {"EMP9    ", {}},
      {"        ", {"00", "01", "02", "G1"}},
      {kAllCompanies, {"00", "01", "02", "G1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.company == kAllCompanies ? "every company" : c.company);
    Public(run_).publiccodemp = c.company;
    FillSucEmp(run_);
    EXPECT_EQ(Public(run_).publicarraysuc, c.branches);
  }
}

TEST_F(PublicValuesTest, HelpersUseTheCallersTableAndLeaveItWhereItWas) {
  WriteBranches();
  tables::NameFile(run_, "Principa\\Sucursal");
  xbase::WorkArea* area = run_.areas().Find("SUCURSAL");
  ASSERT_NE(area, nullptr);
  area->OrdSetFocus(0);
  area->GoTo(3);
  const int caller = run_.areas().current_number();
  run_.areas().Select(0);
  const int other = run_.areas().current_number();
  ASSERT_NE(other, caller);
  FillSucEmp(run_);
  EXPECT_EQ(GetEmpFromSuc(run_, "02"), "EMP2    ");
  EXPECT_TRUE(run_.areas().IsOpen("SUCURSAL"));  // the caller's stays open
  EXPECT_EQ(area->RecNo(), 3u);
  EXPECT_EQ(area->OrdNumber(), 0);
  EXPECT_EQ(run_.areas().current_number(), other);
}

TEST_F(PublicValuesTest, GetEmpFromSucLooksUpOnceAndCachesOnlyKnownBranches) {
  WriteBranches();
  EXPECT_EQ(GetEmpFromSuc(run_, "01"), "EMP1    ");
  EXPECT_EQ(GetEmpFromSuc(run_, "09"), std::string(8, ' '));
  EXPECT_EQ(GetEmpFromSuc(run_, ""), std::string(8, ' '));
  EXPECT_EQ(Public(run_).aarraysucemppublic,
            (std::vector<std::pair<std::string, std::string>>{{"01", "EMP1    "}}));
  // The cache answers without the table.
  Write({"Principa/Sucursal.dbf", {{"SCOD", 'C', 2}, {"SEMP", 'C', 8}}, {{"SucuCod", "SCOD"}}, {}});
  EXPECT_EQ(GetEmpFromSuc(run_, "01"), "EMP1    ");
  EXPECT_EQ(GetEmpFromSuc(run_, "02"), std::string(8, ' '));
}

TEST_F(PublicValuesTest, MissingBranchTableGivesBlankResults) {
  InitPublic(run_);
  EXPECT_TRUE(Public(run_).publicarraysuc.empty());
  EXPECT_EQ(GetEmpFromSuc(run_, "01"), std::string(8, ' '));
  EXPECT_FALSE(VerSucEmp(run_, "01"));
  // Nothing half-opened stays behind.
  EXPECT_EQ(run_.TableVariable("SUCURSAL"), nullptr);
  EXPECT_EQ(run_.base_activa, nullptr);
  EXPECT_FALSE(run_.areas().IsOpen("SUCURSAL"));
}

TEST_F(PublicValuesTest, BranchVisibility) {
  WriteBranches();
  Public(run_).publiccodemp = "EMP1    ";
  FillSucEmp(run_);
  struct Case {
    const char* acting;
    const char* branch;
    bool pv_filter;
    bool visible;
  };
  const Case cases[] = {
      {"00", "01", false, true},  {"00", "02", false, true},  {"00", "97", false, true},
      {"01", "01", false, true},  {"01", "02", false, false}, {"01", "00", false, false},
      {"01", "02", true, true},   {"G1", "01", false, true},  {"G1", "00", false, true},
      {"G1", "02", false, false}, {"G1", "", false, false},   {"G1", "02", true, false},
      {"02", "02", false, true},  {"02", "020", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.acting) + " sees " + c.branch);
    run_.suc = c.acting;
    EXPECT_EQ(CheckSucEmp(run_, c.branch, c.pv_filter), c.visible);
    // The acting branch given outright rules over SUC; the cash flag changes nothing.
    run_.suc = "00";
    EXPECT_EQ(CheckSucEmp(run_, c.branch, c.pv_filter, c.acting, true), c.visible);
  }
}

TEST_F(PublicValuesTest, PointOfSaleVisibility) {
  struct Case {
    const char* pv;
    bool filsuc;
    const char* document;
    bool visible;
  };
  const Case cases[] = {
      // Any other point of sale sees only its own documents.
      {"0001", false, "0001", true},
      {"0001", false, "0003", false},
      {"0001", false, "5120", false},
      // The central point of sale sees all but the hidden one.
      {"0000", false, "0001", true},
      {"0000", false, "0003", true},
      {"0000", false, "5120", false},
      // The hidden point of sale sees everything.
      {"5120", false, "5120", true},
      {"5120", false, "0001", true},
      // A branch-filtered request sees all but the hidden one.
      {"0002", true, "0001", true},
      {"0002", true, "5120", false},
      // An empty or partial point of sale widens nothing.
      {"", false, "0001", false},
      {"", false, "5120", false},
      {"00", false, "0001", false},
      {"0001", false, "", false},
      {"0001", false, "00", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("PV ") + c.pv + " doc " + c.document + (c.filsuc ? " FILSUC" : ""));
    run_.pv = c.pv;
    Public(run_).filsuc = c.filsuc;
    EXPECT_EQ(CheckHidePv(run_, "00", c.document), c.visible);
  }
}

}  // namespace
}  // namespace morvento::business
