// How the business functions read the members of their request: defaults, required members,
// and null branch or point of sale.
#include "request/function_members.h"

#include <gtest/gtest.h>

#include "common/temp_dir.h"
#include "json/json_reader.h"
#include "platform/clock.h"
#include "platform/command.h"
#include "platform/file_system.h"
#include "xbase/core/runtime_error.h"

namespace morvento::request {
namespace {

// Builds a RequestState over a run context in a temporary folder with a fixed clock. With replaces
// the request with the parsed JSON and returns the same state each time, so changes to run_ carry
// across calls within one test.
class FunctionMembersTest : public ::testing::Test {
 protected:
  RequestState& With(const char* json) {
    state_.request = json::CreateJsonObject(json);
    return state_;
  }

  testing::TempDir dir_;
  platform::PosixFileSystem fs_;
  platform::FixedClock clock_{{2026, 3, 31, 10, 0, 0}};
  platform::ShellCommandRunner commands_;
  tables::RunContext run_{tables::RunServices{fs_, clock_, commands_}, dir_.path()};
  RequestState state_{run_};
};

// A missing, empty or null branch or point of sale falls back to "00" and "5120". The company
// keeps an empty or given text, and only a missing member gives three blanks.
TEST_F(FunctionMembersTest, DefaultedMembers) {
  struct Case {
    const char* request;
    const char* branch;
    const char* point;
    const char* company;
  };
  const Case cases[] = {
      {R"({})", "00", "5120", "   "},
      {R"({"suc": "", "pv": "", "numemp": ""})", "00", "5120", ""},
      {R"({"suc": null, "pv": null, "numemp": "002"})", "00", "5120", "002"},
      {R"({"suc": "01", "pv": "0003", "numemp": "001"})", "01", "0003", "001"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    RequestState& state = With(c.request);
    EXPECT_EQ(BranchOrDefault(state), c.branch);
    EXPECT_EQ(PointOfSaleOrDefault(state), c.point);
    EXPECT_EQ(CompanyOrDefault(state).text(), c.company);
  }
}

// Each call starts from what the previous call left, so the second call's null pv keeps the "0002"
// set by the first.
TEST_F(FunctionMembersTest, TextsReplaceTheRunsBranchPointAndUserAndNullKeepsThem) {
  run_.suc = "00";
  run_.pv = "0001";
  run_.user = "01";
  SetRunBranchPointAndUser(With(R"({"suc": null, "pv": "0002", "user": null})"));
  EXPECT_EQ(run_.suc, "00");
  EXPECT_EQ(run_.pv, "0002");
  EXPECT_EQ(run_.user, "01");
  SetRunBranchPointAndUser(With(R"({"suc": "01", "pv": null, "user": "07"})"));
  EXPECT_EQ(run_.suc, "01");
  EXPECT_EQ(run_.pv, "0002");
  EXPECT_EQ(run_.user, "07");
}

// The first request lacks "user" and the second has a number for "pv". Each must throw with suc
// and pv unchanged, so no member is applied when any of them fails.
TEST_F(FunctionMembersTest, AMissingOrMistypedMemberRaisesAndChangesNothing) {
  run_.suc = "00";
  run_.pv = "0001";
  for (const char* request :
       {R"({"suc": "01", "pv": "0003"})", R"({"suc": "01", "pv": 3, "user": "01"})"}) {
    SCOPED_TRACE(request);
    EXPECT_THROW(SetRunBranchPointAndUser(With(request)), xbase::RuntimeError);
    EXPECT_EQ(run_.suc, "00");
    EXPECT_EQ(run_.pv, "0001");
  }
  // A date must be a text: a number throws, and the time part of a text is dropped.
  EXPECT_THROW(RequiredDate(With(R"({"desde": 20260301})"), "desde"), xbase::RuntimeError);
  EXPECT_THROW(RequiredMember(With(R"({})"), "numemp"), xbase::RuntimeError);
  EXPECT_EQ(RequiredDate(With(R"({"desde": "2026-03-01T10:00:00Z"})"), "desde"),
            xbase::Date::FromCivil(2026, 3, 1));
}

}  // namespace
}  // namespace morvento::request
