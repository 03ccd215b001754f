// Movements of pending order lines: the branch counter advanced under its lock, the movement
// appended with the run's values, and nothing written when the counter cannot be held.
#include "business/pending_movement.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "business/public_values.h"
#include "business_tables.h"
#include "common/child_process.h"
#include "tables/name_file.h"
#include "xbase/area/work_areas.h"
#include "xbase/core/number_format.h"
#include "xbase/core/text.h"

namespace morvento::business {
namespace {

using xbase::Value;

class PendingMovementTest : public BusinessTest {
 protected:
  PendingMovementTest() {
    // Branch 00 has a 0001 record before its 0000 one and branch 01 a 0003 one after, and the
    // expectations show only the PPV 0000 record of the run's branch is advanced.
    Write({"Ventas/ParamVen.dbf",
           {{"PSUC", 'C', 2}, {"PPV", 'C', 4}, {"PMOVPEN", 'C', 6}},
           {},
           {{"00", "0001", "AAAAAA"},
            {"00", "0000", "00000!"},
            {"01", "0000", "0000\xFE\xFE"},
            {"01", "0003", "ZZZZZZ"}}});
    // FicPenPe receives the movements; its tag keys them by order and line.
    Write({"Ventas/FicPenPe.dbf",
           {{"FPED", 'C', 8},
            {"FCODREN", 'C', 1},
            {"FPRO", 'C', 7},
            {"FCAN", 'N', 12, 3},
            {"FIE", 'C', 1},
            {"FCOMPRO", 'C', 2},
            {"FFAC", 'C', 8},
            {"FCODRENFAC", 'C', 1},
            {"FDES", 'C', 30},
            {"FPARTE", 'C', 9},
            {"FCODMOV", 'C', 8},
            {"FFECHA", 'D', 8},
            {"FHORA", 'C', 8},
            {"FIDOL", 'C', 3},
            {"FUSER", 'C', 3}},
           {{"FicPenPe", "FPED+FCODREN"}},
           {}});
    // Each filed movement records this user, part and online id, and the branch starts each
    // movement code; the two-character user reads back as '07 ' from its three-character field.
    run_.suc = "00";
    run_.user = "07";
    Public(run_).parte = "202405310";
    Public(run_).publicidonline = "W01";
  }

  // Field values of every record of a table, read with a fresh work area.
  std::vector<std::vector<std::string>> Rows(const std::string& file,
                                             const std::vector<std::string>& names) {
    // A separate TableContext and WorkAreas read the file on their own, so reading never opens or
    // moves anything in the run's areas.
    xbase::TableContext context{fs_, clock_};
    xbase::WorkAreas areas(context);
    xbase::WorkArea* area = areas.Use(dir_.File("datos/" + file), "READ");
    std::vector<std::vector<std::string>> rows;
    for (area->GoTop(); !area->Eof(); area->Skip(1)) {
      std::vector<std::string> row;
      for (const std::string& name : names) {
        const Value v = area->FieldGet(name);
        // Dates come back as YYYYMMDD text and numbers trimmed with three decimals, so 2.5 reads
        // 2.500.
        row.push_back(v.is_character() ? v.text()
                      : v.is_date()    ? xbase::Dtos(v.date())
                                       : xbase::FormatNumberTrimmed(v.number(), 12, 3));
      }
      rows.push_back(row);
    }
    return rows;
  }

