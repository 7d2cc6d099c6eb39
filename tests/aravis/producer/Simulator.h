#pragma once
// The GigE Vision camera simulator of Aravis's tools (arv-fake-gv-camera-0.8)
// as a child process on a loopback address, and a system over the Aravis
// producer that finds it. Only ever inside a network namespace that has
// nothing but loopback: LoopbackOnly() checks, and every fixture refuses to
// run without it.

#include <Kestravon/Camera.h>
#include <Kestravon/Exception.h>
#include <Kestravon/GenApi/GenApi.h>
#include <Kestravon/System.h>
#include <Kestravon/Testing/FakeProducer.h>

#include "ErrorCode.h"

#include <gtest/gtest.h>

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Kestravon::Testing {

// The network interfaces of the process are loopback alone; why not otherwise.
bool LoopbackOnly(std::string& why);

class Simulator {
 public:
  // Starts the simulator on address (a loopback address the namespace has)
  // with a serial number and further arguments, and waits until it answers
  // a discovery sent to it; throws std::runtime_error when it never does.
  Simulator(const std::string& address, const std::string& serial, const std::vector<std::string>& arguments = {});
  // Stops it by its PID.
  ~Simulator();
  Simulator(const Simulator&) = delete;
  Simulator& operator=(const Simulator&) = delete;

  void Stop();
  pid_t Pid() const { return pid_; }
  const std::string& Address() const { return address_; }
  // The device ID Aravis gives it.
  std::string DeviceId() const { return "Aravis-Fake-" + serial_; }

 private:
  std::string address_;
  std::string serial_;
  pid_t pid_ = -1;
};

// A host-order IPv4 number from dotted text.
uint32_t IPv4(const std::string& text);

template <class T>
T& NodeOf(GenApi::INodeMap& map, const char* name) {
  T* node = dynamic_cast<T*>(map.GetNode(name));
  if (!node) throw std::runtime_error(std::string("no node ") + name);
  return *node;
}

// A system over the Aravis producer, GigE Vision only, in a namespace with loopback alone.
class AravisSystem : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The camera of a simulator, found by discovery (a few rounds at most).
  CameraPtr CameraOf(const Simulator& simulator);
  // Small frames at a rate the tests keep up with, buffers for any delay of theirs.
  static void Configure(CameraBase& camera, int64_t width, int64_t height, const char* format, double rate);

  ScopedEnv producers_{"KESTRAVON_PRODUCERS", "aravis"};
  ScopedEnv transports_{"KESTRAVON_ARAVIS_INTERFACES", "GigEVision"};
  SystemPtr system_;
};

}  // namespace Kestravon::Testing
