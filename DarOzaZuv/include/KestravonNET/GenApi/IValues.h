#pragma once
// The typed value interfaces: integer, float, boolean, string, command,
// enumeration and entry, register and category.

#include <KestravonNET/GenApi/EnumValue.h>
#include <KestravonNET/GenApi/INode.h>
#include <KestravonNET/Runtime/Export.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace KestravonNET::GenApi {

// A declaration is enough for the shared_ptr lists below, and EnumEntry.h itself includes this
// header, so including it here would be circular.
class EnumEntry;

class KESTRAVONNET_API IInteger : public virtual IValue {
 public:
  virtual int64_t Increment() const = 0;
  virtual int64_t Max() const = 0;
  virtual int64_t Min() const = 0;
  virtual GenApi::Representation Representation() const = 0;
  virtual int64_t Value() const = 0;
  virtual void Value(int64_t value) = 0;
};

class KESTRAVONNET_API IFloat : public virtual IValue {
 public:
  virtual double Max() const = 0;
  virtual double Min() const = 0;
  virtual GenApi::Representation Representation() const = 0;
  virtual double Value() const = 0;
  virtual void Value(double value) = 0;
  virtual std::string Unit() const = 0;
};

class KESTRAVONNET_API IBool : public virtual IValue {
 public:
  virtual bool Value() const = 0;
  virtual void Value(bool value) = 0;
};

class KESTRAVONNET_API IString : public virtual IValue {
 public:
  virtual std::string Value() const = 0;
  virtual void Value(const std::string& value) = 0;
};

class KESTRAVONNET_API ICommand : public virtual IValue {
 public:
  virtual void Execute() = 0;
};

class KESTRAVONNET_API IEnumEntry : public virtual IValue {
 public:
  virtual std::string Symbolic() const = 0;
  virtual int64_t Value() const = 0;
};

class KESTRAVONNET_API IEnum : public virtual IValue {
 public:
  // Null (nullopt) when the enumeration has no entries.
  virtual std::optional<std::vector<std::shared_ptr<EnumEntry>>> Entries() const = 0;
  virtual std::optional<std::vector<std::string>> Symbolics() const = 0;
  virtual EnumValue Value() const = 0;
  // EnumValue converts implicitly, so Value("On") selects by name and Value(3) by number. A
  // literal 0 fits both int64_t and const char* and is ambiguous; int64_t{0} settles it.
  virtual void Value(const EnumValue& value) = 0;
  virtual std::shared_ptr<IEnumEntry> GetEntryByName(const std::string& name) const = 0;
};

class KESTRAVONNET_API IRegister : public virtual IValue {
 public:
  // Replaces buffer with a new array of exactly Length() bytes and fills it.
  virtual void Read(std::vector<uint8_t>& buffer) = 0;
  // A bare pointer carries no size, so the caller must provide at least length bytes; unlike the
  // vector form, this one cannot resize the buffer.
  virtual void Read(void* buffer, int64_t length) = 0;
  virtual void Write(const std::vector<uint8_t>& buffer) = 0;
  virtual void Write(const void* buffer, int64_t length) = 0;
  virtual int64_t Address() const = 0;
  virtual int64_t Length() const = 0;
};

class KESTRAVONNET_API ICategory : public virtual IValue {
 public:
  virtual std::vector<std::shared_ptr<IValue>> Features() const = 0;
};

}  // namespace KestravonNET::GenApi
