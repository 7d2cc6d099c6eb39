/*
 * Leads the library's own code from a System, Interface or camera to its shared state, and from a
 * state to a new public object. State returns a reference to the object's own member, so copy the
 * shared_ptr when it must outlive that object.
 */
#pragma once
// The library's access to the state behind its public objects.

#include <Kestravon/Camera.h>
#include <Kestravon/Interface.h>
#include <Kestravon/System.h>

#include <memory>

namespace Kestravon::Detail {

struct SystemAccess {
  static const std::shared_ptr<SystemState>& State(const System& system) { return system.state_; }
};

struct InterfaceAccess {
  static InterfacePtr Make(std::shared_ptr<InterfaceState> state) {
    return InterfacePtr(std::shared_ptr<Interface>(new Interface(std::move(state))));
  }
  static const std::shared_ptr<InterfaceState>& State(const Interface& iface) { return iface.state_; }
};

struct CameraAccess {
  static CameraPtr Make(std::shared_ptr<CameraState> state) {
    return CameraPtr(std::shared_ptr<Camera>(new Camera(std::move(state))));
  }
  static const std::shared_ptr<CameraState>& State(const CameraBase& camera) { return camera.state_; }
};

}  // namespace Kestravon::Detail
