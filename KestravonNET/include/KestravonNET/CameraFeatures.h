#pragma once
// The camera's typed feature properties, declared from the camera feature
// table (CameraFeatures.def) in binding order. Each property holds a node
// wrapper of its node class bound to the camera's node of the same name, or
// null; the getter returns what is stored, the setter stores what it is given
// without a check.
//
// A class declares them by defining KESTRAVON_FEATURE as one of the expansions
// below and including the table inside its body, once per expansion:
//
//   class IManagedCamera ... {
//    public:
//     ...
//   #define KESTRAVON_FEATURE KESTRAVON_CAMERA_FEATURE_INTERFACE
//   #include <KestravonNET/CameraFeatures.def>
//   };
//
//   class ManagedCamera ... {
//    public:
//   #define KESTRAVON_FEATURE KESTRAVON_CAMERA_FEATURE_ACCESSORS
//   #include <KestravonNET/CameraFeatures.def>
//    private:
//   #define KESTRAVON_FEATURE KESTRAVON_CAMERA_FEATURE_FIELD
//   #include <KestravonNET/CameraFeatures.def>
//   };
//
// The table undefines KESTRAVON_FEATURE at its end. Init binds the properties
// with Detail::BindCameraFeatures (internal/KestravonNET/Detail/CameraFeatureBinding.h).

#include <KestravonNET/GenApi/BoolNode.h>
#include <KestravonNET/GenApi/Command.h>
#include <KestravonNET/GenApi/Enumeration.h>
#include <KestravonNET/GenApi/Float.h>
#include <KestravonNET/GenApi/Integer.h>
#include <KestravonNET/GenApi/Register.h>
#include <KestravonNET/GenApi/StringNode.h>

#include <memory>
#include <utility>

// A pure virtual getter and setter.
#define KESTRAVON_CAMERA_FEATURE_INTERFACE(NodeClass, Name)                    \
  virtual std::shared_ptr<::KestravonNET::GenApi::NodeClass> Name() const = 0; \
  virtual void Name(std::shared_ptr<::KestravonNET::GenApi::NodeClass> value) = 0;

// The getter and setter overriding those of KESTRAVON_CAMERA_FEATURE_INTERFACE,
// over the field of KESTRAVON_CAMERA_FEATURE_FIELD.
#define KESTRAVON_CAMERA_FEATURE_ACCESSORS(NodeClass, Name)                                      \
  std::shared_ptr<::KestravonNET::GenApi::NodeClass> Name() const override { return m_p##Name; } \
  void Name(std::shared_ptr<::KestravonNET::GenApi::NodeClass> value) override { m_p##Name = std::move(value); }

// The backing field, null until bound.
#define KESTRAVON_CAMERA_FEATURE_FIELD(NodeClass, Name) std::shared_ptr<::KestravonNET::GenApi::NodeClass> m_p##Name;
