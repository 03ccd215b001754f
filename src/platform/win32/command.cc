#include "platform/command.h"

#include "platform/win32/windows_api.h"

namespace morvento::platform {
namespace {

// Quotes one argument so that the C runtime of the started program splits it back as it was:
// backslashes count only before a quote.
std::wstring QuotedArgument(const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    return argument;
  }
  std::wstring quoted = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, L'\\');
  return quoted + L"\"";
}

std::wstring CommandLine(const std::vector<std::string>& arguments) {
  std::wstring line;
  for (const std::string& argument : arguments) {
    if (!line.empty()) line += L' ';
    line += QuotedArgument(WideFromAnsi(argument));
  }
  return line;
}

UniqueHandle NullDevice() {
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  return UniqueHandle(CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0,
                                  nullptr));
}

struct StandardHandles {
  HANDLE input;
  HANDLE output;
  HANDLE error;
};

// Starts the program with the given standard handles (inherited); answers its process handle.
UniqueHandle Start(std::wstring line, const std::string& program, const StandardHandles& handles,
                   const std::string& working_folder, WORD show_window) {
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
  startup.wShowWindow = show_window;
  startup.hStdInput = handles.input;
  startup.hStdOutput = handles.output;
  startup.hStdError = handles.error;
  PROCESS_INFORMATION process = {};
  const std::wstring folder = WideFromAnsi(working_folder);
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                      folder.empty() ? nullptr : folder.c_str(), &startup, &process)) {
    throw WindowsError("run", program);
  }
  CloseHandle(process.hThread);
  return UniqueHandle(process.hProcess);
}

int WaitForExit(const UniqueHandle& process) {
  WaitForSingleObject(process.get(), INFINITE);
  DWORD code = 0;
  return GetExitCodeProcess(process.get(), &code) ? static_cast<int>(code) : -1;
}

}  // namespace

CommandResult RunCommand(const std::vector<std::string>& arguments) {
  if (arguments.empty()) throw PlatformError("run", "", 0, "no program given");
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  if (!CreatePipe(&read_end, &write_end, &inherit, 0)) throw WindowsError("pipe", arguments[0]);
  UniqueHandle reader(read_end);
  UniqueHandle writer(write_end);
  SetHandleInformation(reader.get(), HANDLE_FLAG_INHERIT, 0);
  UniqueHandle null_device = NullDevice();
  const StandardHandles handles{null_device.get(), writer.get(), GetStdHandle(STD_ERROR_HANDLE)};
  UniqueHandle process = Start(CommandLine(arguments), arguments[0], handles, "", SW_SHOWNORMAL);
  // Our copy of the write end must go, or the reader never sees the end of the output.
  writer.Reset();
  CommandResult result;
  char buffer[65536];
  DWORD got = 0;
  while (ReadFile(reader.get(), buffer, sizeof buffer, &got, nullptr) && got > 0) {
    result.output.append(buffer, got);
  }
  result.exit_code = WaitForExit(process);
  return result;
}

int RunProgramIn(const std::vector<std::string>& arguments, const std::string& working_folder) {
  if (arguments.empty()) throw PlatformError("run", "", 0, "no program given");
  const StandardHandles ours{GetStdHandle(STD_INPUT_HANDLE), GetStdHandle(STD_OUTPUT_HANDLE),
                             GetStdHandle(STD_ERROR_HANDLE)};
  return WaitForExit(
      Start(CommandLine(arguments), arguments[0], ours, working_folder, SW_SHOWNORMAL));
}

int CurrentProcessId() { return static_cast<int>(GetCurrentProcessId()); }

// The line goes to the command interpreter as it is (it is a command line of the installation,
// already quoted the way the interpreter wants), in a minimised window, with no input and its
// output thrown away. With /s the interpreter takes off exactly the outer pair of quotes added
// here, so quotes inside the line stay as written.
int ShellCommandRunner::Run(const std::string& command_line) {
  UniqueHandle null_device = NullDevice();
  const StandardHandles none{null_device.get(), null_device.get(), null_device.get()};
  try {
    return WaitForExit(Start(L"cmd.exe /s /c \"" + WideFromAnsi(command_line) + L"\"", "cmd.exe",
                             none, "", SW_SHOWMINNOACTIVE));
  } catch (const PlatformError&) {
    return -1;
  }
}

}  // namespace morvento::platform
