#include <KestravonNET/Runtime/Exceptions.h>

#include "NodeFixture.h"

namespace NodeLayerTest {
namespace {

class Updated : public BoundMap {
 protected:
  void SetUp() override {
    native = &nativeMap.Add<rec::RecordingInteger>("Gain");
    Bind();
    node = Get<Integer>("Gain");
  }

  rec::RecordingInteger* native = nullptr;
  std::shared_ptr<Integer> node;
};

TEST_F(Updated, OneNativeCallbackWhileThereAreSubscribers) {
  int calls = 0;
  const NodeEventHandler first = [&](std::shared_ptr<INode>) { ++calls; };
  const NodeEventHandler second = [&](std::shared_ptr<INode>) { calls += 10; };
  const NodeEventHandler stranger = [](std::shared_ptr<INode>) {};

  node->Updated() += first;
  EXPECT_EQ(1, native->registered);
  EXPECT_EQ(1u, native->CallbackCount());
  node->Updated() += second;
  EXPECT_EQ(1, native->registered);
  node->Updated() -= stranger;
  EXPECT_EQ(0, native->deregistered);
  node->Updated() -= first;
  EXPECT_EQ(0, native->deregistered);
  native->Fire(native::cbPostInsideLock);
  EXPECT_EQ(10, calls);
  node->Updated() -= second;
  EXPECT_EQ(1, native->deregistered);
  EXPECT_EQ(0u, native->CallbackCount());
  native->Fire(native::cbPostInsideLock);
  EXPECT_EQ(10, calls);
}

TEST_F(Updated, SubscribersReceiveTheirOwnWrapperForKindOneOnly) {
  std::vector<std::shared_ptr<INode>> seen;
  const NodeEventHandler handler = [&](std::shared_ptr<INode> n) { seen.push_back(n); };
  node->Updated() += handler;
  node->Updated() += handler;  // added twice, called twice
  native->Fire(native::cbPostOutsideLock);
  EXPECT_TRUE(seen.empty());
  native->Fire(native::cbPostInsideLock);
  ASSERT_EQ(2u, seen.size());
  EXPECT_EQ(std::static_pointer_cast<INode>(node), seen[0]);
  EXPECT_EQ(seen[0], seen[1]);

  // A second wrapper of the same node registers and notifies on its own.
  const auto other = std::make_shared<Integer>(map, native);
  std::vector<std::shared_ptr<INode>> otherSeen;
  other->Updated() += [&](std::shared_ptr<INode> n) { otherSeen.push_back(n); };
  EXPECT_EQ(2, native->registered);
  native->Fire(native::cbPostInsideLock);
  EXPECT_EQ(4u, seen.size());
  ASSERT_EQ(1u, otherSeen.size());
  EXPECT_EQ(std::static_pointer_cast<INode>(other), otherSeen[0]);
}

TEST_F(Updated, SubscriberErrorsReachTheNativeSideAtTheRaiseSite) {
  struct Case {
    const char* what;
    std::function<void()> raise;
    Kestravon::Error code;
    std::string message;
  };
  const Case cases[] = {
      {"object-layer exception",
       [] {
         throw KestravonException(
             Kestravon::Exception(1, "x", "f", "d", "t", "denied", Kestravon::KESTRAVON_ERR_ACCESS_DENIED));
       },
       Kestravon::KESTRAVON_ERR_ACCESS_DENIED, "Kestravon: denied [-1005]"},
      {"runtime error", [] { throw Runtime::InvalidOperationException("no"); }, Kestravon::KESTRAVON_ERR_ERROR,
       "Unknown error in managed code"},
      {"anything else", [] { throw 3; }, Kestravon::KESTRAVON_ERR_ERROR, "Unknown error in managed code"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bool laterCalled = false;
    const NodeEventHandler failing = [&](std::shared_ptr<INode>) { c.raise(); };
    const NodeEventHandler later = [&](std::shared_ptr<INode>) { laterCalled = true; };
    node->Updated() += failing;
    node->Updated() += later;
    const Kestravon::Exception e = NativeErrorOf([&] { native->Fire(native::cbPostInsideLock); });
    EXPECT_EQ(c.code, e.GetError());
    EXPECT_EQ(c.message, e.GetErrorMessage());
    EXPECT_STREQ("DarOzaZuv\\NodeUpdatedHelper", e.GetFileName());
    EXPECT_EQ(44, e.GetLineNumber());
    EXPECT_STREQ("", e.GetFunctionName());
    EXPECT_FALSE(laterCalled);
    node->Updated() -= failing;
    node->Updated() -= later;
  }
}

TEST_F(Updated, DisposalDeregistersAndLaterSubscriptionsStayQuiet) {
  int calls = 0;
  const NodeEventHandler handler = [&](std::shared_ptr<INode>) { ++calls; };
  node->Updated() += handler;
  node->Dispose();
  EXPECT_EQ(1, native->deregistered);
  EXPECT_EQ(0u, native->CallbackCount());
  native->Fire(native::cbPostInsideLock);
  EXPECT_EQ(0, calls);
  // Handlers added now only join the list; once it is empty a new
  // subscription fails as the disposed node does.
  node->Updated() += handler;
  EXPECT_EQ(1, native->registered);
  node->Updated() -= handler;
  node->Updated() -= handler;
  EXPECT_EQ("Node has been disposed",
            MessageOf<Runtime::InvalidOperationException>([&] { node->Updated() += handler; }));
  EXPECT_EQ(1, native->registered);
}

TEST_F(Updated, AWrapperOutsideTheTableIsDeregisteredWhenItsMapLeavesTheNativeMap) {
  int calls = 0;
  auto outside = std::make_shared<Integer>(map, native);
  outside->Updated() += [&](std::shared_ptr<INode>) { ++calls; };
  ASSERT_EQ(1u, native->CallbackCount());
  map->Dispose();
  EXPECT_EQ(0u, native->CallbackCount());
  native->Fire(native::cbPostInsideLock);
  EXPECT_EQ(0, calls);
  // Its own end touches nothing native any more.
  outside.reset();
  EXPECT_EQ(1, native->deregistered);
}

TEST_F(Updated, AWrapperWhoseLastReferenceDropsDeregisters) {
  auto outside = std::make_shared<Integer>(map, native);
  outside->Updated() += [](std::shared_ptr<INode>) {};
  outside.reset();
  EXPECT_EQ(0u, native->CallbackCount());
  native->Fire(native::cbPostInsideLock);
}

TEST_F(Updated, SubscribingNeedsASharedOwner) {
  Integer unowned(map, native);
  EXPECT_THROW(
      unowned.Updated() += [](std::shared_ptr<INode>) {}, Runtime::InvalidOperationException);
  EXPECT_EQ(0, native->registered);
}

}  // namespace
}  // namespace NodeLayerTest
