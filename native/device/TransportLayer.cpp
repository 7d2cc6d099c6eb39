/*
 * Publishes the transport-layer features of the device, stream and interface modules as GenApi
 * node maps without any real registers behind them. A table generated from two .def files drives
 * everything: a feature's position within its module gives its register address in the generated
 * XML, and the port turns that address back into the feature. Reads and writes then end in the
 * virtual getters and setters of a TLValues object, whose defaults use a mutex-guarded store. Seed
 * can fill that store from name and text pairs.
 */
#include "device/TransportLayer.h"

#include <Kestravon/Exception.h>
#include <Kestravon/GenApi/IPort.h>

#include "genapi/TextParse.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace Kestravon::Detail {

namespace {

// Expands each entry list into a vector named after it; the feature rows below point to these
// vectors by the same name, so a list must exist before a row can use it.
#define KESTRAVON_TL_ENTRIES(list, ...) const std::vector<const char*> k##list##Entries{__VA_ARGS__};
#include "device/TransportLayerEntries.def"
#undef KESTRAVON_TL_ENTRIES
// A row whose last field is None points here, so the entries pointer is usable for features
// without a list.
const std::vector<const char*> kNoneEntries;

#define KESTRAVON_TL_ACCESS_RO false
#define KESTRAVON_TL_ACCESS_RW true
// The table keeps a single writable flag, so write-only counts as writable.
#define KESTRAVON_TL_ACCESS_WO true
// InfoOf indexes this array by enumerator value, so the rows must follow the order of TLFeature.
const TLFeatureInfo kFeatures[] = {
#define KESTRAVON_TL_FEATURE(module, name, kind, access, extra) \
  {TLModule::module, #name, TLKind::kind, KESTRAVON_TL_ACCESS_##access, &k##extra##Entries},
#include "device/TransportLayerFeatures.def"
#undef KESTRAVON_TL_FEATURE
};
#undef KESTRAVON_TL_ACCESS_RO
#undef KESTRAVON_TL_ACCESS_RW
#undef KESTRAVON_TL_ACCESS_WO
// Catches a missing or extra row, but not two rows in the wrong order.
static_assert(std::size(kFeatures) == static_cast<size_t>(TLFeature::Count));

// Each feature owns one slot of this size. A string fills its slot exactly and an Integer uses 24
// bytes of it, so a longer kStringLength needs a larger spacing too, or neighbouring registers
// would overlap.
constexpr uint64_t kSpacing = 0x100;  // bytes between two features
constexpr uint64_t kStringLength = 0x100;
constexpr const char* kPortName = "TLPort";

const char* ModuleName(TLModule module) {
  switch (module) {
    case TLModule::Device:
      return "Device";
    case TLModule::Stream:
      return "Stream";
    case TLModule::Interface:
      return "Interface";
  }
  return "Unknown";
}

// The features of one module in table order, with their addresses.
std::vector<TLFeature> FeaturesOf(TLModule module) {
  // The position in this list is the feature's register slot, for BuildXml and for Port alike. A
  // row inserted in the table moves the addresses of the later features of its module.
  std::vector<TLFeature> features;
  for (uint32_t i = 0; i < static_cast<uint32_t>(TLFeature::Count); ++i)
    if (kFeatures[i].module == module) features.push_back(static_cast<TLFeature>(i));
  return features;
}

// Derived from the feature's name, not from a table column. Null means a plain number, for which
// FeatureXml writes no Representation element.
const char* RepresentationOf(std::string_view name) {
  if (name.find("MACAddress") != std::string_view::npos) return "MACAddress";
  if (name.find("IPAddress") != std::string_view::npos || name.find("SubnetMask") != std::string_view::npos ||
      name.find("Gateway") != std::string_view::npos)
    return "IPV4Address";
  return nullptr;
}

// Follows the same naming rule as the XML, so ParseValue reads address text in the form the node
// map uses.
GenApi::ERepresentation RepresentationCode(std::string_view name) {
  const char* representation = RepresentationOf(name);
  if (!representation) return GenApi::PureNumber;
  return std::string_view(representation) == "MACAddress" ? GenApi::MACAddress : GenApi::IPV4Address;
}

std::string Hex(uint64_t value) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
  return text;
}

// Length, sign and byte order match the int64_t that Port copies in and out. NoCache makes each
// read reach the port, so values that change on their own, such as counters, are not served stale.
std::string IntReg(const std::string& name, uint64_t address, bool writable) {
  return "  <IntReg Name=\"" + name + "\">\n    <Visibility>Invisible</Visibility>\n    <Address>" + Hex(address) +
         "</Address>\n    <Length>8</Length>\n    <AccessMode>" + (writable ? "RW" : "RO") +
         "</AccessMode>\n    <pPort>" + kPortName +
         "</pPort>\n    <Cachable>NoCache</Cachable>\n    <Sign>Signed</Sign>\n"
         "    <Endianess>LittleEndian</Endianess>\n  </IntReg>\n";
}

std::string FeatureXml(const TLFeatureInfo& info, uint64_t address) {
  const std::string name = info.name;
  const std::string head = " Name=\"" + name + "\" NameSpace=\"Standard\">\n";
  std::string xml;
  switch (info.kind) {
    case TLKind::String:
      xml = "  <StringReg" + head + "    <Address>" + Hex(address) + "</Address>\n    <Length>" +
            std::to_string(kStringLength) + "</Length>\n    <AccessMode>" + (info.writable ? "RW" : "RO") +
            "</AccessMode>\n    <pPort>" + kPortName + "</pPort>\n    <Cachable>NoCache</Cachable>\n  </StringReg>\n";
      break;
    case TLKind::Integer: {
      xml = "  <Integer" + head + "    <pValue>" + name + "_Value</pValue>\n    <pMin>" + name +
            "_Min</pMin>\n    <pMax>" + name + "_Max</pMax>\n";
      if (const char* representation = RepresentationOf(name))
        xml += std::string("    <Representation>") + representation + "</Representation>\n";
      xml += "  </Integer>\n";
      // Value, minimum and maximum are three adjacent registers: a feature at 0x200 has them at
      // 0x200, 0x208 and 0x210. Port::Read tells them apart by that offset, so the layout must
      // change in both places.
      xml += IntReg(name + "_Value", address, info.writable);
      xml += IntReg(name + "_Min", address + 8, false);
      xml += IntReg(name + "_Max", address + 16, false);
      break;
    }
    case TLKind::Enumeration:
      xml = "  <Enumeration" + head;
      // An entry's value is its index in the list, which is also what EntryIndex returns and what
      // the store holds; reordering a list changes the meaning of stored numbers.
      for (size_t i = 0; i < info.entries->size(); ++i)
        xml += std::string("    <EnumEntry Name=\"") + (*info.entries)[i] + "\">\n      <Value>" + std::to_string(i) +
               "</Value>\n    </EnumEntry>\n";
      xml += "    <pValue>" + name + "_Value</pValue>\n  </Enumeration>\n";
      xml += IntReg(name + "_Value", address, info.writable);
      break;
    case TLKind::Boolean:
      xml = "  <Boolean" + head + "    <pValue>" + name +
            "_Value</pValue>\n    <OnValue>1</OnValue>\n    <OffValue>0</OffValue>\n  </Boolean>\n";
      xml += IntReg(name + "_Value", address, info.writable);
      break;
    case TLKind::Command:
      xml = "  <Command" + head + "    <pValue>" + name +
            "_Value</pValue>\n    <CommandValue>1</CommandValue>\n  </Command>\n";
      // Executing the node writes CommandValue 1 to this register, which Port::Write turns into a
      // call of Execute.
      xml += IntReg(name + "_Value", address, true);
      break;
  }
  return xml;
}

std::string BuildXml(TLModule module) {
  // The module also supplies the end of VersionGuid further down, so the three descriptions differ
  // in it.
  const std::string model = std::string("TL") + ModuleName(module);
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
      "<RegisterDescription ModelName=\"" +
      model +
      "\" VendorName=\"Kestravon\" ToolTip=\"Transport-layer features\" StandardNameSpace=\"None\" "
      "SchemaMajorVersion=\"1\" SchemaMinorVersion=\"1\" SchemaSubMinorVersion=\"0\" MajorVersion=\"1\" "
      "MinorVersion=\"0\" SubMinorVersion=\"0\" ProductGuid=\"6b2f7a10-0c1d-4e5f-8a9b-1c2d3e4f5a6b\" "
      "VersionGuid=\"6b2f7a10-0c1d-4e5f-8a9b-00000000000" +
      std::to_string(static_cast<int>(module)) +
      "\" xmlns=\"http://www.genicam.org/GenApi/Version_1_1\">\n"
      "  <Category Name=\"Root\" NameSpace=\"Standard\">\n";
  const std::vector<TLFeature> features = FeaturesOf(module);
  for (TLFeature feature : features) xml += std::string("    <pFeature>") + InfoOf(feature).name + "</pFeature>\n";
  xml += "  </Category>\n";
  // Port::Locate reverses this product, so the third feature at 2 * 0x100 = 0x200 is found again
  // as index 2.
  for (size_t i = 0; i < features.size(); ++i) xml += FeatureXml(InfoOf(features[i]), i * kSpacing);
  xml += std::string("  <Port Name=\"") + kPortName + "\"/>\n</RegisterDescription>\n";
  return xml;
}

}  // namespace

