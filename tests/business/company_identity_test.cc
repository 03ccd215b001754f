/*
 * Tests GetRasoSys, which picks a company identity record from System.Cfg by the run's branch
 * (suc) and point of sale (pv). The fixture writes six records. The tests cover the fallback order
 * of the choice, the fields copied with their stored padding, a table lacking some fields or
 * missing entirely, and that a System table the caller already has open keeps its record.
 */
#include "business/company_identity.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "business_tables.h"
#include "tables/table_opener.h"
#include "xbase/core/text.h"

namespace morvento::business {
namespace {

class CompanyIdentityTest : public BusinessTest {
 protected:
  CompanyIdentityTest() {
    // Records 01/0004 and 02/0001 have an empty SRASO, which the cases below treat as having no
    // name. Rows with only four values leave the remaining fields blank.
    Write({"Principa/System.Cfg",
           {{"SSUC", 'C', 2},
            {"SPV", 'C', 4},
            {"SEMPRE", 'C', 20},
            {"SRASO", 'C', 20},
            {"SDIR", 'C', 20},
            {"SCUIT", 'C', 13},
            {"SLOC", 'C', 10},
            {"STEL", 'C', 10},
            {"SCP", 'C', 8},
            {"SDNI", 'C', 10},
            {"SMAIL", 'C', 20},
            {"SINGBRU", 'C', 15},
            {"SPROVINCI", 'C', 30}},
           {},
           {{"00", "0000", "Top", "Primera SA", "Calle 1", "30-11111111-1", "Centro", "111", "5000",
             "1", "a@b.c", "IB-1", "Cordoba"},
            {"01", "0000", "Norte", "Norte SA"},
            {"01", "0003", "Norte 3", "Norte Tres SA"},
            {"01", "0004", "Norte 4", ""},
            {"02", "0001", "Sur 1", ""},
            {"03", "0001", "Oeste 1", "Oeste SA"}}});
  }
};

TEST_F(CompanyIdentityTest, ChoosesTheRecordOfTheBranchAndPointOfSale) {
  struct Case {
    const char* suc;
    const char* pv;
    const char* nombre;
  };
  // The choice goes from the record's own branch and point of sale, to the branch's 0000 record,
  // to the first record of the table. An empty own SRASO counts as not found. For 02/0001 there is
  // no 02/0000 record either, so the first record wins.
  const Case cases[] = {
      {"01", "0003", "Norte 3"},  // its own record
      {"01", "0007", "Norte"},    // the branch's 0000 record
      {"01", "0004", "Norte"},    // its own record has no name: the branch's 0000 record
      {"02", "0001", "Top"},      // no name and no 0000 record: the first record
      {"03", "0002", "Top"},      // neither its own nor a 0000 record: the first record
      {"09", "0001", "Top"},     {"", "", "Top"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.suc) + "/" + c.pv);
    run_.suc = c.suc;
    run_.pv = c.pv;
    EXPECT_EQ(xbase::RTrim(GetRasoSys(run_).nombre), c.nombre);
  }
  // GetRasoSys closes the table it opened for itself.
  EXPECT_FALSE(run_.areas().IsOpen("SYSTEM"));
}

TEST_F(CompanyIdentityTest, CopiesEveryFieldAsStored) {
  run_.suc = "00";
  run_.pv = "0000";
  const CompanyIdentity id = GetRasoSys(run_);
  EXPECT_EQ(id.nombre, xbase::PadRight("Top", 20));
  EXPECT_EQ(id.empresa, xbase::PadRight("Primera SA", 20));
  EXPECT_EQ(id.direc, xbase::PadRight("Calle 1", 20));
  EXPECT_EQ(id.cuit, "30-11111111-1");
  EXPECT_EQ(id.localidad, xbase::PadRight("Centro", 10));
  EXPECT_EQ(id.telefo, xbase::PadRight("111", 10));
  // Both cp and codpos come from the 8-wide SCP field.
  EXPECT_EQ(id.cp, "5000    ");
  EXPECT_EQ(id.codpos, "5000    ");
  EXPECT_EQ(id.dni, xbase::PadRight("1", 10));
  EXPECT_EQ(id.nommail, xbase::PadRight("a@b.c", 20));
  EXPECT_EQ(id.ingre, xbase::PadRight("IB-1", 15));
  EXPECT_EQ(id.sysprovi, xbase::PadRight("Cordoba", 30));
}

// With only four fields, a missing SPROVINCI still gives 30 blanks while a missing SDNI gives an
// empty text. With the file removed, every field is empty.
TEST_F(CompanyIdentityTest, WithoutAProvinceFieldOrTable) {
  Write({"Principa/System.Cfg",
         {{"SSUC", 'C', 2}, {"SPV", 'C', 4}, {"SEMPRE", 'C', 20}, {"SRASO", 'C', 20}},
         {},
         {{"00", "0000", "Solo", "Solo SA"}}});
  const CompanyIdentity id = GetRasoSys(run_);
  EXPECT_EQ(xbase::RTrim(id.empresa), "Solo SA");
  EXPECT_EQ(id.sysprovi, std::string(30, ' '));
  EXPECT_EQ(id.dni, "");
  std::filesystem::remove(dir_.File("datos/Principa/System.Cfg"));
  EXPECT_EQ(GetRasoSys(run_).empresa, "");
}

// The caller opens the table under the alias SYSTEM and moves to record 5. GetRasoSys must reuse
// that area, leave it open and put it back on record 5.
TEST_F(CompanyIdentityTest, TheCallersOpenTableStaysOpen) {
  tables::NameFilePlain(run_, "Principa\\System.Cfg");
  ASSERT_TRUE(run_.areas().IsOpen("SYSTEM"));
  run_.areas().Find("SYSTEM")->GoTo(5);
  run_.suc = "01";
  run_.pv = "0003";
  EXPECT_EQ(xbase::RTrim(GetRasoSys(run_).empresa), "Norte Tres SA");
  ASSERT_TRUE(run_.areas().IsOpen("SYSTEM"));
  EXPECT_EQ(run_.areas().Find("SYSTEM")->RecNo(), 5u);
}

}  // namespace
}  // namespace morvento::business
