// Orders placed by runs of the program killed half-way. On the demo installation, runs of the
// program save web orders one after another (each a whole run on its own request file, as a
// shop's requests arrive); at a random moment the run in flight is killed with SIGKILL. After
// every kill a reader checks what the runs left:
//   - every table an order writes opens;
//   - every order answered as saved is stored once, whole (header, one line and one pending
//     movement per item) and with the total it was answered with;
//   - an order no answer claims was made only by a killed run: at most one per kill, whole when
//     it has its header (the header is written last), a prefix of its cart when it has none;
//   - no number is handed out twice, and every counter of the sales parameters is at least the
//     highest number stored from it. A number may be skipped: the counters are advanced and
//     written back before the order's records are appended, so a kill between the two loses
//     the number but can never hand it out again, which a counter behind its stored numbers
//     would;
//   - whatever the verifier finds in an index is of a kind a reindex repairs (judged on a
//     copy), and every few kills and at the end a reindex of the tables leaves the verifier and
//     the independent reader clean;
//   - the MySQL mirror of the order headers holds each order once, and only orders stored.
//
// An order counts as answered when its response file holds the saved answer: that file is
// what the shop reads, and it is replaced whole by a rename, so a kill leaves it empty or
// complete.
//
// MORVENTO_CRASH_LOOPS sets the number of kills (25 by default); MORVENTO_CRASH_SEED replays the
// random choices of a run (the kill moments still depend on the machine's timing).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <random>
#include <set>

#include "business/code_counter.h"
#include "common/crash_campaign.h"
#include "common/index_findings.h"
#include "common/reliability_figures.h"
#include "common/temp_dir.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "request/demo_site.h"
#include "request/refused_cart_answers.h"
#include "xbase/area/work_areas.h"
#include "xbase/core/number_format.h"
#include "xbase/core/text.h"

