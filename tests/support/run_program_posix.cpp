/*
 * Starts a program with posix_spawnp in a process group of its own, with stdin from /dev/null and
 * stdout and stderr sent to files in a scratch folder. It then polls waitpid every 10 ms until the
 * program exits or the time runs out, kills the whole group on timeout, and reads the captured
 * files back.
 */
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>

#include "run_program.h"
#include "temp_dir.h"

extern char** environ;

namespace qv::test {

ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args, const std::string& givenOutPath,
                      int seconds) {
  // Output goes to files rather than pipes, so a talkative program cannot block on a full pipe.
  const TempDir scratch;
  const std::string outPath = scratch.Path() + "out";
  const std::string errPath = scratch.Path() + "err";
  std::vector<char*> argv;
  // The const_cast only fits posix_spawnp's char* const[] signature; the strings stay alive in
  // `program` and `args` for the whole call.
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (givenOutPath.empty()) {
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  } else {
    // A given path is opened without O_CREAT, so the file must already exist.
    posix_spawn_file_actions_addopen(&actions, 1, givenOutPath.c_str(), O_WRONLY, 0);
  }
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // A group of its own, so that the program and whatever it starts can be ended together.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  // Process group 0 makes the group id equal to the child's pid, which is why kill(-pid) below
  // reaches the child and everything it started.
  posix_spawnattr_setpgroup(&attributes, 0);
  pid_t pid = 0;
  ProgramRun run;
  const int spawned = posix_spawnp(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  // When the program could not be started, status stays -1 and both outputs stay empty.
  if (spawned != 0) return run;
  int wstatus = 0;
  const timespec pause{0, 10'000'000};
  pid_t waited = 0;
  // Time is counted in 10 ms sleeps rather than read from a clock, so 120 s means 12000 polls, and
  // time spent outside the sleeps is not counted.
  for (long long waitedMs = 0; (waited = waitpid(pid, &wstatus, WNOHANG)) == 0; waitedMs += 10) {
    if (waitedMs >= seconds * 1000LL) {
      run.timedOut = true;
      kill(-pid, SIGKILL);
      // Reaps the killed child so that no zombie is left behind.
      waitpid(pid, &wstatus, 0);
      break;
    }
    nanosleep(&pause, nullptr);
  }
  // A death by signal or a failed waitpid leaves status at -1.
  if (!run.timedOut && waited == pid && WIFEXITED(wstatus)) run.status = WEXITSTATUS(wstatus);
  if (givenOutPath.empty()) run.out = scratch.Read("out");
  run.err = scratch.Read("err");
  return run;
}

}  // namespace qv::test