const TLFeatureInfo& InfoOf(TLFeature feature) {
  // Count and anything above it throw instead of reading past the table.
  if (feature >= TLFeature::Count) KESTRAVON_THROW(KESTRAVON_ERR_INVALID_PARAMETER, "No such transport-layer feature");
  return kFeatures[static_cast<size_t>(feature)];
}

// Matches the exact spelling, case included. Both an unknown name and a feature that is no
// enumeration give -1.
int64_t EntryIndex(TLFeature feature, const std::string& name) {
  const TLFeatureInfo& info = InfoOf(feature);
  if (info.kind != TLKind::Enumeration) return -1;
  for (size_t i = 0; i < info.entries->size(); ++i)
    if (name == (*info.entries)[i]) return static_cast<int64_t>(i);
  return -1;
}

const std::string& TransportLayerXml(TLModule module) {
  // The first call builds all three texts, whichever module it asks for. Initialization of local
  // statics is thread-safe, and the returned references stay valid until static destruction.
  static const std::string device = BuildXml(TLModule::Device);
  static const std::string stream = BuildXml(TLModule::Stream);
  static const std::string iface = BuildXml(TLModule::Interface);
  switch (module) {
    case TLModule::Device:
      return device;
    case TLModule::Stream:
      return stream;
    case TLModule::Interface:
      break;
  }
  return iface;
}

