// The report of an error that no guarded step caught. The run then ends: the report goes to
// "Error.log" in the working folder (appended, so that earlier reports stay) and to standard
// error, the response file stays empty, and the process exits with a non-zero status.
#ifndef MORVENTO_REQUEST_ERROR_REPORT_H_
#define MORVENTO_REQUEST_ERROR_REPORT_H_

#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/file_system.h"

namespace morvento::request {

// The steps the run was in when the error happened, outermost first. A step names itself for
// as long as a StepScope of it lives, so the report can say where an error came from.
class StepTrail {
 public:
  void Push(std::string step) { steps_.push_back(std::move(step)); }
  void Pop() {
    if (!steps_.empty()) steps_.pop_back();
  }
  const std::vector<std::string>& steps() const { return steps_; }

  // The steps as they were when an error first left one of them (empty when none did): the
  // trail itself is unwound by the time the program entry catches the error.
  const std::vector<std::string>& failed_steps() const { return failed_steps_; }
  void NoteFailure() {
    if (failed_steps_.empty()) failed_steps_ = steps_;
  }

 private:
  std::vector<std::string> steps_;
  std::vector<std::string> failed_steps_;
};

class StepScope {
 public:
  StepScope(StepTrail& trail, std::string step)
      : trail_(trail), uncaught_(std::uncaught_exceptions()) {
    trail_.Push(std::move(step));
  }
  ~StepScope() {
    if (std::uncaught_exceptions() > uncaught_) trail_.NoteFailure();
    trail_.Pop();
  }
  StepScope(const StepScope&) = delete;
  StepScope& operator=(const StepScope&) = delete;

 private:
  StepTrail& trail_;
  int uncaught_;
};

// The text of the report: time, what failed (the error's own text, with the description,
// subsystem, operation and subcode of a run-time error), and the steps, innermost first.
std::string ErrorReportText(const platform::CivilTime& now, const std::exception& error,
                            const std::vector<std::string>& steps);

// Appends the report to "Error.log" in `working_folder` and writes it to standard error.
void WriteErrorReport(platform::FileSystem& fs, const std::string& working_folder,
                      const std::string& report);

}  // namespace morvento::request

#endif  // MORVENTO_REQUEST_ERROR_REPORT_H_
