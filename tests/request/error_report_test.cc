/*
 * Tests the error report. A StepTrail is filled by nested StepScope objects, the report text is
 * built from a time, a RuntimeError and the trail's steps, and WriteErrorReport appends to
 * Error.log. Steps leave the trail as their scopes end, whether normally or through an exception,
 * and failed_steps keeps the steps that were active when the exception left, outermost first.
 */
#include "request/error_report.h"
#include "common/machine_files.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "common/temp_dir.h"
#include "xbase/core/runtime_error.h"

namespace morvento::request {
namespace {

TEST(ErrorReport, NamesTheErrorAndTheStepsInnermostFirst) {
  StepTrail trail;
  std::string text;
  {
    StepScope outer(trail, "GENERAREPORTE");
    StepScope inner(trail, "ACTIONBROWSE");
    const xbase::RuntimeError error("Argument error", "BASE", "+", 1081);
    text = ErrorReportText({2024, 3, 7, 9, 5, 3}, error, trail.steps());
  }
  EXPECT_TRUE(trail.steps().empty());
  EXPECT_NE(text.find("2024-03-07 09:05:03"), std::string::npos);
  EXPECT_NE(text.find("Error BASE/1081  Argument error"), std::string::npos);
  EXPECT_NE(text.find("Operation: +"), std::string::npos);
  // The innermost step must be written before the outer one.
  EXPECT_LT(text.find("ACTIONBROWSE"), text.find("GENERAREPORTE"));
}

TEST(ErrorReport, TheTrailRemembersWhereAnErrorLeft) {
  StepTrail trail;
  try {
    StepScope outer(trail, "GENERAREPORTE");
    StepScope inner(trail, "MEDAVALOR");
    throw xbase::RuntimeError("Structure Member does not exist", "TEXSTRUC", "find");
  } catch (const xbase::RuntimeError&) {
  }
  EXPECT_TRUE(trail.steps().empty());
  EXPECT_EQ(trail.failed_steps(), (std::vector<std::string>{"GENERAREPORTE", "MEDAVALOR"}));
}

TEST(ErrorReport, IsAppendedToErrorLog) {
  testing::TempDir dir;
  // Two writes to the same folder must leave both texts in order, so the log is appended to and
  // not rewritten.
  WriteErrorReport(morvento::testing::MachineFiles(), dir.path(), "first\r\n");
  WriteErrorReport(morvento::testing::MachineFiles(), dir.path(), "second\r\n");
  std::ifstream in(dir.File("Error.log"), std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  EXPECT_EQ(all.str(), "first\r\nsecond\r\n");
}

}  // namespace
}  // namespace morvento::request
