#pragma once
// A node map wrapper bound to a recording native map, and helpers to see what
// a failing operation raised.

#include <Kestravon/Exception.h>
#include <Kestravon/Testing/RecordingNodeMap.h>
#include <KestravonNET/GenApi/GenApi.h>
#include <KestravonNET/KestravonException.h>

#include "ErrorCode.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace KestravonTest {

namespace native = Kestravon::GenApi;
namespace rec = Kestravon::Testing;
using namespace KestravonNET;
using namespace KestravonNET::GenApi;

// Runs f and returns the message of the exception of type E it raised.
template <class E>
std::string MessageOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const E& e) {
    if constexpr (std::is_base_of_v<Runtime::Exception, E>) {
      return e.Message();
    } else {
      return e.what();
    }
  } catch (const std::exception& e) {
    ADD_FAILURE() << "raised another exception: " << e.what();
    return {};
  } catch (...) {
    ADD_FAILURE() << "raised something that is no exception";
    return {};
  }
  ADD_FAILURE() << "raised nothing";
  return {};
}

class BoundMap : public ::testing::Test {
 protected:
  // Adds nodes to the native map, then binds the wrapper to it.
  void Bind() { map->Handle(static_cast<native::INodeMap*>(&nativeMap)); }

  template <class W>
  std::shared_ptr<W> Get(const std::string& name) {
    return map->GetNode<W>(name);
  }

  rec::RecordingNodeMap nativeMap;
  std::shared_ptr<KestravonNET::GenApi::NodeMap> map = std::make_shared<KestravonNET::GenApi::NodeMap>();
};

// A row of a table of node names and the wrapper class each must get.
struct WrapperKind {
  const char* name;
  std::function<bool(const std::shared_ptr<INode>&)> is;
};
template <class W>
std::function<bool(const std::shared_ptr<INode>&)> IsA() {
  return [](const std::shared_ptr<INode>& n) { return std::dynamic_pointer_cast<W>(n) != nullptr; };
}

}  // namespace KestravonTest
