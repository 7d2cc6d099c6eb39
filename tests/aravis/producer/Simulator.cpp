#include "Simulator.h"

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
        "): run aravis_tests through ctest, which starts it in a network namespace of its own";
  return false;
}

uint32_t IPv4(const std::string& text) {
  in_addr parsed{};
  if (inet_pton(AF_INET, text.c_str(), &parsed) != 1) throw std::runtime_error("no IPv4 address: " + text);
  return ntohl(parsed.s_addr);
}

Simulator::Simulator(const std::string& address, const std::string& serial, const std::vector<std::string>& arguments)
    : address_(address), serial_(serial) {
  std::string why;
  if (!LoopbackOnly(why)) throw std::runtime_error(why);
  std::vector<std::string> words = {"arv-fake-gv-camera-0.8", "-i", address, "-s", serial};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("cannot start the simulator");
  if (pid_ == 0) {
    const int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, STDOUT_FILENO);
    dup2(quiet, STDERR_FILENO);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (Answers(address_)) return;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      throw std::runtime_error("the simulator on " + address + " ended at once (is aravis-tools installed?)");
    }
  }
  Stop();
  throw std::runtime_error("the simulator on " + address + " never answered");
}

Simulator::~Simulator() { Stop(); }

void Simulator::Stop() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
}

void AravisSystem::SetUp() {
  std::string why;
  if (!LoopbackOnly(why)) GTEST_FAIL() << why;
  system_ = System::GetInstance();
}

void AravisSystem::TearDown() { system_ = nullptr; }

CameraPtr AravisSystem::CameraOf(const Simulator& simulator) {
  for (int round = 0; round < 5; ++round) {
    CameraList cameras = system_->GetCameras(true, true);
    for (uint32_t i = 0; i < cameras.GetSize(); ++i)
      if (cameras[i]->GetTLDeviceNodeMap().GetNode("DeviceID") &&
          NodeOf<GenApi::IString>(cameras[i]->GetTLDeviceNodeMap(), "DeviceID").GetValue() == simulator.DeviceId())
        return cameras[i];
  }
  throw std::runtime_error("discovery never found " + simulator.DeviceId());
}

void AravisSystem::Configure(CameraBase& camera, int64_t width, int64_t height, const char* format, double rate) {
  GenApi::INodeMap& map = camera.GetNodeMap();
  NodeOf<GenApi::IInteger>(map, "Width").SetValue(width);
  NodeOf<GenApi::IInteger>(map, "Height").SetValue(height);
  NodeOf<GenApi::IEnumeration>(map, "PixelFormat").FromString(format);
  NodeOf<GenApi::IFloat>(map, "AcquisitionFrameRate").SetValue(rate);
  NodeOf<GenApi::IInteger>(camera.GetTLStreamNodeMap(), "StreamBufferCountManual").SetValue(200);
}

}  // namespace Kestravon::Testing
