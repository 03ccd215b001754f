/*
 * Tests the rate lookups: GetDgi reads the VAT rates in force on a date from Ventas/AlicuIVA.dbf,
 * GetDgr the provincial rates for a customer's condition from Ventas/AlicuDGR.dbf, and
 * CheckIvaXSuc copies a branch's VAT condition into the caller's variable. The rate in force is
 * the record with the latest date not after the one asked, or the first record for earlier dates.
 * Each lookup opens its table for the call only, or uses and restores one the caller has open; a
 * missing, empty or damaged table gives zeros.
 */
#include "business/tax_rates.h"

#include <gtest/gtest.h>

#include <fstream>

#include "business_tables.h"
#include "tables/name_file.h"

namespace morvento::business {
namespace {

using xbase::Date;
using xbase::Value;

class TaxRatesTest : public BusinessTest {
 protected:
  // Rates change on 2024-01-01 and 2024-05-31 (the run's today); one more is dated ahead.
  void WriteVatRates() {
    // Fields map to VatRates in order: AIN to iva1, ANOIN iva2, AINSER iva3, AINSERNO iva4, APER1
    // and APER2 to naliperiva1 and naliperiva2, as the checks of the 2024-05-31 record show.
    Write({"Ventas/AlicuIVA.dbf",
           {{"AFECHA", 'D', 8},
            {"AIN", 'N', 6, 2},
            {"ANOIN", 'N', 6, 2},
            {"AINSER", 'N', 6, 2},
            {"AINSERNO", 'N', 6, 2},
            {"APER1", 'N', 6, 2},
            {"APER2", 'N', 6, 2}},
           {},
           {{Date::FromCivil(2024, 1, 1), 21.0, 10.5, 27.0, 27.0, 3.0, 1.5},
            {Date::FromCivil(2024, 5, 31), 22.0, 11.0, 28.0, 29.0, 3.5, 2.0},
            {Date::FromCivil(2025, 1, 1), 23.0, 12.0, 29.0, 30.0, 4.0, 2.5}}});
  }
  void WriteWithholdingRates() {
    Write({"Ventas/AlicuDGR.dbf",
           {{"AFECHA", 'D', 8},
            {"AIN", 'N', 6, 2},
            {"ANOIN", 'N', 6, 2},
            {"ABASEMIN", 'N', 12, 2},
            {"AACUM", 'L', 1}},
           {},
           {{Date::FromCivil(2023, 1, 1), 2.5, 3.5, 1000.0, false},
            {Date::FromCivil(2024, 6, 1), 3.0, 4.0, 2000.0, true}}});
  }
};

TEST_F(TaxRatesTest, VatRateInForceOnADate) {
  WriteVatRates();
  struct Case {
    Date date;
    double iva1;
  };
  const Case cases[] = {
      {Date::FromCivil(2023, 6, 1), 21.0},    // before every record: the first
      {Date::FromCivil(2024, 1, 1), 21.0},    // on a record's date: that record
      {Date::FromCivil(2024, 5, 30), 21.0},   // the day before the change
      {Date::FromCivil(2024, 5, 31), 22.0},   // the day of the change
      {Date::FromCivil(2024, 12, 31), 22.0},  //
      {Date::FromCivil(2025, 1, 1), 23.0},    // the last record
      {Date::FromCivil(2030, 1, 1), 23.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(xbase::Dtos(c.date));
    EXPECT_DOUBLE_EQ(GetDgi(run_, c.date).iva1, c.iva1);
  }
  // Without a date: the run's today, 2024-05-31.
  const VatRates today = GetDgi(run_);
  EXPECT_DOUBLE_EQ(today.iva1, 22.0);
  EXPECT_DOUBLE_EQ(today.iva2, 11.0);
  EXPECT_DOUBLE_EQ(today.iva3, 28.0);
  EXPECT_DOUBLE_EQ(today.iva4, 29.0);
  EXPECT_DOUBLE_EQ(today.naliperiva1, 3.5);
  EXPECT_DOUBLE_EQ(today.naliperiva2, 2.0);
  EXPECT_FALSE(run_.areas().IsOpen("ALICUIVA"));
}

TEST_F(TaxRatesTest, VatRatesOfAnEmptyOrMissingTableAreZero) {
  const VatRates missing = GetDgi(run_);
  EXPECT_DOUBLE_EQ(missing.iva1, 0);
  // A table with no records gives the same zeros as no table.
  Write({"Ventas/AlicuIVA.dbf", {{"AFECHA", 'D', 8}, {"AIN", 'N', 6, 2}}, {}, {}});
  EXPECT_DOUBLE_EQ(GetDgi(run_).iva1, 0);
  // A damaged table is no table: zeros, and nothing left open.
  std::ofstream(dir_.File("datos/Ventas/AlicuIVA.dbf"), std::ios::binary | std::ios::trunc)
      << "not a table";
  EXPECT_DOUBLE_EQ(GetDgi(run_).iva1, 0);
  EXPECT_FALSE(run_.areas().IsOpen("ALICUIVA"));
  EXPECT_EQ(run_.TableVariable("ALICUIVA"), nullptr);
}

TEST_F(TaxRatesTest, AnOpenRateTableStaysOpenWhereItWas) {
  WriteVatRates();
  tables::NameFile(run_, "Ventas\\AlicuIVA");
  xbase::WorkArea* area = run_.areas().Find("ALICUIVA");
  ASSERT_NE(area, nullptr);
  // The caller's table sits on record 3 with another area selected; both lookups must restore that
  // position and selection.
  area->GoTo(3);
  run_.areas().Select(0);
  const int current = run_.areas().current_number();
  EXPECT_DOUBLE_EQ(GetDgi(run_, Date::FromCivil(2024, 2, 1)).iva1, 21.0);
  EXPECT_DOUBLE_EQ(GetDgi(run_, Date::FromCivil(2024, 6, 1)).iva1, 22.0);
  EXPECT_TRUE(run_.areas().IsOpen("ALICUIVA"));
  EXPECT_EQ(area->RecNo(), 3u);
  EXPECT_EQ(run_.areas().current_number(), current);
}

TEST_F(TaxRatesTest, WithholdingRates) {
  WriteWithholdingRates();
  struct Case {
    const char* condition;
    const char* subject;
    double own;
    double ingbru;
    double base;
    bool accumulates;
  };
  // Trace: condition I, subject S and own rate 0 use the 2023 record, since its 2024-06-01
  // successor is not yet in force, so ingbru is AIN 2.5 and the base 1000; an own rate above zero
  // replaces the table's and leaves the base at 0.
  const Case cases[] = {
      {"I", "N", 0, 0, 0, false},         // not subject to it
      {"I", "S", 1.75, 1.75, 0, false},   // his own rate
      {"I", "S", 0, 2.5, 1000.0, false},  // the rate in force today (2024-05-31)
      {"N", "S", 0, 3.5, 1000.0, false},  //
      {"E", "S", 0, 0, 1000.0, false},    // exempt
      {"M", "S", -1, 0, 1000.0, false},   // any other condition
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.condition) + c.subject + std::to_string(c.own));
    const ProvincialRates rates = GetDgr(run_, c.condition, c.subject, c.own);
    EXPECT_DOUBLE_EQ(rates.ingbru, c.ingbru);
    EXPECT_DOUBLE_EQ(rates.nbaseminima, c.base);
    EXPECT_EQ(rates.lacumdgr, c.accumulates);
  }
  // The record dated 2024-06-01 applies from that day on.
  clock_.Set({2024, 6, 1, 8, 0, 0});
  const ProvincialRates later = GetDgr(run_, "I", "S");
  EXPECT_DOUBLE_EQ(later.ingbru, 3.0);
  EXPECT_DOUBLE_EQ(later.nbaseminima, 2000.0);
  EXPECT_TRUE(later.lacumdgr);
  EXPECT_FALSE(run_.areas().IsOpen("ALICUDGR"));
}

TEST_F(TaxRatesTest, BranchVatCondition) {
  WriteBranches();
  struct Case {
    const char* suc;
    const char* before;
    bool set;
    const char* after;
  };
  // Branches 01 and 02 set the variable and return true; the others, including unknown, empty and
  // prefix-only codes, leave 'X' as it was and return false.
  const Case cases[] = {
      {"01", "X", true, "I"},  {"02", "X", true, "M"}, {"00", "X", false, "X"},
      {"09", "X", false, "X"}, {"", "X", false, "X"},  {"0", "X", false, "X"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.suc);
    run_.suc = c.suc;
    std::string coniva = c.before;
    EXPECT_EQ(CheckIvaXSuc(run_, coniva), c.set);
    EXPECT_EQ(coniva, c.after);
  }
}

}  // namespace
}  // namespace morvento::business
