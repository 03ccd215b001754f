/*
 * Runs the request cycle inside this process on an installation's folder, collecting the response,
 * the masked log, the recorded path accesses and the fault count. The request text is written
 * straight to the machine's files. The run then goes through a recording file system that may be
 * armed with one fault, so its results show what the run did on its own.
 */
#include "request/in_process_run_helper.h"

#include "common/machine_files.h"
#include "platform/clock.h"
#include "platform/command.h"
#include "platform/whole_file.h"
#include "platform/windows_path.h"
#include "request/request_cycle.h"
#include "request/request_state.h"
#include "tables/medavalore.h"
#include "tables/run_context.h"

namespace morvento::testing {

RunResult RunInProcess(const Installation& inst, const std::string& request_text,
                       const std::optional<Fault>& fault) {
  // This write happens before the faulty file system exists, so it is not among the recorded
  // accesses and an armed fault cannot hit it.
  platform::WriteWholeFile(MachineFiles(), inst.File("pos_run.json"), request_text);
  FaultyFileSystem files(MachineFiles());
  const platform::FixedClock clock({2024, 5, 31, 10, 0, 0});
  platform::ShellCommandRunner commands;
  RunResult result;
  if (fault) files.Arm(*fault);
  {
    // The block closes the run context and request state before the response and log are read back
    // below.
    tables::RunContext run({files, clock, commands}, inst.folder());
    run.drives() = platform::DriveMap::FromIniFile(run.fs(), run.WorkingFile("Borvel.Ini"));
    tables::RegisterMedaValorE(run);
    request::RequestState state(run);
    try {
      request::GenerarReporte(state, std::string("pos_run.json"));
    } catch (const std::exception&) {
      result.uncaught = true;
    }
  }
  result.answer = inst.Read("res_run.json").value_or("<no response file>");
  result.log = inst.MaskedLog();
  result.accesses = files.accesses();
  result.faults_injected = files.faults_injected();
  return result;
}

}  // namespace morvento::testing
