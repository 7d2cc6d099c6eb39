/*
 * Runs Aravis's fake GigE Vision camera as a child process for as long as a CameraSimulator lives.
 * The constructor first makes sure that only loopback is visible, then forks, and returns once the
 * camera answers a discovery request. The destructor ends the process and collects it.
 */
#include <Kestravon/Testing/CameraSimulator.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

namespace Kestravon::Testing {

namespace {

// A GVCP DISCOVERY_CMD asking for an answer: key, flags, command, length, request ID.
constexpr uint8_t kDiscovery[] = {0x42, 0x01, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01};

// Sends one discovery request to UDP port 3956, the GVCP port, and waits up to 100 ms. A reply of
// 8 bytes or more, the size of a GVCP header, counts as an answer; its content is not examined.
bool Answers(const std::string& address) {
  const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_in peer{};
  peer.sin_family = AF_INET;
  peer.sin_port = htons(3956);
  peer.sin_addr.s_addr = htonl(IPv4(address));
  bool answered = false;
  if (sendto(fd, kDiscovery, sizeof kDiscovery, 0, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) > 0) {
    pollfd watched{fd, POLLIN, 0};
    uint8_t answer[512];
    answered = poll(&watched, 1, 100) == 1 && recv(fd, answer, sizeof answer, 0) >= 8;
  }
  close(fd);
  return answered;
}

}  // namespace

bool LoopbackOnly(std::string& why) {
  struct if_nameindex* names = if_nameindex();
  if (!names) {
    why = "the network interfaces cannot be listed";
    return false;
  }
  std::string others;
  for (struct if_nameindex* n = names; n->if_index != 0; ++n)
    if (std::string(n->if_name) != "lo") others += std::string(others.empty() ? "" : ", ") + n->if_name;
  if_freenameindex(names);
  if (others.empty()) return true;
  why = "this process sees network interfaces besides loopback (" + others +
        "): run it in a network namespace of its own (ctest runs aravis_tests so)";
  return false;
}

uint32_t IPv4(const std::string& text) {
  in_addr parsed{};
  if (inet_pton(AF_INET, text.c_str(), &parsed) != 1) throw std::runtime_error("no IPv4 address: " + text);
  return ntohl(parsed.s_addr);
}

CameraSimulator::CameraSimulator(const std::string& address, const std::string& serial,
                                 const std::vector<std::string>& arguments)
    : address_(address), serial_(serial) {
  std::string why;
  if (!LoopbackOnly(why)) throw std::runtime_error(why);
  std::vector<std::string> words = {"arv-fake-gv-camera-0.8", "-i", address, "-s", serial};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // argv points into the strings of words, so words must not grow or change after this loop. Both
  // are complete before the fork, which leaves the child little to do before execvp.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("cannot start the simulator");
  if (pid_ == 0) {
    const int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, STDOUT_FILENO);
    dup2(quiet, STDERR_FILENO);
    execvp(argv[0], argv.data());
    // Reached only if execvp failed. _exit skips the exit handlers and stream buffers copied from
    // the parent, and the parent notices the end through waitpid.
    _exit(127);
  }
  // Each failed probe waits up to 100 ms, so a silent simulator is given up after about ten
  // seconds.
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (Answers(address_)) return;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      throw std::runtime_error("the simulator on " + address + " ended at once (is aravis-tools installed?)");
    }
  }
  // The destructor does not run for an object whose constructor throws, so the child has to be
  // ended here.
  Stop();
  throw std::runtime_error("the simulator on " + address + " never answered");
}

CameraSimulator::~CameraSimulator() { Stop(); }

void CameraSimulator::Stop() {
  // Makes a second call harmless, and keeps kill from getting -1, which would signal every process
  // this one may signal.
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  int status = 0;
  // Blocks until the child has gone, so that no zombie is left behind.
  waitpid(pid_, &status, 0);
  pid_ = -1;
}

}  // namespace Kestravon::Testing
