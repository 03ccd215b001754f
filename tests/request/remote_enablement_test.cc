// Remote enablement and the password check end to end on the demo installation, and the
// password rules and kind flags on their own.
#include <gtest/gtest.h>

#include <set>

#include "platform/clock.h"
#include "platform/file_system.h"
#include "request/demo_site.h"
#include "request/password_check.h"
#include "request/remote_enablement.h"
#include "xbase/area/work_areas.h"
#include "xbase/core/text.h"

namespace morvento::testing {
namespace {

using xbase::Value;

// The answer text the tests expect once a request has already been decided. It is kept as raw
// single-byte text, so every comparison with it is byte for byte.
const std::string kProcessed =
    "La Solicitud ya hab\xED"
    "a sido procesada por otro Usuario";

// Builds a HabilOnLine request by plain concatenation, so id, user and result go into the JSON
// unescaped. EchoedTextsAreEscaped relies on this to pass a pre-escaped quote through. suc and pv
// are always sent as JSON null.
std::string Decide(const std::string& id, const std::string& user,
                   const std::string& result = "Aprobar") {
  return "{\"action\": \"function\", \"name\": \"HabilOnLine\", \"result\": \"" + result +
         "\", \"id\": \"" + id + "\", \"suc\": null, \"pv\": null, \"user\": \"" + user + "\"}";
}

// The expected answer line: result and id echoed back, the habionline message, and a closing CR
// LF. For example, Answer("Aprobar", "999", "Registro no encontrado") gives {"result": "Aprobar",
// "id": "999", "habionline": "Registro no encontrado"} followed by CR LF.
std::string Answer(const std::string& result, const std::string& id, const std::string& message) {
  return "{\"result\": \"" + result + "\", \"id\": \"" + id + "\", \"habionline\": \"" + message +
         "\"}\r\n";
}

class RemoteEnablementTest : public ::testing::Test {
 protected:
  // One DemoSite serves every test in the suite and is deleted only in TearDownTestSuite. Tests
  // therefore see each other's decisions, which is why Pending skips answered requests and takes a
  // set of ids already used.
  static void SetUpTestSuite() { site_ = new DemoSite(); }
  static void TearDownTestSuite() {
    delete site_;
    site_ = nullptr;
  }
  void SetUp() override {
    // Without a configured test server each test is skipped rather than failed. The message names
    // the prefix of the environment variables that configure the server.
    if (!site_->ready()) GTEST_SKIP() << "no test server (MORVENTO_MYSQL_*)";
  }
  // Re-reads the Ventas\Exedo record whose EWEBID equals id after a run. If no record has that id,
  // it adds a non-fatal failure and returns an empty record.
  static DemoRecord Stored(int id) {
    for (const DemoRecord& r : site_->Records("Ventas\\Exedo")) {
      if (r.at("EWEBID").number() == id) return r;
    }
    ADD_FAILURE() << "no request " << id;
    return {};
  }
  // A pending request (customer set, not answered) whose kind the predicate accepts.
  template <class Predicate>
  static int Pending(Predicate accepts, const std::set<int>& taken = {}) {
    // Returns the first record, in the order Records gives, that meets all of these: its trimmed
    // ECLI is not blank, EHIZO is false, its id is not in taken, and the predicate accepts its
    // trimmed ETIPO. Returns 0 when none qualifies, and callers assert against that.
    for (const DemoRecord& r : site_->Records("Ventas\\Exedo")) {
      const int id = static_cast<int>(r.at("EWEBID").number());
      if (!xbase::AllTrim(r.at("ECLI").text()).empty() && !r.at("EHIZO").logical() &&
          !taken.count(id) && accepts(xbase::AllTrim(r.at("ETIPO").text()))) {
        return id;
      }
    }
    return 0;
  }
  // Reads EHizo for the same id from the VENTAS_EXEDOJSN SQL table. A missing row gives "none", so
  // comparisons with "1" or "0" fail instead of crashing.
  static std::string Copy(int id) {
    return site_->QueryValue("Select EHizo from VENTAS_EXEDOJSN where KeyId=" + std::to_string(id))
        .value_or("none");
  }
  static inline DemoSite* site_ = nullptr;
};

TEST_F(RemoteEnablementTest, ApproveAndRejectWriteTheDecisionAndMarkTheCopy) {
  const int approved = Pending([](const std::string&) { return true; });
  // Passing the first id in taken makes the second pick a different pending request.
  const int rejected = Pending([](const std::string&) { return true; }, {approved});
  ASSERT_NE(approved, 0);
  ASSERT_NE(rejected, 0);
  const std::string a = std::to_string(approved), r = std::to_string(rejected);
  // Both results start with the approve word, but only the capitalised one is expected to leave
  // EHABI true below. Both still get "ok" and are marked done, so the decision is read
  // case-sensitively while trailing words are accepted.
  EXPECT_EQ(site_->Ask("pos_h1.json", Decide(a, "01", "Aprobar la solicitud")),
            Answer("Aprobar la solicitud", a, "ok"));
  EXPECT_EQ(site_->Ask("pos_h2.json", Decide(r, "01", "aprobar")), Answer("aprobar", r, "ok"));
  const DemoRecord yes = Stored(approved), no = Stored(rejected);
  EXPECT_TRUE(yes.at("EHABI").logical());
  EXPECT_FALSE(no.at("EHABI").logical());
  // Whichever way a request was decided, it ends answered, and EFOR holds a single blank.
  for (const DemoRecord* record : {&yes, &no}) {
    EXPECT_TRUE(record->at("EHIZO").logical());
    EXPECT_EQ(record->at("EFOR").text(), " ");
  }
  EXPECT_EQ(Copy(approved), "1");
  EXPECT_EQ(Copy(rejected), "1");
  // Answered once: a second answer finds it processed and changes nothing.
  EXPECT_EQ(site_->Ask("pos_h3.json", Decide(a, "01", "Rechazar")),
            Answer("Rechazar", a, kProcessed));
  // EHABI is still true, so the late "Rechazar" wrote nothing.
  EXPECT_TRUE(Stored(approved).at("EHABI").logical());
}

// id and user go into Decide; message is the habionline text expected back.
struct NoDecisionCase {
  std::string id;
  std::string user;
  std::string message;
};

// Requests that are not decided leave the record and its copy as they were.
TEST_F(RemoteEnablementTest, RequestsThatAreNotDecidedChangeNothing) {
  // User 04 is refused whatever the kind, so any pending request serves. other_kind must avoid DES
  // and BON and be a different request.
  const int for_04 = Pending([](const std::string&) { return true; });
  // User 03 may decide DES and BON only.
  const int other_kind =
      Pending([](const std::string& kind) { return kind != "DES" && kind != "BON"; }, {for_04});
  // The product is zero if either search found nothing, and the test then stops here.
  ASSERT_NE(for_04 * other_kind, 0);
  // The id is echoed exactly as sent. "12abc" comes back as "12abc" even though request 12 is the
  // one looked up.
  const NoDecisionCase cases[] = {
      {"5", "01", kProcessed},                                               // answered long ago
      {"12abc", "01", kProcessed},                                           // read as 12
      {"999", "01", "Registro no encontrado"},                               // no such request
      {"abc", "01", "Registro no encontrado"},                               // no number at all
      {std::to_string(for_04), "04", "Usuario no autorizado a habilitar."},  // no attributes
      {std::to_string(other_kind), "03", "Usuario no autorizado a habilitar."},
  };
  for (const NoDecisionCase& c : cases) {
    SCOPED_TRACE(c.id + " " + c.user);
    EXPECT_EQ(site_->Ask("pos_no.json", Decide(c.id, c.user)), Answer("Aprobar", c.id, c.message));
  }
  // Neither refused request was marked answered, either in the table or in its SQL copy.
  for (int id : {for_04, other_kind}) {
    EXPECT_FALSE(Stored(id).at("EHIZO").logical()) << id;
    EXPECT_EQ(Copy(id), "0") << id;
  }
  // A selective user with the kind's flag decides.
  const int for_03 =
      Pending([](const std::string& kind) { return kind == "DES" || kind == "BON"; });
  // Only checked when the data holds a pending DES or BON request.
  if (for_03 != 0) {
    EXPECT_EQ(site_->Ask("pos_03.json", Decide(std::to_string(for_03), "03")),
              Answer("Aprobar", std::to_string(for_03), "ok"));
  }
}

// Texts from the request are escaped in the answer.
TEST_F(RemoteEnablementTest, EchoedTextsAreEscaped) {
  // The JSON escape in the request decodes to plain quotes. The expected answer carries them
  // escaped again, so the echoed result is re-escaped rather than copied raw.
  EXPECT_EQ(site_->Ask("pos_q.json", Decide("999", "01", "Aprobar \\\"ya\\\"")),
            Answer("Aprobar \\\"ya\\\"", "999", "Registro no encontrado"));
}

// Two supervisors answering one request at once: exactly one decides.
TEST_F(RemoteEnablementTest, OfTwoSupervisorsAtOnceExactlyOneDecides) {
  // taken grows each round, so each of the three races is run on a fresh pending request.
  std::set<int> taken;
  for (int round = 0; round < 3; ++round) {
    const int id = Pending([](const std::string&) { return true; }, taken);
    ASSERT_NE(id, 0);
    taken.insert(id);
    const std::string text = std::to_string(id);
    // Both runs are started before either is finished, so they overlap. Finish then collects each
    // answer through the handle Start returned.
    const int first = site_->Start("pos_race1.json", Decide(text, "01", "Aprobar"));
    const int second = site_->Start("pos_race2.json", Decide(text, "02", "Rechazar"));
    const std::string answers[] = {site_->Finish(first, "pos_race1.json"),
                                   site_->Finish(second, "pos_race2.json")};
    const bool first_won = answers[0] == Answer("Aprobar", text, "ok");
    const bool second_won = answers[1] == Answer("Rechazar", text, "ok");
    // Exactly one run gets "ok". The other gets the processed message with its own result echoed,
    // and EHABI ends true only when the approving run won.
    EXPECT_NE(first_won, second_won) << answers[0] << answers[1];
    EXPECT_EQ(first_won ? answers[1] : answers[0],
              Answer(first_won ? "Rechazar" : "Aprobar", text, kProcessed));
    EXPECT_EQ(Stored(id).at("EHABI").logical(), first_won);
  }
}

// Sites whose tag keys the id as text (STR(EWEBID,10)) find the request too.
TEST_F(RemoteEnablementTest, ACharacterKeyIsSoughtAsTheIdInItsWidth) {
  // Opens Exedo exclusively through a fresh WorkAreas and rebuilds the Webid tag on the given key
  // expression. All the objects live only for the call.
  const auto retag = [](const std::string& key) {
    platform::PosixFileSystem fs;
    platform::SystemClock clock;
    xbase::WorkAreas areas({fs, clock});
    xbase::WorkArea* exedo =
        areas.Use(site_->TableFile("Ventas\\Exedo"), "EXEDO", xbase::ShareMode::kExclusive);
    exedo->IndexOn({"Webid", key, "", false, false});
  };
  const int id = Pending([](const std::string&) { return true; });
  ASSERT_NE(id, 0);
  // The tag is restored right after the run and before any check, so later tests on the shared
  // site find the numeric key again.
  retag("STR(EWEBID,10)");
  const std::string answer = site_->Ask("pos_str.json", Decide(std::to_string(id), "01"));
  retag("EWEBID");
  EXPECT_EQ(answer, Answer("Aprobar", std::to_string(id), "ok"));
  EXPECT_TRUE(Stored(id).at("EHIZO").logical());
}

TEST_F(RemoteEnablementTest, PasswordCheckAnswersOkOrError) {
  // Blanks around the typed text are ignored, while "demo2" is refused. This answer puts a space
  // before its colon, unlike the enablement answers.
  EXPECT_EQ(site_->Ask("pos_p1.json", "{\"action\": \"passHpv\", \"value\": \" demo24 \"}"),
            "{\"result\" : \"OK\"}\r\n");
  EXPECT_EQ(site_->Ask("pos_p2.json", "{\"action\": \"passHpv\", \"value\": \"demo2\"}"),
            "{\"result\" : \"ERROR\"}\r\n");
}

// Stored digits: three per character, (code + 23) * 7.
std::string Digits(const std::string& password) {
  // For example, 'D' (68) gives (68 + 23) * 7 = 637, so Digits("DEMO24") is six groups of three,
  // 18 digits.
  std::string digits;
  for (char c : password) {
    const int n = (static_cast<unsigned char>(c) + 23) * 7;
    digits += std::string(n < 100 ? "0" : "") + std::to_string(n);
  }
  return digits;
}

struct PasswordCase {
  std::string stored;
  std::string typed;
  bool matches;
};

TEST(PasswordCheckTest, TypedTextsAgainstStoredPasswords) {
  // Typed text matches regardless of case and surrounding blanks, but a stored lower-case password
  // never does. Stored trailing blanks are dropped: Digits("AB  ") + Digits("  ") is 18 digits
  // that match "AB". 161 is (0 + 23) * 7, the group for a zero byte.
  const PasswordCase cases[] = {
      {Digits("DEMO24"), "DEMO24", true},
      {Digits("DEMO24"), "demo24", true},
      {Digits("DEMO24"), "  Demo24  ", true},
      {Digits("DEMO24"), "DEMO2", false},
      {Digits("DEMO24"), "", false},
      {Digits("demo24"), "demo24", false},  // a stored lower-case password is never matched
      {Digits("AB  ") + Digits("  "), "AB", true},
      {"", "", false},  // no password stored
      {std::string(18, ' '), "\xE9\xE9\xE9\xE9\xE9\xE9", false},
      {Digits("      "), "", false},                        // blanks decode to an empty password
      {"161161161161161161", std::string(6, '\0'), false},  // control characters
      {Digits("DEMO2"), "DEMO2", false},                    // 15 digits
      {"63764470071451152X", "DEMO24", false},
  };
  for (const PasswordCase& c : cases) {
    SCOPED_TRACE(c.stored + " / " + c.typed);
    EXPECT_EQ(request::PasswordMatches(c.stored, c.typed), c.matches);
  }
}

TEST(EnablementFlagTest, KindsPickTheirFlagInOrder) {
  const std::pair<const char*, const char*> cases[] = {
      {"LIS", "UHLIS"}, {"CL2", "UHCL2"}, {"CLI", "UHCLI"}, {"F6 ", "UHF6"},
      {"AJU", "UHAJU"}, {"XYZ", ""},      {"", ""},         {"F", ""}};
  // Known kinds map to "UH" plus the kind without trailing blanks, so "F6 " gives "UHF6". Unknown,
  // empty and one-letter kinds give an empty flag.
  for (const auto& [kind, flag] : cases) EXPECT_EQ(request::EnablementFlag(kind), flag) << kind;
}

}  // namespace
}  // namespace morvento::testing
