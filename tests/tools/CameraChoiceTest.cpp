// The tool's camera choice (--camera), called in the test's own process: a
// device user ID set here reaches the choice, which a new tool process could
// not show, as the virtual cameras start every process with an empty one.
#include "kestravon/CameraChoice.h"
#include "kestravon/NodeText.h"
#include "kestravon/Tool.h"

#include <KestravonNET/KestravonNET.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

using namespace KestravonTool;

// Sets a variable while it lives; the tool runs of the other tests inherit
// the environment.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value, 1);
  }
  ~ScopedVariable() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(CameraChoice, SerialNumberThenUserIdThenIndex) {
  const ScopedVariable producers("KESTRAVON_PRODUCERS", "virtual");
  const ScopedVariable plan("KESTRAVON_VIRTUAL_CAMERAS", "mono:2;color");
  KestravonNET::ManagedSystem system;
  KestravonNET::CameraList cameras = system.GetCameras();
  ASSERT_EQ(3u, cameras.size());
  // The first camera is called "1", another camera's index; the second
  // carries the colour camera's serial number; the colour camera is "line-3".
  const std::string secondSerial = IdentityOf(*cameras[1]).serial;
  const std::string colourSerial = IdentityOf(*cameras[2]).serial;
  const std::string userIds[] = {"1", colourSerial, "line-3"};
  for (size_t i = 0; i < 3; ++i) {
    const auto map = cameras[i]->Init();
    WriteValue(*(*map)["DeviceUserID"], userIds[i]);
    cameras[i]->DeInit();
  }
  system.UpdateCameras();
  cameras = system.GetCameras();
  ASSERT_EQ(3u, cameras.size());
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(userIds[i], IdentityOf(*cameras[i]).userId) << i;

  struct Case {
    std::string address;
    size_t camera;
  };
  // A serial number comes before a user ID ("line-3" is no serial; the colour
  // camera's serial is also the second camera's user ID), a user ID before an
  // index ("1" names the first camera), and an index names the rest.
  const Case cases[] = {{"", 0}, {"line-3", 2}, {"1", 0}, {colourSerial, 2}, {secondSerial, 1}, {"2", 2}};
  for (const Case& c : cases) EXPECT_EQ(cameras[c.camera], ChooseCamera(cameras, c.address)) << c.address;
  for (const char* unknown : {"line-4", "3", "-1", "01x"})
    EXPECT_THROW(ChooseCamera(cameras, unknown), ToolError) << unknown;
  EXPECT_THROW(ChooseCamera({}, ""), ToolError);

  for (const auto& camera : cameras) camera->Dispose();
  cameras.clear();
  system.Dispose();
}

}  // namespace