// ---- values ----

int64_t TLValues::GetNumber(TLFeature feature) { return StoredNumber(feature); }

// The defaults go straight to the store. StoredNumber, StoredString and Store touch the arrays
// directly, so an overriding getter or setter can use them without calling itself.
std::string TLValues::GetString(TLFeature feature) { return StoredString(feature); }

void TLValues::SetNumber(TLFeature feature, int64_t value) { Store(feature, value); }

void TLValues::SetString(TLFeature feature, const std::string& value) { Store(feature, value); }

// Reached when a nonzero value is written to a command; a class that supports the command has to
// override this.
void TLValues::Execute(TLFeature feature) {
  KESTRAVON_THROW(KESTRAVON_ERR_NOT_AVAILABLE,
                  (std::string(InfoOf(feature).name) + " is not available on this transport layer").c_str());
}

std::pair<int64_t, int64_t> TLValues::GetBounds(TLFeature feature) {
  // Goes by parts of the name, so SubnetMask also falls under the 32-bit limit, which fits an IPv4
  // mask.
  const std::string_view name = InfoOf(feature).name;
  // Action keys and masks are 32-bit fields; everything else is a count or a size.
  if (name.find("Key") != std::string_view::npos || name.find("Mask") != std::string_view::npos)
    return {0, 0xFFFFFFFFll};
  return {0, std::numeric_limits<int64_t>::max()};
}

