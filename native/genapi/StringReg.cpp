// StringReg: text in a register of Length bytes. A read stops at the first
// NUL; a write pads with NULs to the register's length.

#include "genapi/NodeFactories.h"
#include "genapi/RegisterNode.h"
#include "genapi/ValueInterfaces.h"

#include <cstring>
#include <vector>

namespace Kestravon::GenApi::Detail {

namespace {

// Adds only the conversion between text and bytes; caching, addressing and port access come from
// RegisterNode through Fetch and Store.
class StringReg final : public StringFace<RegisterNode> {
 public:
  StringReg(NodeMapImpl& map, const char* name) : StringFace(map, name, kCapString) {}
  const char* KindName() const override { return "StringReg"; }

  GenICam::gcstring ReadText(bool, bool ignoreCache) override {
    int64_t length = 0;
    const uint8_t* data = Fetch(ignoreCache, length);
    // The search is bounded by the length, since text that fills the register has no NUL. The
    // bytes "AB", NUL, "C" give "AB"; "ABCD" in four bytes gives all four.
    const void* nul = std::memchr(data, 0, static_cast<size_t>(length));
    const size_t size =
        nul ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - data) : static_cast<size_t>(length);
    return GenICam::gcstring(reinterpret_cast<const char*>(data), size);
  }
  void WriteText(const GenICam::gcstring& value, bool) override {
    const int64_t length = LengthNow();
    // Text exactly as long as the register is allowed and is stored without a terminator.
    if (static_cast<int64_t>(value.size()) > length)
      GENAPI_THROW(this, GENICAM_ERR_OUT_OF_RANGE,
                   "Text of " + std::to_string(value.size()) + " characters is longer than " + std::to_string(length));
    // The zero fill overwrites what is left of a longer earlier text: "Hi" in a four-byte register
    // is sent as 48 69 00 00 (hex). Sending the full length also lets Store refresh the cache.
    std::vector<uint8_t> bytes(static_cast<size_t>(length), 0);
    std::memcpy(bytes.data(), value.c_str(), value.size());
    Store(bytes.data(), length);
  }
  int64_t TextMaxLength() override { return LengthNow(); }
};

}  // namespace

Node* CreateStringReg(NodeMapImpl& map, const char* name) { return new (map) StringReg(map, name); }

}  // namespace Kestravon::GenApi::Detail
