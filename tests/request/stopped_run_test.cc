// A web order stopped half-way on the demo installation: a run of the request cycle, in a forked
// process, ends itself with SIGKILL the n-th time one of its table writes passes a named point,
// for every n the order reaches. The client must find no success in the response file (the
// empty response the run made first, or the refusal); the next order on the same installation
// must be stored, numbered after whatever the stopped one took, and found through the indexes;
// and at the end, with the order tables reindexed, every index must check clean and every order
// that was answered as stored must still be there.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "business/code_counter.h"
#include "common/child_process.h"
#include "common/reliability_figures.h"
#include "common/stop_at_write_point.h"
#include "platform/clock.h"
#include "platform/command.h"
#include "platform/file_system.h"
#include "platform/windows_path.h"
#include "request/demo_site.h"
#include "request/refused_cart_answers.h"
#include "request/request_cycle.h"
#include "request/request_state.h"
#include "tables/medavalore.h"
#include "tables/run_context.h"
#include "xbase/area/work_areas.h"
#include "xbase/core/text.h"

namespace morvento::testing {
namespace {

using xbase::Value;
using xbase::WritePoint;

const char* const kOrderTables[] = {"Ventas\\Pedidos", "Ventas\\RenPed", "Ventas\\FicPenPe"};
const std::string kOrder =
    "{\"action\": \"function\", \"name\": \"savePedido\", \"carrito\": \"c-9\", \"suc\": null, "
    "\"pv\": null, \"user\": \"02\", \"cliente\": \"0000401\", \"subtotal\": 0, \"items\": "
    "[{\"codigo\": \"ZZ99999\", \"cantidad\": 2.000, \"precio\": 10.00}, "
    "{\"codigo\": \"ZZ99998\", \"cantidad\": 1.000, \"precio\": 5.50}]}";

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The order number of a stored order's answer ("{"NumPedi": "000100000012", ...").
std::string OrderNumber(const std::string& answer) {
  const std::string member = "{\"NumPedi\": \"";
  if (!answer.starts_with(member) || answer == kRefusedOrder) return "";
  return answer.substr(member.size(), 12);
}

struct StoredOrder {
  std::string unique;  // the header's code in tag PedCod
  std::string number;
};

class StoppedRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!site_.ready()) GTEST_SKIP() << "no test server (MORVENTO_MYSQL_*)";
  }

  // Runs the cycle on `request` as the program's entry does, in a forked child that stops at
  // the nth pass of `point`; answers whether it stopped, and the response file's text.
  bool RunStopped(WritePoint point, int nth, std::string& answer) {
    const std::string request_file = site_.folder() + "/pos_stop.json";
    const std::string response_file = site_.folder() + "/res_stop.json";
    std::remove(response_file.c_str());
    std::ofstream(request_file, std::ios::binary | std::ios::trunc) << kOrder;
    std::fflush(nullptr);
    const pid_t child = SpawnChild([&] {
      if (::chdir(site_.folder().c_str()) != 0) return false;
      ::setenv("ODBCINI", (site_.folder() + "/odbc.ini").c_str(), 1);
      platform::PosixFileSystem fs;
      platform::SystemClock clock;
      platform::ShellCommandRunner commands;
      StopAtWritePoint stop(point, nth);
      tables::RunContext run({fs, clock, commands}, site_.folder());
      run.drives() = platform::DriveMap::FromIniFile(run.fs(), run.WorkingFile("Borvel.Ini"));
      run.areas().SetWriteWatcher(&stop);
      tables::RegisterMedaValorE(run);
      request::RequestState state(run);
      request::GenerarReporte(state, std::string("pos_stop.json"));
      return true;
    });
    int status = 0;
    ::waitpid(child, &status, 0);
    answer = ReadText(response_file);
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) return true;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    return false;
  }

  // The header code the next order gets: the branch's counter, one on.
  std::string NextUnique() {
    for (const DemoRecord& r : site_.Records("Ventas\\ParamVen")) {
      if (r.at("PSUC").text() == "00" && r.at("PPV").text() == "0000") {
        return "00" + business::Incremi(r.at("PPED").text());
      }
    }
    ADD_FAILURE() << "no branch record in Ventas\\ParamVen";
    return "";
  }

  // An order answered as stored has its header and both lines and movements, found through
  // the indexes; answers how many of those five records are missing.
  int MissingRecords(const StoredOrder& order) {
    int missing = 0;
    const auto expect_one = [&](const char* table, const char* tag, const std::string& key) {
      const std::vector<DemoRecord> found = site_.Seek(table, tag, Value(key));
      if (found.size() == 1) return found.front();
      ADD_FAILURE() << table << " holds " << found.size() << " records of key " << key << " (order "
                    << order.number << ")";
      ++missing;
      return DemoRecord{};
    };
    const DemoRecord header = expect_one("Ventas\\Pedidos", "PedCod", order.unique);
    if (!header.empty()) EXPECT_EQ(header.at("PNUM").text(), order.number);
    for (const char* line : {"!", "#"}) {
      expect_one("Ventas\\RenPed", "Renped2", order.unique + line);
      expect_one("Ventas\\FicPenPe", "FicPenPe", order.unique + line);
    }
    return missing;
  }

  void ReindexOrderTables() {
    platform::PosixFileSystem fs;
    platform::SystemClock clock;
    xbase::WorkAreas areas({fs, clock});
    for (const char* table : kOrderTables) {
      xbase::WorkArea* area = areas.Use(site_.TableFile(table), {}, xbase::ShareMode::kExclusive);
      ASSERT_NE(area, nullptr) << table;
      area->Reindex();
      areas.CloseCurrent();
    }
  }

  DemoSite site_;
};

TEST_F(StoppedRunTest, AnOrderStoppedAtAnyPointAnswersNoSuccessAndTheNextOrderIsStored) {
  std::vector<StoredOrder> stored;
  int stops = 0;
  int records_lost = 0;
  for (const WritePoint point :
       {WritePoint::kRecordWritten, WritePoint::kCountWritten, WritePoint::kBetweenTags}) {
    for (int nth = 1;; ++nth) {
      SCOPED_TRACE("stopped at pass " + std::to_string(nth) + " of \"" +
                   std::string(xbase::WritePointName(point)) + "\"");
      std::string answer;
      const std::string unique = NextUnique();
      const bool stopped = RunStopped(point, nth, answer);
      if (!stopped) {
        // The order passed the point fewer than n times and ran to its end.
        EXPECT_NE(OrderNumber(answer), "") << answer;
        stored.push_back({unique, OrderNumber(answer)});
        break;
      }
      ++stops;
      EXPECT_TRUE(answer.empty() || answer == kRefusedOrder)
          << "a stopped run left a success: " << answer;
      const std::string next_unique = NextUnique();
      const std::string next = site_.Ask("pos_next.json", kOrder);
      const std::string number = OrderNumber(next);
      ASSERT_NE(number, "") << "the next order was not stored: " << next;
      stored.push_back({next_unique, number});
      EXPECT_EQ(MissingRecords(stored.back()), 0);
    }
  }
  ReindexOrderTables();
  for (const char* table : kOrderTables) {
    EXPECT_EQ(site_.CheckIndex(table), std::vector<std::string>{}) << table << " after reindex";
  }
  for (const StoredOrder& order : stored) records_lost += MissingRecords(order);
  ReportFigures("stopped order runs", {{"crashes survived", stops},
                                       {"orders stored", static_cast<std::int64_t>(stored.size())},
                                       {"records lost", records_lost}});
  EXPECT_EQ(records_lost, 0);
  EXPECT_GT(stops, 3);
}

}  // namespace
}  // namespace morvento::testing
