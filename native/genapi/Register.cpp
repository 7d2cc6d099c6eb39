// Register: a block of bytes; as text, "0x" and two hex digits per byte in
// address order.

#include "genapi/NodeFactories.h"
#include "genapi/NodeMapImpl.h"
#include "genapi/RegisterNode.h"
#include "genapi/TextParse.h"

#include <vector>

namespace Kestravon::GenApi::Detail {

namespace {

// Adds the text form to the byte access of RegisterNode: ToString formats what Fetch returns,
// FromString parses into a buffer for Store.
class Register final : public RegisterNode {
 public:
  Register(NodeMapImpl& map, const char* name) : RegisterNode(map, name, 0) {}
  const char* KindName() const override { return "Register"; }

  INode* GetNode() override { return this; }
  GenICam::gcstring ToString(bool, bool IgnoreCache) override {
    return Run([&] {
      CheckReadable();
      int64_t length = 0;
      // The pointer leads into the register's cache, so the text is built before Run gives up the
      // lock.
      const uint8_t* data = Fetch(IgnoreCache, length);
      return FormatHexBytes(data, static_cast<size_t>(length));
    });
  }
  void FromString(const GenICam::gcstring& ValueStr, bool) override {
    Run([&] {
      CheckWritable();
      const int64_t full = LengthNow();
      // Zeroed and as long as the whole register. Store gets all of it, so bytes the text does not
      // supply are written as zero.
      std::vector<uint8_t> bytes(static_cast<size_t>(full), 0);
      size_t length = 0;
      if (!ParseHexBytes(ValueStr, bytes.data(), bytes.size(), length))
        GENAPI_THROW(this, GENICAM_ERR_INVALID_ARGUMENT,
                     "'" + ValueStr.str() + "' is not hex text of at most " + std::to_string(full) + " bytes");
      Store(bytes.data(), full);
    });
  }
  bool IsValueCacheValid() const override {
    return Run([&] { return ValueCacheValid(); });
  }
};

}  // namespace

Node* CreateRegister(NodeMapImpl& map, const char* name) { return new (map) Register(map, name); }

}  // namespace Kestravon::GenApi::Detail
