#pragma once
// A system over the Aravis producer that finds the camera simulator
// (Kestravon/Testing/CameraSimulator.h). Only ever inside a network namespace
// that has nothing but loopback: every fixture refuses to run without it.

#include <Kestravon/Camera.h>
#include <Kestravon/Exception.h>
#include <Kestravon/GenApi/GenApi.h>
#include <Kestravon/System.h>
#include <Kestravon/Testing/CameraSimulator.h>
#include <Kestravon/Testing/FakeProducer.h>

#include "ErrorCode.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Kestravon::Testing {

using Simulator = CameraSimulator;

// Takes images from a streaming camera until count sound ones came. A busy
// machine may make a frame incomplete now and then (it comes with its
// status); each sound one is a new frame. last: the frame ID of the last image taken.
void ExpectSoundFrames(CameraBase& camera, int count, uint64_t* last = nullptr);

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