std::optional<int64_t> TLValues::ParseValue(TLFeature feature, const std::string& text) {
  const TLFeatureInfo& info = InfoOf(feature);
  switch (info.kind) {
    case TLKind::Integer:
      return GenApi::Detail::ParseIntegerText(text, RepresentationCode(info.name));
    case TLKind::Enumeration: {
      // A name wins over a number. With three entries, "2" is no name and parses to index 2, while
      // "3" is out of range and unreadable text becomes -1; both of these give no value.
      int64_t index = EntryIndex(feature, text);
      if (index < 0) index = GenApi::Detail::ParseInteger(text).value_or(-1);
      if (index >= 0 && index < static_cast<int64_t>(info.entries->size())) return index;
      return std::nullopt;
    }
    case TLKind::Boolean:
      // Only these spellings count; "TRUE", for example, gives no value.
      if (text == "1" || text == "true" || text == "True") return 1;
      if (text == "0" || text == "false" || text == "False") return 0;
      return std::nullopt;
    case TLKind::String:
    case TLKind::Command:
      break;
  }
  return std::nullopt;
}

// Writes to the store directly, not through the virtual setters, so read-only features can be
// filled and no override runs. Unknown names and text that does not parse are skipped, and for a
// repeated name the last usable value stays.
void TLValues::Seed(TLModule module, const std::vector<std::pair<std::string, std::string>>& properties) {
  for (const auto& [name, text] : properties) {
    for (TLFeature feature : FeaturesOf(module)) {
      if (name != InfoOf(feature).name) continue;
      if (InfoOf(feature).kind == TLKind::String)
        Store(feature, text);
      else if (auto value = ParseValue(feature, text))
        Store(feature, *value);
    }
  }
}

// Does not check the feature, which must be below Count.
int64_t TLValues::StoredNumber(TLFeature feature) const {
  std::lock_guard<std::mutex> lock(storeMutex_);
  return numbers_[static_cast<size_t>(feature)];
}

std::string TLValues::StoredString(TLFeature feature) const {
  // The string is copied under the lock, so the caller never holds a reference to text another
  // thread may replace.
  std::lock_guard<std::mutex> lock(storeMutex_);
  return strings_[static_cast<size_t>(feature)];
}

void TLValues::Store(TLFeature feature, int64_t value) {
  std::lock_guard<std::mutex> lock(storeMutex_);
  numbers_[static_cast<size_t>(feature)] = value;
}

void TLValues::Store(TLFeature feature, std::string value) {
  std::lock_guard<std::mutex> lock(storeMutex_);
  strings_[static_cast<size_t>(feature)] = std::move(value);
}

// ---- port ----

class TransportLayerNodeMap::Port : public GenApi::IPort {
 public:
  Port(TLModule module, TLValues& values) : features_(FeaturesOf(module)), values_(values) {}

  // The port as a whole is open; Write enforces the access of the single features.
  GenApi::EAccessMode GetAccessMode() const override { return GenApi::RW; }

  void Read(void* buffer, int64_t address, int64_t length) override {
    // Locate throws unless the whole range lies within one register, which keeps the final copy
    // inside bytes.
    const auto [feature, offset] = Locate(address, length);
    const TLFeatureInfo& info = InfoOf(feature);
    uint8_t bytes[kStringLength] = {};
    uint64_t base = 0;
    if (info.kind == TLKind::String) {
      const std::string text = values_.GetString(feature);
      // Copies at most 255 bytes into the zeroed array, so the text always ends in a zero and
      // longer text is cut.
      std::memcpy(bytes, text.data(), std::min<size_t>(text.size(), kStringLength - 1));
    } else {
      // Reads may cover part of a number: 4 bytes at offset 20 give base 16, the maximum, and the
      // copy below starts at bytes + 4. Only an Integer can get past base 0, because Locate limits
      // the other numbers to 8 bytes.
      base = offset / 8 * 8;  // value, minimum or maximum
      int64_t value = 0;
      if (base == 8 || base == 16) {
        const auto bounds = values_.GetBounds(feature);
        value = base == 16 ? bounds.second : bounds.first;
      } else if (info.kind != TLKind::Command) {
        value = values_.GetNumber(feature);
      }
      std::memcpy(bytes, &value, 8);  // little-endian host
    }
    std::memcpy(buffer, bytes + (offset - base), static_cast<size_t>(length));
  }

