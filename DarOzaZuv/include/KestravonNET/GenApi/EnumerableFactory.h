#pragma once
// The enumeration plumbing of the node map: both the untyped and the typed
// enumeration forward to one protected operation.

#include <KestravonNET/GenApi/INode.h>
#include <KestravonNET/Runtime/Collections.h>
#include <KestravonNET/Runtime/Export.h>

#include <memory>
#include <string>
#include <utility>

namespace KestravonNET::GenApi::Helper {

using NodeEntry = std::pair<std::string, std::shared_ptr<INode>>;

class KESTRAVONNET_API EnumerableFactory {
 public:
  virtual ~EnumerableFactory() = default;
  // The untyped enumeration (the same pairs).
  std::unique_ptr<Runtime::IEnumerator<NodeEntry>> GetUntypedEnumerator() const { return DoGetEnumerator(); }

 protected:
  virtual std::unique_ptr<Runtime::IEnumerator<NodeEntry>> DoGetEnumerator() const = 0;
};

class KESTRAVONNET_API NodeEnumerableFactory : public EnumerableFactory,
                                               public virtual Runtime::IEnumerable<NodeEntry> {
 public:
  std::unique_ptr<Runtime::IEnumerator<NodeEntry>> GetEnumerator() const override { return DoGetEnumerator(); }
};

}  // namespace KestravonNET::GenApi::Helper
