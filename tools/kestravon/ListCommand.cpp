// list: every interface and the cameras behind it, with the index, serial
// number and user ID that --camera takes.

#include <KestravonNET/KestravonNET.h>

#include <CLI/CLI.hpp>

#include <iomanip>
#include <ostream>

#include "CameraSession.h"
#include "Commands.h"
#include "NodeText.h"
#include "Tool.h"

namespace KestravonTool {

namespace {

// Each camera is read through IdentityOf before its Dispose, and the cameras are disposed before
// the interfaces and the interfaces before the system.
int List(Output& io) {
  KestravonNET::ManagedSystem system;
  const KestravonNET::InterfaceList interfaces = system.GetInterfaces();
  // Counts on across interfaces instead of restarting: with two cameras on interface 0, the first
  // one on interface 1 is camera 2.
  size_t index = 0;
  for (size_t i = 0; i < interfaces.size(); ++i) {
    const auto tl = interfaces[i]->GetTLNodeMap();
    io.out << "interface " << i << ": " << FeatureText(tl, "InterfaceDisplayName") << " ("
           << FeatureText(tl, "InterfaceType") << ", " << FeatureText(tl, "InterfaceID") << ")\n";
    KestravonNET::CameraList cameras = interfaces[i]->GetCameras();
    if (cameras.empty()) io.out << "  no cameras\n";
    for (const auto& camera : cameras) {
      const CameraIdentity id = IdentityOf(*camera);
      io.out << "  camera " << index++ << ": " << id.vendor << " " << id.model << ", serial " << id.serial << ", "
             << id.transport;
      if (!id.userId.empty()) io.out << ", user ID " << id.userId;
      io.out << '\n';
      camera->Dispose();
    }
  }
  if (interfaces.empty()) io.out << "no interfaces\n";
  system.DisposeInterfaces(interfaces);
  system.Dispose();
  // Success needs a camera. Interfaces without any are still listed, but the command then ends
  // with kDeviceError.
  if (index > 0) return kSuccess;
  io.err << "kestravon: no camera found\n";
  return kDeviceError;
}

}  // namespace

Command AddListCommand(CLI::App& parent) {
  CLI::App* app = parent.add_subcommand("list", "List interfaces and cameras: model, serial number, transport");
  // Registering only builds the subcommand; the system is opened when the returned function is
  // called.
  return {app, [](Output& io) { return List(io); }};
}

}  // namespace KestravonTool
