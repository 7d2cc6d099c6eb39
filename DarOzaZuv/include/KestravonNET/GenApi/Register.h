#pragma once
// A register node: a block of bytes at an address of the node map's port.
// The register forms of the value wrappers (IntReg, FloatReg, StringReg)
// derive from it. No member uses the wrapper's verify flags: reads pass
// verify false, writes verify true.

#include <KestravonNET/GenApi/IValues.h>
#include <KestravonNET/GenApi/Node.h>
#include <KestravonNET/Runtime/Export.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Kestravon::GenApi {
struct IRegister;
}

namespace KestravonNET::GenApi {

class KESTRAVONNET_API Register : public Node, public virtual IRegister {
 public:
  // InvalidCastException "The given handle is not a valid IRegistry object"
  // for a node that is no register.
  Register(std::shared_ptr<GenApi::NodeMap> map, NativeHandle handle);
  explicit Register(const std::shared_ptr<INode>& node);

  int64_t Length() const override;
  int64_t Address() const override;
  // Replaces buffer with a new array of Length() bytes and reads into it; a
  // register of length 0 gives an empty array without a native read.
  void Read(std::vector<uint8_t>& buffer) override;
  // No check of length against Length().
  void Read(void* buffer, int64_t length) override;
  // An empty array writes nothing; one longer than Length() fails with
  // ArgumentException "Array size must be smaller or equal to <Length>"
  // (parameter "buffer"); a shorter one writes only its own bytes.
  void Write(const std::vector<uint8_t>& buffer) override;
  void Write(const void* buffer, int64_t length) override;
  std::string ToString() const override;
  void FromString(const std::string& text) override;
  explicit operator std::string() const { return ToString(); }

  using Runtime::IDisposable::Dispose;

 protected:
  void Dispose(bool disposing) override;

 private:
  ::Kestravon::GenApi::IRegister* registerHandle = nullptr;
};

}  // namespace KestravonNET::GenApi
