// clang-format off
#include <windows.h>
// clang-format on

#include <optional>

#include "os_windows.h"
#include "run_program.h"
#include "temp_dir.h"

namespace qv::test {

namespace {

// One argument as the program's start-up code splits the command line back into arguments.
std::wstring Quoted(const std::wstring& arg) {
  // Arguments with no space, tab, newline or quote pass unchanged. An empty argument still gets
  // quoted, so that it arrives as "".
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
  std::wstring quoted = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes matter only before a quote: each one is doubled and one more escapes the quote,
    // so a\"b becomes "a\\\"b". Backslashes elsewhere are copied as they are.
    quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, L'\\');
  return quoted + L'"';
}

// Windows passes arguments as UTF-16: bytes that are not UTF-8 arrive as U+FFFD, as they would
// from any other program there.
std::wstring WideArgument(const std::string& utf8) {
  // The Windows API treats a zero length as failure, so an empty argument is handled before the
  // calls.
  if (utf8.empty()) return {};
  const int size = static_cast<int>(utf8.size());
  // The first call only measures the UTF-16 length, and the second fills a buffer of exactly that
  // size.
  std::wstring wide(static_cast<std::size_t>(::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0)), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), static_cast<int>(wide.size()));
  return wide;
}

HANDLE Inheritable(const std::wstring& path, DWORD access, DWORD disposition) {
  // The handles must be inheritable, because CreateProcessW with inheritance on passes them to the
  // child as its standard handles.
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  // Shared read and write access lets the scratch files be opened again for reading afterwards.
  return ::CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, disposition,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args, const std::string& givenOutPath,
                      int seconds) {
  ProgramRun run;
  // Output goes to files rather than pipes, so a talkative program cannot block on a full pipe.
  const TempDir scratch;
  std::vector<std::string> parts{program};
  parts.insert(parts.end(), args.begin(), args.end());
  std::wstring commandLine;
  for (const std::string& part : parts) {
    // The program comes first and is quoted like the rest, because CreateProcessW gets no
    // application name and takes it from the command line.
    if (!commandLine.empty()) commandLine += L' ';
    commandLine += Quoted(WideArgument(part));
  }
  const std::optional<std::wstring> outPath =
      platform::os::Wide(givenOutPath.empty() ? scratch.Path() + "out" : givenOutPath);
  const std::optional<std::wstring> errPath = platform::os::Wide(scratch.Path() + "err");
  if (!outPath || !errPath) return run;

  const HANDLE in = Inheritable(L"NUL", GENERIC_READ, OPEN_EXISTING);
  // A given output path must already exist, as on POSIX, where it is opened without creating it.
  const HANDLE out = Inheritable(*outPath, GENERIC_WRITE, givenOutPath.empty() ? CREATE_ALWAYS : OPEN_EXISTING);
  const HANDLE err = Inheritable(*errPath, GENERIC_WRITE, CREATE_ALWAYS);
  // A job holds the program and whatever it starts, so that all of them end together.
  const HANDLE job = ::CreateJobObjectW(nullptr, nullptr);
  if (job != nullptr) {
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    // With this flag, closing the last handle to the job ends every process still inside it.
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    ::SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
  }
  PROCESS_INFORMATION process{};
  bool started = false;
  if (in != INVALID_HANDLE_VALUE && out != INVALID_HANDLE_VALUE && err != INVALID_HANDLE_VALUE) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out;
    startup.hStdError = err;
    // CREATE_SUSPENDED keeps the child from running, or from starting children outside the job,
    // until it has been put in the job and resumed.
    started = ::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED, nullptr, nullptr,
                               &startup, &process) != 0;
    if (started) {
      if (job != nullptr) ::AssignProcessToJobObject(job, process.hProcess);
      ::ResumeThread(process.hThread);
    }
  }
  // The parent's copies are closed at once; the child keeps its own inherited handles.
  for (HANDLE handle : {in, out, err}) {
    if (handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
  }
  // When the start fails, status stays -1 and both outputs stay empty.
  if (!started) {
    if (job != nullptr) ::CloseHandle(job);
    return run;
  }
  DWORD status = 0;
  // The limit is given in milliseconds, so 120 seconds becomes 120000.
  const DWORD waited = ::WaitForSingleObject(process.hProcess, static_cast<DWORD>(seconds) * 1000);
  // If the wait fails or the exit code cannot be read, status stays -1.
  if (waited == WAIT_OBJECT_0 && ::GetExitCodeProcess(process.hProcess, &status)) {
    run.status = static_cast<int>(status);
  } else if (waited == WAIT_TIMEOUT) {
    // The process is ended and then waited for, so its hold on the output files is gone before
    // they are read.
    run.timedOut = true;
    if (job != nullptr) {
      ::TerminateJobObject(job, 1);
    } else {
      ::TerminateProcess(process.hProcess, 1);
    }
    ::WaitForSingleObject(process.hProcess, INFINITE);
  }
  // Closing the job also ends, through KILL_ON_JOB_CLOSE, any child the program left running.
  if (job != nullptr) ::CloseHandle(job);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  if (givenOutPath.empty()) run.out = scratch.Read("out");
  run.err = scratch.Read("err");
  return run;
}

}  // namespace qv::test
