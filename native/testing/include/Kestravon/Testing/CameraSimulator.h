#pragma once
// Aravis's GigE Vision camera simulator (arv-fake-gv-camera-0.8, from
// aravis-tools) as a child process on a loopback address, for the tests and
// benchmarks of the Aravis producer. Only ever inside a network namespace
// that has nothing but loopback: the simulator refuses to start elsewhere.

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Kestravon::Testing {

// Whether loopback is the process's only network interface; why not otherwise.
bool LoopbackOnly(std::string& why);

// A host-order IPv4 number from dotted text; std::runtime_error for anything else.
uint32_t IPv4(const std::string& text);

class CameraSimulator {
 public:
  // Starts the simulator on address (a loopback address the namespace has)
  // with a serial number and further arguments, and waits until it answers
  // a discovery sent to it alone; std::runtime_error when it never does or
  // when the process sees more than loopback.
  CameraSimulator(const std::string& address, const std::string& serial,
                  const std::vector<std::string>& arguments = {});
  // Stops it by its PID.
  ~CameraSimulator();
  CameraSimulator(const CameraSimulator&) = delete;
  CameraSimulator& operator=(const CameraSimulator&) = delete;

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

}  // namespace Kestravon::Testing
