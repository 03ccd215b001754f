// Two processes give two records the same new key of a candidate tag at the same time. The
// first holds the index write lock from its check until its key is in, so the second, which
// comes while the first is half-way through its write, waits for the index and then finds the
// key taken: one write goes through, the other is refused, and the tag holds the key once.
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "common/child_process.h"
#include "common/temp_dir.h"
#include "xbase/area/area_index.h"
#include "xbase/area/work_areas.h"
#include "xbase/candidate_table_helper.h"
#include "xbase/hold_before_write.h"

namespace morvento::xbase {
namespace {

// Gives `record` the CODE `code` through a work area of its own; true when the write went
// through, false when it was refused for the candidate tag. `starting`, when given, is a file
// made first, for the parent to see.
bool WriteCode(const TableContext& context, const std::string& path, std::uint32_t record,
               const char* code, RecordObserver* stop = nullptr, const std::string& starting = {}) {
  if (!starting.empty()) std::ofstream(starting) << "starting";
  WorkAreas areas(context);
  WorkArea& area = *areas.Use(path, {}, ShareMode::kShared);
  if (stop != nullptr) area.table().AddObserver(stop);
  area.GoTo(record);
  if (!area.RLock()) throw std::runtime_error("record lock refused");
  area.FieldPut("CODE", Value(code));
  try {
    area.Unlock();
  } catch (const RuntimeError& error) {
    if (std::string(error.what()).find("candidate") == std::string::npos) throw;
    return false;
  }
  if (stop != nullptr) area.table().RemoveObserver(stop);
  return true;
}

TEST(CandidateSharingTest, OfTwoProcessesGivingTheSameKeyOnlyTheFirstSucceeds) {
  testing::TempDir dir;
  platform::PosixFileSystem fs;
  platform::FixedClock clock{{2024, 3, 15, 10, 30, 0}};
  const TableContext context{fs, clock};
  const std::string path = dir.File("Codes.dbf");
  testing::MakeCandidateTable(context, path);

  testing::HoldingChild first([&](const testing::HoldingChild::Hold& hold) {
    testing::HoldBeforeWrite stop(hold);
    return WriteCode(context, path, 1, "X99", &stop);
  });
  ASSERT_TRUE(first.held()) << "the first writer did not reach its write";
  const std::string starting = dir.File("second-starting");
  const pid_t second =
      testing::SpawnChild([&] { return !WriteCode(context, path, 2, "X99", nullptr, starting); });
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!std::ifstream(starting) && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(std::ifstream(starting)) << "the second writer did not start";
  // Lock waits are bounded polls, which the kernel does not list as waiters: give the second
  // writer the time to meet the first one's index lock (it waits for it, up to the bound).
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_TRUE(first.Release()) << "the first write was refused";
  EXPECT_TRUE(testing::ChildSucceeded(second)) << "the second write went through";

  WorkAreas areas(context);
  WorkArea& area = *areas.Use(path, {}, ShareMode::kShared);
  area.GoTo(1);
  EXPECT_EQ(area.FieldGet("CODE").text(), "X99");
  area.GoTo(2);
  EXPECT_EQ(area.FieldGet("CODE").text(), "B20");
  ASSERT_TRUE(area.OrdSetFocus("CODE"));
  std::vector<std::uint32_t> order;
  for (area.GoTop(); !area.Eof(); area.Skip()) order.push_back(area.RecNo());
  EXPECT_EQ(order, (std::vector<std::uint32_t>{2, 3, 4, 5, 1}));
  EXPECT_TRUE(area.indexes().front()->Verify("CODE").empty());
}

}  // namespace
}  // namespace morvento::xbase