namespace morvento::testing {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kDefaultKills = 25;
constexpr int kKillsBetweenReindexes = 10;
constexpr std::size_t kMostItems = 4;

const char* const kOrderTables[] = {"Ventas\\Pedidos", "Ventas\\RenPed", "Ventas\\FicPenPe"};
const char* const kCounterTable = "Ventas\\ParamVen";
// Customers of the demo: invoiced at the request's point of sale (0001), and one whose orders
// are numbered at the point of sale the installation assigns him (0002).
const char* const kCustomers[] = {"0000401", "0000404", "0000003"};
const char* const kPointsOfSale[] = {"0001", "0002"};

// The MySQL copy of the order headers, which every run mirrors when it unlocks a header. Keyed
// only by its own row number, so that a header sent twice shows as two rows instead of being
// merged by a unique key.
const char* const kMirrorTable =
    "CREATE TABLE VENTAS_PEDIDOS (KeyId INT AUTO_INCREMENT PRIMARY KEY, PCOD VARCHAR(8), "
    "PNUM VARCHAR(12), PFECHA DATE, PENTRE DATE, PCLI VARCHAR(7), PPARTE VARCHAR(9), "
    "PSUC VARCHAR(2), PPV VARCHAR(4), PTOTAL NUMERIC(14,2), PVEN VARCHAR(6), PTIPO VARCHAR(1), "
    "PIVA NUMERIC(14,2), PHORA VARCHAR(8), PHORACEL VARCHAR(8), PPREV VARCHAR(1), "
    "PIDOL VARCHAR(3))";

std::string Trim(const xbase::Value& value) { return xbase::AllTrim(value.text()); }

struct Cart {
  std::string customer;
  std::vector<std::string> articles;  // `codigo` of each item, in item order
  std::string request;
};

// What a stored order must hold: its cart's articles under the line codes "!", "#", ...
struct StoredOrder {
  Cart cart;
  bool answered = false;
};

// The new records of the three order tables (those past the demo's own), grouped by order.
struct OrderRecords {
  std::map<std::string, std::vector<DemoRecord>> headers;  // by PCOD
  std::map<std::string, std::vector<DemoRecord>> lines;    // by RPED, in record order
  std::map<std::string, std::vector<DemoRecord>> moves;    // by FPED, in record order
  int blank[3] = {0, 0, 0};                                // appended, killed before filled
  int deleted = 0;
};

// A counter's value as stored: codes compare as texts of one length (INCREMI's odometer
// advances the byte values), numbers as numbers.
struct Counters {
  std::string unique_code;              // PPED of the branch
  std::string movement;                 // PMOVPEN of the branch
  std::map<std::string, long> numbers;  // PNUMP by point of sale
};

class OrderCrashLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!site_.ready()) GTEST_SKIP() << "no test server (MORVENTO_MYSQL_*)";
    ASSERT_TRUE(site_.RunSql(kMirrorTable));
    ASSERT_TRUE(site_.RunSql(
        "INSERT INTO PRINCIPA_SQLCLONE (SNombre, SKey) VALUES ('Ventas_Pedidos', 'PCod')"));
    for (int t = 0; t < 3; ++t) baseline_[t] = site_.Records(kOrderTables[t]).size();
    for (const DemoRecord& r : site_.Records("Stock\\Articulo")) {
      if (!r.at("AESBUL").logical() && !r.at("APESA").logical())
        articles_.push_back(Trim(r.at("ACOD")));
      if (articles_.size() == 3) break;
    }
    articles_.push_back("ZZ99999");  // not in the articles: the line is stored all the same
    counters_ = ReadCounters();
    first_counters_ = counters_;
  }

  Cart RandomCart(std::mt19937_64& random, int loop, int n) {
    Cart cart;
    cart.customer = kCustomers[random() % std::size(kCustomers)];
    std::string items;
    const std::size_t count = 1 + random() % kMostItems;
    for (std::size_t i = 0; i < count; ++i) {
      cart.articles.push_back(articles_[random() % articles_.size()]);
      char numbers[80];
      std::snprintf(numbers, sizeof numbers, "\"cantidad\": %d, \"precio\": %d.%02d",
                    static_cast<int>(1 + random() % 5), static_cast<int>(1 + random() % 900),
                    static_cast<int>(random() % 100));
      items += std::string(i ? ", " : "") + "{\"codigo\": \"" + cart.articles.back() + "\", " +
               numbers + "}";
    }
    cart.request = "{\"action\": \"function\", \"name\": \"savePedido\", \"carrito\": \"k" +
                   std::to_string(loop) + "-" + std::to_string(n) +
                   "\", \"suc\": \"00\", \"pv\": \"0001\", \"user\": \"01\", \"cliente\": \"" +
                   cart.customer + "\", \"subtotal\": 0, \"items\": [" + items + "]}";
    return cart;
  }

  // A loop saves a few orders whole, then kills the next run: half of the kills at any moment
  // of the run (start-up and the waits included), the other half at a moment between the
  // counters' write and the answer (while the run appends the order's records and mirrors the
  // header), which is a few milliseconds of a run that lasts a hundred. Both spans follow the
  // recent whole runs (a moving mean, so that one run slowed by the machine's load does not
  // stretch every later draw). Answers the cart of the killed run (none when it ended first).
  std::optional<Cart> RunLoop(int loop, std::mt19937_64& random) {
    const int whole_runs = loop == 0 ? 2 : static_cast<int>(random() % 3);
    const bool after_numbering = random() % 2 == 0;
    const std::uint64_t draw = random();
    for (int n = 0; n <= whole_runs; ++n) {
      const bool to_kill = n == whole_runs;
      const Cart cart = RandomCart(random, loop, n);
      const std::string name = "pos_k" + std::to_string(loop) + "_" + std::to_string(n) + ".json";
      const std::optional<Clock::duration> numbered_at = LastCounterWrite();
      const Clock::time_point started = Clock::now();
      const pid_t run = site_.Start(name, cart.request);
      if (run <= 0) {
        ADD_FAILURE() << "the program could not be started";
        return std::nullopt;
      }
      std::optional<Clock::time_point> deadline;
      if (to_kill && !after_numbering) {
        deadline = started + std::chrono::microseconds(draw % std::max<std::int64_t>(1, run_us_));
      }
      const std::string response = site_.folder() + "/res" + name.substr(3);
      std::optional<Clock::time_point> numbered, answered;
      int status = 0;
      bool killed = false;
      while (::waitpid(run, &status, WNOHANG) == 0) {
        const Clock::time_point now = Clock::now();
        if (!numbered && LastCounterWrite() != numbered_at) {
          numbered = now;
          if (to_kill && after_numbering) {
            deadline = now + std::chrono::microseconds(draw % std::max<std::int64_t>(1, write_us_));
          }
        }
        if (numbered && !answered && FileSize(response) > 0) answered = now;
        if (deadline && now >= *deadline) {
          ::kill(run, SIGKILL);
          ::waitpid(run, &status, 0);
          killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
          break;
        }
        ::usleep(50);
      }
      TakeAnswer(loop, name, cart, killed);
      if (killed) return cart;
      if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        ADD_FAILURE() << "loop " << loop << ": run " << n << " ended with status " << status;
      }
      if (!to_kill && numbered && answered) {
        const auto us = [](Clock::duration d) -> std::int64_t {
          return std::chrono::duration_cast<std::chrono::microseconds>(d).count();
        };
        const auto follow = [](std::int64_t& mean, std::int64_t seen) {
          mean = mean == 0 ? seen : (3 * mean + seen) / 4;
        };
        follow(run_us_, us(Clock::now() - started));
        follow(write_us_, us(*answered - *numbered));
      }
    }
    return std::nullopt;
  }

  static std::int64_t FileSize(const std::string& path) {
    struct stat status;
    return ::stat(path.c_str(), &status) == 0 ? status.st_size : -1;
  }

  // When the counters' table was last written (the file's modification time).
  std::optional<Clock::duration> LastCounterWrite() const {
    struct stat status;
    if (::stat(counter_file_.c_str(), &status) != 0) return std::nullopt;
    return std::chrono::seconds(status.st_mtim.tv_sec) +
           std::chrono::nanoseconds(status.st_mtim.tv_nsec);
  }

  void TakeAnswer(int loop, const std::string& name, const Cart& cart, bool killed) {
    const std::string answer = site_.Response(name);
    if (answer.empty()) {
      if (!killed) ADD_FAILURE() << "loop " << loop << ": " << name << " got no answer";
      return;
    }
    if (answer == kRefusedOrder) {
      ++orders_refused_;
      return;
    }
    // {"NumPedi": "000100000151", "idCart": ..., "Total": "123.45"}
    const std::string opening = "{\"NumPedi\": \"";
    const std::size_t total_at = answer.find("\"Total\": \"");
    if (!answer.starts_with(opening) || answer.size() < opening.size() + 12 ||
        total_at == std::string::npos) {
      ADD_FAILURE() << "loop " << loop << ": " << name << " answered " << answer;
      return;
    }
    const std::string number = answer.substr(opening.size(), 12);
    const std::size_t total_end = answer.find('"', total_at + 10);
    Answered& answered = answered_[number];
    if (!answered.total.empty()) {
      ADD_FAILURE() << "loop " << loop << ": order number " << number << " answered twice";
    }
    answered.total = answer.substr(total_at + 10, total_end - total_at - 10);
    answered.cart = cart;
    answered.loop = loop;
    ++orders_answered_;
  }

  Counters ReadCounters() {
    Counters counters;
    for (const DemoRecord& r : site_.Records(kCounterTable)) {
      if (r.at("PSUC").text() != "00") continue;
      if (r.at("PPV").text() == "0000") {
        counters.unique_code = r.at("PPED").text();
        counters.movement = r.at("PMOVPEN").text();
      }
      counters.numbers[r.at("PPV").text()] = std::lround(r.at("PNUMP").number());
    }
    return counters;
  }

  OrderRecords ReadOrderRecords() {
    OrderRecords out;
    const char* const keys[] = {"PCOD", "RPED", "FPED"};
    std::map<std::string, std::vector<DemoRecord>>* groups[] = {&out.headers, &out.lines,
                                                                &out.moves};
    for (int t = 0; t < 3; ++t) {
      const std::vector<DemoRecord> records = site_.Records(kOrderTables[t]);
      for (std::size_t r = baseline_[t]; r < records.size(); ++r) {
        if (records[r].at("_DELETED").logical()) {
          ++out.deleted;
        } else if (Trim(records[r].at(keys[t])).empty()) {
          ++out.blank[t];
        } else {
          (*groups[t])[records[r].at(keys[t]).text()].push_back(records[r]);
        }
      }
    }
    return out;
  }

  void CheckTablesOpen(int loop) {
    platform::PosixFileSystem fs;
    const platform::SystemClock clock;
    xbase::WorkAreas areas({fs, clock});
    for (const char* table : {kOrderTables[0], kOrderTables[1], kOrderTables[2], kCounterTable}) {
      try {
        if (areas.Use(site_.TableFile(table), {}, xbase::ShareMode::kShared) == nullptr) {
          ADD_FAILURE() << "loop " << loop << ": " << table << " was refused";
        }
      } catch (const std::exception& error) {
        ADD_FAILURE() << "loop " << loop << ": " << table << " does not open: " << error.what();
      }
    }
  }

  // The order's lines and movements are those of its cart, in item order; with `whole` false
  // (a killed run's order without header) they may stop early, a movement at most one behind.
  bool LinesMatch(int loop, const std::string& code, const Cart& cart, const OrderRecords& found,
                  bool whole) {
    static const std::vector<DemoRecord> kNone;
    const auto lines = found.lines.find(code);
    const auto moves = found.moves.find(code);
    const std::vector<DemoRecord>& l = lines == found.lines.end() ? kNone : lines->second;
    const std::vector<DemoRecord>& m = moves == found.moves.end() ? kNone : moves->second;
    const std::size_t items = cart.articles.size();
    const bool counts_fit =
        whole ? l.size() == items && m.size() == items
              : l.size() <= items && (m.size() == l.size() || m.size() + 1 == l.size());
    std::string line_code = " ";
    bool fits = counts_fit;
    for (std::size_t i = 0; fits && i < l.size(); ++i) {
      line_code = business::Incremi(line_code);
      fits = l[i].at("RCOD").text() == line_code && Trim(l[i].at("RPRO")) == cart.articles[i] &&
             (i >= m.size() || (m[i].at("FCODREN").text() == line_code &&
                                Trim(m[i].at("FPRO")) == cart.articles[i]));
    }
    if (!fits) {
      std::string held, wanted;
      for (const DemoRecord& line : l) {
        held += " " + line.at("RCOD").text() + ":" + Trim(line.at("RPRO")) + "@" +
                std::to_string(std::lround(line.at("_RECNO").number()));
      }
      for (const std::string& article : cart.articles) wanted += " " + article;
      ADD_FAILURE() << "loop " << loop << ": order '" << code << "' holds " << l.size()
                    << " lines (" << held << " ) and " << m.size()
                    << " movements that are not its cart (" << wanted << " )"
                    << (whole ? "" : " or a beginning of it");
    }
    return fits;
  }

  void CheckOrders(int loop, const std::optional<Cart>& killed, const OrderRecords& found) {
    std::map<std::string, std::string> code_of_number;
    for (const auto& [code, headers] : found.headers) {
      if (headers.size() != 1) {
        ADD_FAILURE() << "loop " << loop << ": unique code " << code << " stored " << headers.size()
                      << " times";
      }
      const std::string number = headers.front().at("PNUM").text();
      if (!code_of_number.emplace(number, code).second) {
        ADD_FAILURE() << "loop " << loop << ": order number " << number << " stored twice";
      }
    }
    // Every answered order, once and whole.
    for (const auto& [number, answered] : answered_) {
      const auto at = code_of_number.find(number);
      if (at == code_of_number.end()) {
        ADD_FAILURE() << "loop " << loop << ": order " << number << " answered in loop "
                      << answered.loop << " is not stored";
        ++records_lost_;
        continue;
      }
      const DemoRecord& header = found.headers.at(at->second).front();
      EXPECT_EQ(xbase::FormatNumberTrimmed(header.at("PTOTAL").number(), 16, 2), answered.total)
          << "loop " << loop << ": order " << number;
      EXPECT_EQ(Trim(header.at("PCLI")), answered.cart.customer) << "order " << number;
      if (!LinesMatch(loop, at->second, answered.cart, found, true)) ++records_lost_;
      stored_.try_emplace(at->second, StoredOrder{answered.cart, true});
    }
    // Orders no answer claims: each made by a killed run.
    int unclaimed_now = 0;
    for (const auto& [code, headers] : found.headers) {
      if (stored_.contains(code)) {
        if (!stored_.at(code).answered) LinesMatch(loop, code, stored_.at(code).cart, found, true);
        continue;
      }
      if (++unclaimed_now > 1 || !killed || Trim(headers.front().at("PCLI")) != killed->customer) {
        ADD_FAILURE() << "loop " << loop << ": order " << code << " ("
                      << headers.front().at("PNUM").text() << ") stored without an answer and "
                      << "not by the run killed in this loop";
        continue;
      }
      LinesMatch(loop, code, *killed, found, true);
      stored_.emplace(code, StoredOrder{*killed, false});
      ++orders_stored_unanswered_;
    }
    // Lines and movements of no header: the beginning of a killed run's order.
    std::set<std::string> headless;
    for (const auto* group : {&found.lines, &found.moves}) {
      for (const auto& [code, records] : *group) {
        if (!found.headers.contains(code)) headless.insert(code);
      }
    }
    int half_orders_now = 0;
    for (const std::string& code : headless) {
      if (half_orders_.contains(code)) {
        LinesMatch(loop, code, half_orders_.at(code), found, false);
        continue;
      }
      if (++half_orders_now > 1 || !killed || unclaimed_now > 0) {
        ADD_FAILURE() << "loop " << loop << ": lines of order " << code
                      << " without a header, not left by the run killed in this loop";
        continue;
      }
      LinesMatch(loop, code, *killed, found, false);
      half_orders_.emplace(code, *killed);
    }
    for (int t = 0; t < 3; ++t) {
      if (found.blank[t] > blank_[t] + 1) {
        ADD_FAILURE() << "loop " << loop << ": " << found.blank[t] - blank_[t] << " blank records"
                      << " appended to " << kOrderTables[t] << " by one killed run";
      }
      blank_[t] = found.blank[t];
    }
    deleted_ = found.deleted;
    CheckMovementCodesOnce(loop, found);
    CheckCounters(loop, found);
  }

  void CheckMovementCodesOnce(int loop, const OrderRecords& found) {
    std::set<std::string> movements;
    for (const auto& [code, moves] : found.moves) {
      for (const DemoRecord& move : moves) {
        if (!movements.insert(move.at("FCODMOV").text()).second) {
          ADD_FAILURE() << "loop " << loop << ": movement code " << move.at("FCODMOV").text()
                        << " stored twice";
        }
      }
    }
  }

  // No counter behind a number stored from it, and none moving backwards.
  void CheckCounters(int loop, const OrderRecords& found) {
    const Counters now = ReadCounters();
    std::string highest_code, highest_movement;
    std::map<std::string, long> highest_number;
    for (const auto& [code, headers] : found.headers) {
      highest_code = std::max(highest_code, code.substr(2));
      const std::string number = headers.front().at("PNUM").text();
      long& highest = highest_number[number.substr(0, 4)];
      highest = std::max(highest, std::atol(number.c_str() + 4));
    }
    for (const auto* group : {&found.lines, &found.moves}) {
      for (const auto& [code, records] : *group)
        highest_code = std::max(highest_code, code.substr(2));
    }
    for (const auto& [code, moves] : found.moves) {
      for (const DemoRecord& move : moves) {
        highest_movement = std::max(highest_movement, move.at("FCODMOV").text().substr(2));
      }
    }
    EXPECT_GE(now.unique_code, highest_code) << "loop " << loop << ": PPED behind a stored code";
    EXPECT_GE(now.movement, highest_movement) << "loop " << loop << ": PMOVPEN behind a movement";
    EXPECT_GE(now.unique_code, counters_.unique_code) << "loop " << loop << ": PPED went back";
    EXPECT_GE(now.movement, counters_.movement) << "loop " << loop << ": PMOVPEN went back";
    for (const auto& [point, highest] : highest_number) {
      EXPECT_GE(now.numbers.at(point), highest) << "loop " << loop << ": PNUMP of " << point;
    }
    for (const char* point : kPointsOfSale) {
      EXPECT_GE(now.numbers.at(point), counters_.numbers.at(point))
          << "loop " << loop << ": PNUMP of " << point << " went back";
    }
    counters_ = now;
  }

  void CheckIndexes(int loop) {
    platform::PosixFileSystem fs;
    const platform::SystemClock clock;
    for (const char* table : kOrderTables) {
      std::vector<std::string> findings;
      {
        xbase::WorkAreas areas({fs, clock});
        xbase::WorkArea* area = areas.Use(site_.TableFile(table), {}, xbase::ShareMode::kShared);
        if (area == nullptr) continue;  // reported by CheckTablesOpen
        findings = IndexFindings(*area);
      }
      if (findings.empty()) continue;
      ++index_findings_;
      for (const std::string& finding : findings) ++finding_kinds_[FindingKind(finding)];
      const std::vector<std::string> left = FindingsAfterReindexOfACopy(
          {fs, clock}, site_.TableFile(table), scratch_.File("COPY.DBF"));
      if (!left.empty()) {
        // Every later state grows from this one: going on would only repeat the failure.
        FAIL() << "loop " << loop << ": a reindex of " << table << " left " << left.size()
               << " findings, first " << left.front() << "; before it, first " << findings.front();
      }
    }
  }

  void CheckMirror(int loop, const OrderRecords& found) {
    std::map<std::string, int> rows;
    std::set<std::string> numbers;
    for (const auto& row : site_.QueryRows("Select PCOD, PNUM from VENTAS_PEDIDOS")) {
      ++rows[xbase::PadRight(row.at(0), 8) + xbase::PadRight(row.at(1), 12)];
      numbers.insert(xbase::PadRight(row.at(1), 12));
    }
    for (const auto& [code_and_number, times] : rows) {
      if (times > 1) {
        ADD_FAILURE() << "loop " << loop << ": the mirror holds " << code_and_number << " " << times
                      << " times";
      }
      const std::string code = code_and_number.substr(0, 8);
      if (!found.headers.contains(code) ||
          found.headers.at(code).front().at("PNUM").text() != code_and_number.substr(8)) {
        ADD_FAILURE() << "loop " << loop << ": the mirror holds " << code_and_number
                      << ", which the table does not";
      }
    }
    for (const auto& [number, answered] : answered_) {
      if (!numbers.contains(number)) {
        ADD_FAILURE() << "loop " << loop << ": answered order " << number << " not in the mirror";
      }
    }
  }

  void ReindexAndExpectClean(const std::string& when) {
    platform::PosixFileSystem fs;
    const platform::SystemClock clock;
    for (const char* table : kOrderTables) {
      {
        xbase::WorkAreas areas({fs, clock});
        xbase::WorkArea& area = *areas.Use(site_.TableFile(table), {}, xbase::ShareMode::kShared);
        ASSERT_TRUE(area.FLock()) << table;
        area.Reindex();
        area.Unlock();
      }
      const std::vector<std::string> left = site_.CheckIndex(table);
      if (!left.empty()) FAIL() << when << ": a reindex of " << table << " left " << left.front();
    }
    ++reindexes_;
  }

  void RunLoops(std::uint64_t seed, int kills) {
    std::printf("order crash loop: seed %llu, %d kills\n", static_cast<unsigned long long>(seed),
                kills);
    std::mt19937_64 random(seed);
    for (int loop = 0; loop < kills && !HasFatalFailure(); ++loop) {
      const std::optional<Cart> killed = RunLoop(loop, random);
      crashes_survived_ += killed.has_value();
      CheckTablesOpen(loop);
      const OrderRecords found = ReadOrderRecords();
      CheckOrders(loop, killed, found);
      CheckIndexes(loop);
      CheckMirror(loop, found);
      if ((loop + 1) % kKillsBetweenReindexes == 0 || loop + 1 == kills) {
        ReindexAndExpectClean("after loop " + std::to_string(loop));
      }
    }
    Report(seed);
  }

  void Report(std::uint64_t seed) {
    const Counters now = ReadCounters();
    long numbers_taken = 0;
    for (const char* point : kPointsOfSale) {
      numbers_taken += now.numbers.at(point) - first_counters_.numbers.at(point);
    }
    const long stored = static_cast<long>(stored_.size());
    ReportFigures("order crash loop",
                  {{"seed", static_cast<std::int64_t>(seed)},
                   {"crashes survived", crashes_survived_},
                   {"orders answered", orders_answered_},
                   {"orders checked", stored},
                   {"records lost", records_lost_},
                   {"orders refused", orders_refused_},
                   {"orders stored by a killed run before its answer", orders_stored_unanswered_},
                   {"half orders left by kills", static_cast<std::int64_t>(half_orders_.size())},
                   {"numbers skipped", numbers_taken - stored},
                   {"blank headers", blank_[0]},
                   {"blank lines", blank_[1]},
                   {"blank movements", blank_[2]},
                   {"records deleted", deleted_},
                   {"table checks that found index findings", index_findings_},
                   {"reindexes", reindexes_}});
    for (const auto& [kind, times] : finding_kinds_) {
      std::printf("  index finding \"%s\": %d\n", kind.c_str(), times);
    }
  }

  struct Answered {
    std::string total;
    Cart cart;
    int loop = 0;
  };

  DemoSite site_;
  TempDir scratch_;
  std::string counter_file_ = site_.TableFile(kCounterTable);
  // The moving means of a whole run and of its span from the counters' write to the answer, in
  // microseconds.
  std::int64_t run_us_ = 0;
  std::int64_t write_us_ = 0;
  std::size_t baseline_[3] = {0, 0, 0};
  std::vector<std::string> articles_;
  Counters counters_, first_counters_;
  std::map<std::string, Answered> answered_;   // by order number
  std::map<std::string, StoredOrder> stored_;  // by unique code
  std::map<std::string, Cart> half_orders_;    // by unique code: lines without a header
  int blank_[3] = {0, 0, 0};
  int deleted_ = 0;
  int crashes_survived_ = 0;
  int orders_answered_ = 0;
  int orders_refused_ = 0;
  int orders_stored_unanswered_ = 0;
  int records_lost_ = 0;
  int index_findings_ = 0;  // tables found with findings, over every check
  int reindexes_ = 0;
  std::map<std::string, int> finding_kinds_;
};

TEST_F(OrderCrashLoopTest, KilledRunsLoseNoAnsweredOrderAndHandOutNoNumberTwice) {
  RunLoops(CrashSeed(), CrashKills(kDefaultKills));
  EXPECT_EQ(records_lost_, 0);
  EXPECT_GT(orders_answered_, 0);
  EXPECT_GT(crashes_survived_, 0);
}

}  // namespace
}  // namespace morvento::testing
