#pragma once
// The transport-layer node maps of interfaces, devices and streams: one
// description per module, made by the library from TransportLayerFeatures.def
// for every producer, over a port that asks the module's owner for each value.
//
// Every feature lives at its own address of the port (0x100 bytes apart):
// strings are 0x100 bytes of text, the others 8-byte little-endian numbers
// (an Integer also has its minimum and maximum at +8 and +16, so the node
// map refuses values out of range). Every register is read afresh each time.

#include <Kestravon/GenApi/NodeMap.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Kestravon::Detail {

enum class TLModule { Device, Stream, Interface };

enum class TLKind { String, Integer, Enumeration, Boolean, Command };

// Every feature of every module, as Module_Name.
enum class TLFeature : uint32_t {
#define KESTRAVON_TL_FEATURE(module, name, kind, access, extra) module##_##name,
#include "device/TransportLayerFeatures.def"
#undef KESTRAVON_TL_FEATURE
  Count
};

struct TLFeatureInfo {
  TLModule module;
  const char* name;
  TLKind kind;
  bool writable;
  const std::vector<const char*>* entries;  // empty but for enumerations
};

const TLFeatureInfo& InfoOf(TLFeature feature);
// The entry index of a name in a feature's entry list, or -1.
int64_t EntryIndex(TLFeature feature, const std::string& name);

// The values behind one transport-layer node map. Integers, enumerations
// (the entry index) and booleans (0 or 1) are numbers. Each module answers
// the features of its own; the defaults keep what was written, starting from
// what the producer reported under the feature's name (see Seed).
class TLValues {
 public:
  virtual ~TLValues() = default;
  virtual int64_t GetNumber(TLFeature feature);
  virtual std::string GetString(TLFeature feature);
  // Called for writable features only; the node map has checked the bounds.
  virtual void SetNumber(TLFeature feature, int64_t value);
  virtual void SetString(TLFeature feature, const std::string& value);
  virtual void Execute(TLFeature feature);
  // Bounds of an Integer feature.
  virtual std::pair<int64_t, int64_t> GetBounds(TLFeature feature);

  // Takes the producer's values for the features they name (a number in
  // decimal, 0x-hex, dotted IPv4 or colon-separated MAC form; an entry name;
  // "true" or "false"). Names that are no feature of the module are ignored.
  void Seed(TLModule module, const std::vector<std::pair<std::string, std::string>>& properties);
  // One value in those forms; nullopt when the text is none of them.
  static std::optional<int64_t> ParseValue(TLFeature feature, const std::string& text);

 protected:
  // What was written or seeded; 0 and "" otherwise.
  int64_t StoredNumber(TLFeature feature) const;
  std::string StoredString(TLFeature feature) const;
  void Store(TLFeature feature, int64_t value);
  void Store(TLFeature feature, std::string value);

 private:
  mutable std::mutex storeMutex_;
  std::vector<int64_t> numbers_ = std::vector<int64_t>(static_cast<size_t>(TLFeature::Count), 0);
  std::vector<std::string> strings_ = std::vector<std::string>(static_cast<size_t>(TLFeature::Count));
};

// The description text of a module (built once).
const std::string& TransportLayerXml(TLModule module);

// A node map of one module over a values object, which must outlive it.
class TransportLayerNodeMap {
 public:
  TransportLayerNodeMap(TLModule module, TLValues& values);
  ~TransportLayerNodeMap();
  TransportLayerNodeMap(const TransportLayerNodeMap&) = delete;
  TransportLayerNodeMap& operator=(const TransportLayerNodeMap&) = delete;

  GenApi::NodeMap& Map() { return *map_; }

 private:
  class Port;
  std::unique_ptr<Port> port_;
  std::unique_ptr<GenApi::NodeMap> map_;
};

}  // namespace Kestravon::Detail