  PendingMovement Line(const std::string& order, const std::string& line) {
    PendingMovement m;
    m.order = order;
    m.line = line;
    m.article = "ART0001";
    m.quantity = 2.5;
    m.in_out = "E";
    return m;
  }
};

TEST_F(PendingMovementTest, AdvancesTheBranchCounterAndFilesTheMovement) {
  // Branch 00's counter 00000! advances to 00000#, and the call returns the branch followed by
  // that counter; the next call gives 00000$.
  EXPECT_EQ(MoviFicPenPe(run_, Line("00ABCDEF", "!")), "0000000#");
  EXPECT_EQ(MoviFicPenPe(run_, Line("00ABCDEF", "#")), "0000000$");
  run_.suc = "01";
  // Branch 01 starts from its own counter, which becomes 0001 followed by two spaces.
  EXPECT_EQ(MoviFicPenPe(run_, Line("01ABCDEF", "!")), "010001  ");
  // The 0001 and 0003 records of the same branches keep their counters.
  EXPECT_EQ(
      Rows("Ventas/ParamVen.dbf", {"PMOVPEN"}),
      (std::vector<std::vector<std::string>>{{"AAAAAA"}, {"00000$"}, {"0001  "}, {"ZZZZZZ"}}));
  const auto movements =
      Rows("Ventas/FicPenPe.dbf",
           {"FPED", "FCODREN", "FPRO", "FCAN", "FIE", "FCOMPRO", "FFAC", "FCODRENFAC", "FDES",
            "FPARTE", "FCODMOV", "FFECHA", "FHORA", "FIDOL", "FUSER"});
  ASSERT_EQ(movements.size(), 3u);
  // Fields the caller did not set are written blank, padded to their widths.
  EXPECT_EQ(movements[0],
            (std::vector<std::string>{"00ABCDEF", "!", "ART0001", "2.500", "E", "  ",
                                      std::string(8, ' '), " ", std::string(30, ' '), "202405310",
                                      "0000000#", "20240531", "10:15:30", "W01", "07 "}));
  EXPECT_EQ(movements[2][10], "010001  ");
  // Both tables were opened for the calls only.
  EXPECT_FALSE(run_.areas().IsOpen("PARAMVEN"));
  EXPECT_FALSE(run_.areas().IsOpen("FICPENPE"));
}

TEST_F(PendingMovementTest, UsesTheCallersDatasetsAndSelection) {
  // With both tables already opened by the caller and another area selected, the call must use
  // those areas, leave them open and give back the caller's selection.
  tables::NameFile(run_, "Ventas\\ParamVen");
  tables::NameFile(run_, "Ventas\\FicPenPe");
  run_.areas().Select(0);
  const int current = run_.areas().current_number();
  PendingMovement m = Line("00ABCDEF", "!");
  m.document_type = "FA";
  m.invoice = "00000123";
  m.invoice_line = "#";
  m.description = "Entrega parcial";
  EXPECT_EQ(MoviFicPenPe(run_, m), "0000000#");
  EXPECT_TRUE(run_.areas().IsOpen("PARAMVEN"));
  EXPECT_TRUE(run_.areas().IsOpen("FICPENPE"));
  EXPECT_EQ(run_.areas().current_number(), current);
  EXPECT_EQ(Rows("Ventas/FicPenPe.dbf", {"FCOMPRO", "FFAC", "FCODRENFAC", "FDES"}),
            (std::vector<std::vector<std::string>>{
                {"FA", "00000123", "#", xbase::PadRight("Entrega parcial", 30)}}));
}

TEST_F(PendingMovementTest, NothingIsWrittenWithoutTheBranchRecord) {
  // A branch with no counter record, an empty branch and one that is only a prefix of 00 all fail
  // before anything is written.
  for (const char* suc : {"02", "", "0"}) {
    SCOPED_TRACE(suc);
    run_.suc = suc;
    EXPECT_EQ(MoviFicPenPe(run_, Line("02ABCDEF", "!")), std::nullopt);
  }
  EXPECT_TRUE(Rows("Ventas/FicPenPe.dbf", {"FPED"}).empty());
  EXPECT_NE(run_.log_text().find("No se encuentra el contador de movimientos"), std::string::npos);
}

TEST_F(PendingMovementTest, NothingIsWrittenWhileAnotherProcessHoldsTheCounter) {
  // The child reports on ready once it has tried to lock the branch 00 counter, then waits on done
  // until the parent's call has finished.
  int ready[2];
  int done[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(done), 0);
  const std::string path = dir_.File("datos/Ventas/ParamVen.dbf");
  const pid_t holder = testing::SpawnChild([&] {
    xbase::TableContext context{fs_, clock_};
    xbase::WorkAreas areas(context);
    xbase::WorkArea* area = areas.Use(path, "HOLD");
    // Record 2 is branch 00's PPV 0000 counter, the one the call will try to lock.
    area->GoTo(2);
    const bool locked = area->RLock();
    (void)!write(ready[1], locked ? "y" : "n", 1);
    char wait = 0;
    (void)!read(done[0], &wait, 1);
    return locked;
  });
  char answer = 0;
  ASSERT_EQ(read(ready[0], &answer, 1), 1);
  ASSERT_EQ(answer, 'y');
  // While the record is held the call gives up and returns nothing.
  EXPECT_EQ(MoviFicPenPe(run_, Line("00ABCDEF", "!")), std::nullopt);
  (void)!write(done[1], "x", 1);
  EXPECT_TRUE(testing::ChildSucceeded(holder));
  for (int fd : {ready[0], ready[1], done[0], done[1]}) close(fd);
  EXPECT_EQ(Rows("Ventas/ParamVen.dbf", {"PMOVPEN"})[1][0], "00000!");
  EXPECT_TRUE(Rows("Ventas/FicPenPe.dbf", {"FPED"}).empty());
  EXPECT_NE(run_.log_text().find("No se pudo bloquear el contador de movimientos"),
            std::string::npos);
  // Once released, the counter moves on from where it was.
  EXPECT_EQ(MoviFicPenPe(run_, Line("00ABCDEF", "!")), "0000000#");
}

}  // namespace
}  // namespace morvento::business
