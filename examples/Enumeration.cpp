// Lists the interfaces the system finds and the cameras behind each, with
// what their transport-layer device node maps say about them.

#include <KestravonNET/KestravonNET.h>

#include <iostream>

using namespace KestravonNET;

static std::string Text(const std::shared_ptr<GenApi::StringNode>& node) {
  return node != nullptr && node->IsReadable() ? node->Value() : "?";
}

int main() {
  try {
    ManagedSystem system;
    InterfaceList interfaces = system.GetInterfaces();
    std::cout << interfaces.size() << " interfaces\n";
    for (const auto& iface : interfaces) {
      std::cout << "interface " << Text(iface->TLInterface()->InterfaceDisplayName()) << '\n';
      for (const auto& camera : iface->GetCameras()) {
        const auto device = camera->TLDevice();
        std::cout << "  " << Text(device->DeviceVendorName()) << ' ' << Text(device->DeviceModelName()) << ", serial "
                  << Text(device->DeviceSerialNumber()) << '\n';
        camera->Dispose();
      }
    }
    system.DisposeInterfaces(interfaces);
    return 0;
  } catch (const KestravonException& error) {
    std::cerr << error.Message() << '\n';
    return 2;
  }
}
