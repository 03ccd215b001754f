/*
 * Builds and writes the report of an uncaught error. ErrorReportText turns the clock reading, the
 * error and the step trail into lines ended by CR LF. WriteErrorReport sends that text to standard
 * error and appends it to Error.log.
 */
#include "request/error_report.h"

#include <cstdio>

#include "xbase/core/runtime_error.h"

namespace morvento::request {

std::string ErrorReportText(const platform::CivilTime& now, const std::exception& error,
                            const std::vector<std::string>& steps) {
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d", now.year, now.month, now.day,
                now.hour, now.minute, now.second);
  std::string report = "Error report ";
  report += stamp;
  report += "\r\n";
  // A RuntimeError gives subsystem/subcode and its description, plus an operation line only when
  // it names one. Other exceptions give just what().
  if (const auto* runtime = dynamic_cast<const xbase::RuntimeError*>(&error)) {
    report += "Error " + runtime->subsystem() + "/" + std::to_string(runtime->subcode()) + "  " +
              runtime->description() + "\r\n";
    if (!runtime->operation().empty()) report += "Operation: " + runtime->operation() + "\r\n";
  } else {
    report += std::string("Error: ") + error.what() + "\r\n";
  }
  report += "Called from:\r\n";
  for (auto it = steps.rbegin(); it != steps.rend(); ++it) report += "   " + *it + "\r\n";
  return report;
}

void WriteErrorReport(platform::FileSystem& fs, const std::string& working_folder,
                      const std::string& report) {
  // Standard error is written first, so the report is out even when the log cannot be appended.
  std::fwrite(report.data(), 1, report.size(), stderr);
  try {
    fs.Append(working_folder + "/Error.log", report, /*create=*/true);
  } catch (const std::exception&) {
    // A working folder that cannot be written to cannot hold the report; standard error has it.
  }
}

}  // namespace morvento::request
