/*
 * Runs a command as a child and measures it: one thread gathers its output while the caller can
 * follow its threads through /proc for the CPU time of a window, and the kernel's usage record
 * gives the total when the child is reaped. Another path replaces the current process with a fresh
 * run in a new network namespace.
 */
#include "Processes.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <dirent.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <stdexcept>
#include <thread>

namespace Bench {

namespace {

// The pointers lead into the given strings, so words must outlive the result and stay unchanged;
// execvp needs the null at the end.
std::vector<char*> Arguments(std::vector<std::string>& words) {
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  return argv;
}

// The CPU time each thread of a process has used so far, in seconds, and its name, by thread ID.
struct ThreadTime {
  std::string name;
  double seconds = 0;
};
std::map<std::string, ThreadTime> Threads(pid_t pid) {
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  std::map<std::string, ThreadTime> threads;
  DIR* dir = opendir(tasks.c_str());
  if (!dir) return threads;
  while (dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    ThreadTime thread;
    std::ifstream(tasks + "/" + entry->d_name + "/comm") >> thread.name;
    double ns = 0;
    // The first number in schedstat is the thread's time on the CPU in nanoseconds; a thread whose
    // file cannot be read keeps 0.
    if (std::ifstream(tasks + "/" + entry->d_name + "/schedstat") >> ns) thread.seconds = ns / 1e9;
    threads[entry->d_name] = thread;
  }
  closedir(dir);
  return threads;
}

// The CPU time of the child in the window; false when it ended first.
bool SteadyCpu(pid_t pid, const SteadyWindow& window, double& seconds) {
  using Clock = std::chrono::steady_clock;
  const auto named = [&] {
    for (const auto& [id, thread] : Threads(pid))
      if (thread.name == window.thread) return true;
    return false;
  };
  Clock::time_point appeared;
  for (;;) {
    if (named()) {
      appeared = Clock::now();
      break;
    }
    if (kill(pid, 0) != 0 || Threads(pid).empty()) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  const auto at = [&](double offset) {
    return appeared + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(offset));
  };
  std::this_thread::sleep_until(at(window.from));
  const std::map<std::string, ThreadTime> first = Threads(pid);
  std::this_thread::sleep_until(at(window.to));
  const std::map<std::string, ThreadTime> last = Threads(pid);
  if (last.empty()) return false;
  seconds = 0;
  for (const auto& [id, thread] : last) {
    auto before = first.find(id);
    // A thread that goes from 0.2 s to 0.5 s adds 0.3 s; one born inside the window has no first
    // count and adds all it has used.
    seconds += thread.seconds - (before != first.end() ? before->second.seconds : 0);
  }
  return true;
}

}  // namespace

Finished Run(const std::vector<std::string>& command, const std::vector<std::string>& environment,
             const SteadyWindow* window) {
  std::vector<std::string> words = command;
  std::vector<char*> argv = Arguments(words);
  int out[2];
  if (pipe(out) != 0) throw std::runtime_error("no pipe");
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("cannot fork");
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    const int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, STDERR_FILENO);
    close(out[0]);
    for (const std::string& setting : environment) putenv(const_cast<char*>(setting.c_str()));
    execvp(argv[0], argv.data());
    _exit(127);
  }
  // While the parent held this write end open, the reader would see no end of the output and the
  // join below would hang.
  close(out[1]);
  Finished finished;
  // Reads from the start, since a child that fills the pipe would block while this thread sleeps
  // through the window.
  std::thread reader([&] {
    char chunk[4096];
    for (ssize_t got; (got = read(out[0], chunk, sizeof chunk)) > 0;)
      finished.output.append(chunk, static_cast<size_t>(got));
  });
  if (window) finished.steady = SteadyCpu(pid, *window, finished.steadyCpuSeconds);
  reader.join();
  close(out[0]);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  finished.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // A command that could not be executed shows up as 127, from the _exit in the child.
  finished.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  finished.cpuSeconds =
      usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6;
  return finished;
}

void ReenterInNamespace(int argc, char** argv) {
  // The shell takes the word after its script as $0 and the rest as $@, so "bench 3 8" starts
  // again as bench with 3 and 8.
  std::vector<std::string> words = {"unshare", "-n", "sh", "-c", "ip link set lo up && exec \"$0\" \"$@\""};
  for (int i = 0; i < argc; ++i) words.push_back(argv[i]);
  std::vector<char*> command = Arguments(words);
  execvp(command[0], command.data());
  std::perror("unshare");
  std::exit(2);
}

}  // namespace Bench
