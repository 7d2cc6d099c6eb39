#pragma once
// Reference-counted handles to the native library's objects.

#include <Kestravon/Error.h>
#include <Kestravon/Exception.h>
#include <Kestravon/Export.h>

#include <memory>
#include <utility>

namespace Kestravon {

// A shared handle: an empty handle refers to nothing; copying or assigning
// shares the object and raises its count; destroying a handle drops it. The
// object is destroyed when its last handle goes. Thread-safe like shared_ptr.
template <class T>
class KESTRAVON_API BasePtr {
 public:
  BasePtr() = default;
  BasePtr(std::nullptr_t) {}  // NOLINT: an empty handle
  explicit BasePtr(std::shared_ptr<T> object) : object_(std::move(object)) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  BasePtr(const BasePtr<U>& other) : object_(other.shared()) {}  // NOLINT

  BasePtr& operator=(std::nullptr_t) {
    object_.reset();
    return *this;
  }

  // The object; throws KESTRAVON_ERR_INVALID_HANDLE on an empty handle.
  T* operator->() const { return Checked(); }
  T& operator*() const { return *Checked(); }
  // The object or nullptr.
  T* get() const { return object_.get(); }
  const std::shared_ptr<T>& shared() const { return object_; }

  bool IsValid() const { return object_ != nullptr; }
  explicit operator bool() const { return IsValid(); }
  long UseCount() const { return object_.use_count(); }
  void Release() { object_.reset(); }

  friend bool operator==(const BasePtr& a, const BasePtr& b) { return a.object_ == b.object_; }
  friend bool operator==(const BasePtr& a, std::nullptr_t) { return a.object_ == nullptr; }

 private:
  T* Checked() const {
    if (!object_) KESTRAVON_THROW(KESTRAVON_ERR_INVALID_HANDLE, "Handle does not refer to an object");
    return object_.get();
  }

  std::shared_ptr<T> object_;
};

class System;
class Interface;
class Camera;
class Image;
class LoggingEventData;

using SystemPtr = BasePtr<System>;
using InterfacePtr = BasePtr<Interface>;
using CameraPtr = BasePtr<Camera>;
using ImagePtr = BasePtr<Image>;
using LoggingEventDataPtr = BasePtr<LoggingEventData>;

}  // namespace Kestravon
