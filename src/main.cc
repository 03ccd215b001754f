// MAIN: the program entry. One run answers one request file: `morvento REQUEST-FILE`.
//
// An error that no step of the run catches ends the run here: the error report goes to
// "Error.log" in the working folder and to standard error, the response file stays empty and
// the exit status is 1.
#include <exception>
#include <optional>
#include <string>

#include "platform/clock.h"
#include "platform/command.h"
#include "platform/file_system.h"
#include "platform/ini_file.h"
#include "platform/working_folder.h"
#include "request/error_report.h"
#include "request/request_cycle.h"
#include "tables/medavalore.h"
#include "tables/run_context.h"

namespace {

using namespace morvento;

// Installation settings of the run from "Borvel.Ini" in the working folder: the drive map and
// how many times an operator question is answered Retry before Cancel.
void LoadInstallationSettings(tables::RunContext& run) {
  const std::string ini = run.WorkingFile("Borvel.Ini");
  run.drives() = platform::DriveMap::FromIniFile(run.fs(), ini);
  const platform::IniFile settings = platform::IniFile::Load(run.fs(), ini);
  if (auto retries = settings.Get("Morvento", "OpenRetries")) {
    run.batch_answers().retries = std::max(0, std::atoi(retries->c_str()));
  }
}

}  // namespace

int main(int argc, char** argv) {
  platform::PosixFileSystem fs;
  platform::SystemClock clock;
  platform::ShellCommandRunner commands;
  std::string working_folder = ".";
  std::optional<request::RequestState> state;
  std::optional<tables::RunContext> run;
  try {
    working_folder = platform::WorkingFolder();
    run.emplace(tables::RunServices{fs, clock, commands}, working_folder);
    LoadInstallationSettings(*run);
    tables::RegisterMedaValorE(*run);
    state.emplace(*run);
    const std::optional<std::string> p1 =
        argc > 1 ? std::optional<std::string>(argv[1]) : std::nullopt;
    request::GenerarReporte(*state, p1);
  } catch (const std::exception& error) {
    const std::vector<std::string> steps =
        state ? state->trail.failed_steps() : std::vector<std::string>{};
    request::WriteErrorReport(fs, working_folder,
                              request::ErrorReportText(clock.Now(), error, steps));
    return 1;
  }
  return 0;
}