  void Write(const void* buffer, int64_t address, int64_t length) override {
    const auto [feature, offset] = Locate(address, length);
    const TLFeatureInfo& info = InfoOf(feature);
    // An offset other than 0 is the minimum or maximum of an Integer, or the middle of a register;
    // neither can be written.
    if (!info.writable || offset != 0)
      KESTRAVON_THROW(GENICAM_ERR_ACCESS, (std::string(info.name) + " is not writable").c_str());
    if (info.kind == TLKind::String) {
      const char* text = static_cast<const char*>(buffer);
      // The text may fill the buffer without a closing zero, so the search for its end stops at
      // length.
      values_.SetString(feature, std::string(text, strnlen(text, static_cast<size_t>(length))));
      return;
    }
    if (length != 8) KESTRAVON_THROW(GENICAM_ERR_INVALID_ARGUMENT, "Transport-layer numbers are 8 bytes");
    int64_t value = 0;
    std::memcpy(&value, buffer, 8);
    if (info.kind == TLKind::Command) {
      // Writing 0 to a command is accepted and does nothing.
      if (value != 0) values_.Execute(feature);
      return;
    }
    values_.SetNumber(feature, value);
  }

 private:
  std::pair<TLFeature, uint64_t> Locate(int64_t address, int64_t length) const {
    // A negative address becomes a huge unsigned number here; the check below rejects it before
    // index is used.
    const uint64_t index = static_cast<uint64_t>(address) / kSpacing;
    const uint64_t offset = static_cast<uint64_t>(address) % kSpacing;
    if (address < 0 || length <= 0 || index >= features_.size())
      KESTRAVON_THROW(KESTRAVON_ERR_INVALID_ADDRESS, ("No transport-layer register at " + Hex(address)).c_str());
    const TLFeature feature = features_[index];
    // A string is one register; a number is one, or three for an Integer.
    const bool isString = InfoOf(feature).kind == TLKind::String;
    const uint64_t size = isString ? kStringLength : InfoOf(feature).kind == TLKind::Integer ? 24 : 8;
    const uint64_t end = offset + static_cast<uint64_t>(length);
    // A number must be accessed within one 8-byte register: 8 bytes at offset 4 of an Integer end
    // at 12, inside its 24 bytes, but 4 / 8 is 0 and 11 / 8 is 1, so they are refused.
    if (end > size || (!isString && (offset / 8 != (end - 1) / 8)))
      KESTRAVON_THROW(
          KESTRAVON_ERR_INVALID_ADDRESS,
          ("No transport-layer register at " + Hex(address) + ", length " + std::to_string(length)).c_str());
    return {feature, offset};
  }

  std::vector<TLFeature> features_;
  // Held by reference, so the values object must outlive the node map.
  TLValues& values_;
};

TransportLayerNodeMap::TransportLayerNodeMap(TLModule module, TLValues& values)
    : port_(std::make_unique<Port>(module, values)),
      map_(std::make_unique<GenApi::NodeMap>(std::string("TL") + ModuleName(module))) {
  // The XML comes first because it declares the port node that Connect attaches to by name.
  map_->LoadXMLFromString(TransportLayerXml(module));
  map_->Connect(port_.get(), kPortName);
}

// Defined here because destroying the unique_ptr needs the complete Port class, which only this
// file has.
TransportLayerNodeMap::~TransportLayerNodeMap() = default;

}  // namespace Kestravon::Detail
