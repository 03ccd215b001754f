// Numbering under contention: eight processes save orders (and a few quotation requests) on one
// branch and point of sale, each order a whole run of the program, while a ninth process
// standing in for the desktop program holds the counters' record locks for short spells (which
// the runs wait out) and long ones (which they must give up on). Afterwards every number was
// handed out once, every counter moved exactly as far as the answers that claimed a number,
// every claimed order is stored whole, every refused one left nothing behind, and the indexes
// are sound for our verifier and for the independent reader.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "business/code_counter.h"
#include "common/child_process.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "request/demo_site.h"
#include "request/refused_cart_answers.h"
#include "xbase/area/work_areas.h"
#include "xbase/core/text.h"

namespace morvento::testing {
namespace {

constexpr int kWorkers = 8;
constexpr int kOrdersPerWorker = 50;
constexpr int kQuotationEvery = 10;  // one quotation request after every tenth order
constexpr int kLinesPerOrder = 3;
constexpr int kLinesPerQuotation = 2;

std::string Cart(const std::string& name, int lines) {
  std::string items;
  for (int i = 0; i < lines; ++i) {
    items += std::string(i ? ", " : "") + "{\"codigo\": \"ZZ9999" + std::to_string(i) +
             "\", \"cantidad\": 2, \"precio\": 12.10}";
  }
  return "{\"action\": \"function\", \"name\": \"" + name +
         "\", \"carrito\": \"w\", \"suc\": \"00\", \"pv\": \"0001\", \"user\": \"01\", "
         "\"cliente\": \"0000401\", \"subtotal\": 0, \"items\": [" +
         items + "]}";
}

std::string Advanced(std::string code, int times) {
  for (int i = 0; i < times; ++i) code = business::Incremi(code);
  return code;
}

// The desktop program: takes one of the counters' records now and then, for a short spell or
// for one longer than a run's bounded wait, until `stop` exists.
bool HoldLocks(const DemoSite& site, const std::string& stop) {
  platform::PosixFileSystem fs;
  platform::SystemClock clock;
  xbase::WorkAreas areas({fs, clock});
  xbase::WorkArea* paramven =
      areas.Use(site.TableFile("Ventas\\ParamVen"), "PARAMVEN", xbase::ShareMode::kShared);
  xbase::WorkArea* parametr =
      areas.Use(site.TableFile("Principa\\Parametr"), "PARAMETR", xbase::ShareMode::kShared);
  std::mt19937 random(20261212);
  int spell = 0;
  while (::access(stop.c_str(), F_OK) != 0) {
    xbase::WorkArea* area = spell % 5 == 4 ? parametr : paramven;
    area->GoTo(spell % 5 == 4 ? 1 : 1 + spell % 2);  // branch record, point of sale record
    const bool long_spell = spell % 3 == 2;
    if (area->RLock()) {
      ::usleep(long_spell ? 1'600'000 : 20'000 + random() % 150'000);
      area->Unlock();
    }
    ::usleep(150'000 + random() % 250'000);
    ++spell;
  }
  return true;
}

bool SaveCarts(const DemoSite& site, int worker, const std::string& answers_file) {
  std::ofstream answers(answers_file, std::ios::binary);
  for (int n = 1; n <= kOrdersPerWorker; ++n) {
    const std::string name = "pos_w" + std::to_string(worker) + "_" + std::to_string(n) + ".json";
    answers << "O" << site.Ask(name, Cart("savePedido", kLinesPerOrder));
    if (n % kQuotationEvery == 0) {
      answers << "Q" << site.Ask("q" + name, Cart("saveSoliPres", kLinesPerQuotation));
    }
  }
  return answers.good();
}

struct Answers {
  std::vector<std::string> orders, quotations;  // numbers answered
  int refused_orders = 0, refused_quotations = 0, other = 0;
};

Answers ReadAnswers(const std::string& path, Answers& all) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  const std::string s = text.str();
  for (std::size_t at = 0; at < s.size();) {
    const std::size_t end = s.find("\r\n", at);
    if (end == std::string::npos) {
      ++all.other;
      break;
    }
    const char kind = s[at];
    const std::string answer = s.substr(at + 1, end + 2 - at - 1);
    at = end + 2;
    if (kind == 'O' && answer == kRefusedOrder) {
      ++all.refused_orders;
    } else if (kind == 'Q' && answer == kRefusedQuotation) {
      ++all.refused_quotations;
    } else if (answer.starts_with(kind == 'O' ? "{\"NumPedi\": \"0001" : "{\"NumSoli\": \"0001")) {
      (kind == 'O' ? all.orders : all.quotations).push_back(answer.substr(13, 12));
    } else {
      ++all.other;
      ADD_FAILURE() << "unexpected answer: " << answer;
    }
  }
  return all;
}

DemoRecord Find(const std::vector<DemoRecord>& records, const std::string& branch,
                const std::string& point) {
  for (const DemoRecord& r : records) {
    if (r.at("PSUC").text() == branch && r.at("PPV").text() == point) return r;
  }
  return {};
}

TEST(OrderConcurrencyTest, NumbersStayUniqueAndCountersExactWhileTheDesktopHoldsLocks) {
  DemoSite site;
  if (!site.ready()) GTEST_SKIP() << "no test server (MORVENTO_MYSQL_*)";
  const auto params = site.Records("Ventas\\ParamVen");
  const DemoRecord branch = Find(params, "00", "0000"), point = Find(params, "00", "0001");
  const std::string unicodi = site.Records("Principa\\Parametr").front().at("PUNICODI").text();
  const std::size_t headers = site.Records("Ventas\\Pedidos").size();
  const std::size_t lines = site.Records("Ventas\\RenPed").size();
  const std::size_t moves = site.Records("Ventas\\FicPenPe").size();
  const std::string quotation_rows = *site.QueryValue("Select count(*) from VENTAS_SOLIPRES");

  const std::string stop = site.folder() + "/stop-holding";
  const pid_t holder = SpawnChild([&] { return HoldLocks(site, stop); });
  std::vector<pid_t> workers;
  for (int w = 0; w < kWorkers; ++w) {
    const std::string file = site.folder() + "/answers" + std::to_string(w);
    workers.push_back(SpawnChild([&site, w, file] { return SaveCarts(site, w, file); }));
  }
  for (pid_t worker : workers) EXPECT_TRUE(ChildSucceeded(worker));
  std::ofstream(stop) << "stop";
  EXPECT_TRUE(ChildSucceeded(holder));

  Answers answers;
  for (int w = 0; w < kWorkers; ++w) {
    ReadAnswers(site.folder() + "/answers" + std::to_string(w), answers);
  }
  const int saved = static_cast<int>(answers.orders.size());
  const int quoted = static_cast<int>(answers.quotations.size());
  std::printf("orders: %d stored, %d refused; quotation requests: %d stored, %d refused\n", saved,
              answers.refused_orders, quoted, answers.refused_quotations);
  EXPECT_EQ(saved + answers.refused_orders, kWorkers * kOrdersPerWorker);
  EXPECT_EQ(answers.other, 0);
  // The run exercised both outcomes: spells waited out, and spells given up on.
  EXPECT_GT(saved, 0);
  EXPECT_GT(answers.refused_orders, 0);
  EXPECT_NE(site.Log().find("Intentando acceder tabla PARAMVEN"), std::string::npos);

  // Numbers: each answered once, and the counters moved exactly that far.
  const std::set<std::string> numbers(answers.orders.begin(), answers.orders.end());
  EXPECT_EQ(numbers.size(), answers.orders.size());
  const auto params_after = site.Records("Ventas\\ParamVen");
  const DemoRecord branch_after = Find(params_after, "00", "0000");
  const DemoRecord point_after = Find(params_after, "00", "0001");
  EXPECT_EQ(point_after.at("PNUMP").number(), point.at("PNUMP").number() + saved);
  EXPECT_EQ(branch_after.at("PPED").text(), Advanced(branch.at("PPED").text(), saved));
  EXPECT_EQ(branch_after.at("PMOVPEN").text(),
            Advanced(branch.at("PMOVPEN").text(), saved * kLinesPerOrder));

  // Every claimed order stored once and whole; nothing else stored.
  const auto pedidos = site.Records("Ventas\\Pedidos");
  ASSERT_EQ(pedidos.size(), headers + saved);
  std::set<std::string> stored_numbers, codes;
  for (std::size_t r = headers; r < pedidos.size(); ++r) {
    EXPECT_FALSE(pedidos[r].at("_DELETED").logical());
    stored_numbers.insert(pedidos[r].at("PNUM").text());
    codes.insert(pedidos[r].at("PCOD").text());
  }
  EXPECT_EQ(stored_numbers, numbers);
  EXPECT_EQ(codes.size(), static_cast<std::size_t>(saved));
  std::map<std::string, std::string> line_codes;
  const auto renped = site.Records("Ventas\\RenPed");
  ASSERT_EQ(renped.size(), lines + saved * kLinesPerOrder);
  for (std::size_t r = lines; r < renped.size(); ++r) {
    EXPECT_FALSE(renped[r].at("_DELETED").logical());
    line_codes[renped[r].at("RPED").text()] += renped[r].at("RCOD").text();
  }
  EXPECT_EQ(line_codes.size(), codes.size());
  for (const auto& [code, order_lines] : line_codes) {
    EXPECT_TRUE(codes.count(code)) << code;
    EXPECT_EQ(order_lines, "!#$") << code;
  }
  const auto ficpenpe = site.Records("Ventas\\FicPenPe");
  ASSERT_EQ(ficpenpe.size(), moves + saved * kLinesPerOrder);
  std::set<std::string> movement_codes;
  for (std::size_t r = moves; r < ficpenpe.size(); ++r) {
    movement_codes.insert(ficpenpe[r].at("FCODMOV").text());
    EXPECT_TRUE(codes.count(ficpenpe[r].at("FPED").text()));
  }
  EXPECT_EQ(movement_codes.size(), static_cast<std::size_t>(saved * kLinesPerOrder));

  // Quotation requests: unique numbers, the counters moved by the answered ones, whole in MySQL.
  const std::set<std::string> quotation_numbers(answers.quotations.begin(),
                                                answers.quotations.end());
  EXPECT_EQ(quotation_numbers.size(), answers.quotations.size());
  EXPECT_EQ(point_after.at("PNUMSLPR").number(), point.at("PNUMSLPR").number() + quoted);
  EXPECT_EQ(site.Records("Principa\\Parametr").front().at("PUNICODI").text(),
            Advanced(unicodi, quoted * (kLinesPerQuotation + 1)));
  EXPECT_EQ(*site.QueryValue("Select count(*) from VENTAS_SOLIPRES"),
            std::to_string(std::stoi(quotation_rows) + quoted));
  EXPECT_EQ(*site.QueryValue("Select count(distinct SNum) - count(*) from VENTAS_SOLIPRES"), "0");
  EXPECT_EQ(*site.QueryValue("Select count(*) from VENTAS_RENSOLPR r join VENTAS_SOLIPRES s on "
                             "s.SUCod = r.RSol where s.SVen = 'WEBULT' and s.SIdOl = 'W01'"),
            std::to_string(quoted * kLinesPerQuotation));

  for (const char* table : {"Ventas\\Pedidos", "Ventas\\RenPed", "Ventas\\FicPenPe"}) {
    EXPECT_EQ(site.CheckIndex(table), std::vector<std::string>{}) << table;
  }
}

}  // namespace
}  // namespace morvento::testing
