/*
 * Tests the Updated event of node wrappers, which joins a list of handlers to a single callback on
 * the native node. The first subscription registers that callback, firing the native node runs the
 * handlers in turn, and removing the last handler deregisters it. Registered and deregistered
 * counts on the native node show when this happens. Later tests look at lifetimes: disposal, maps
 * that move or go away, and wrappers the map's own table does not hold, where a callback left
 * behind would reach a dead object.
 */
#include <KestravonNET/Runtime/Exceptions.h>

#include "NodeFixture.h"
#include "XmlFixture.h"

namespace KestravonTest {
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
  // The handlers are kept in variables because removal has to name the handler that was added. The
  // first adds 1 and the second 10, so the total tells which of them ran.
  const NodeEventHandler first = [&](std::shared_ptr<INode>) { ++calls; };
  const NodeEventHandler second = [&](std::shared_ptr<INode>) { calls += 10; };
  const NodeEventHandler stranger = [](std::shared_ptr<INode>) {};

  node->Updated() += first;
  EXPECT_EQ(1, native->registered);
  EXPECT_EQ(1u, native->CallbackCount());
  node->Updated() += second;
  EXPECT_EQ(1, native->registered);
  // Removing a handler that was never added changes nothing, and the native callback stays.
  node->Updated() -= stranger;
  EXPECT_EQ(0, native->deregistered);
  node->Updated() -= first;
  EXPECT_EQ(0, native->deregistered);
  // Only the second handler is left, so the total goes from 0 to 10.
  native->Fire(native::cbPostInsideLock);
  EXPECT_EQ(10, calls);
  // The list becomes empty here, and the native callback goes with it.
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
  // The callback kind outside the lock is ignored, so one change does not notify the subscribers
  // twice.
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
  // The first wrapper's two entries run again, 2 + 2 = 4, while the other wrapper's handler runs
  // once.
  EXPECT_EQ(4u, seen.size());
  ASSERT_EQ(1u, otherSeen.size());
  EXPECT_EQ(std::static_pointer_cast<INode>(other), otherSeen[0]);
}

// A handler that throws ends the round: handlers after it are not called, and the native caller
// gets a native exception. An object-layer error keeps its code, and its text is extended to
// "Kestravon: denied [-1005]"; anything else, even a thrown int, becomes the general error.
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
    const Kestravon::Exception e = RaisedBy<Kestravon::Exception>([&] { native->Fire(native::cbPostInsideLock); });
    EXPECT_EQ(c.code, e.GetError());
    EXPECT_EQ(c.message, e.GetErrorMessage());
    EXPECT_STREQ("DarOzaZuv\\NodeUpdatedHelper", e.GetFileName());
    EXPECT_EQ(44, e.GetLineNumber());
    EXPECT_STREQ("", e.GetFunctionName());
    EXPECT_FALSE(laterCalled);
    // Both handlers refer to locals of this iteration, so they must be removed before it ends; the
    // next case would otherwise call them first.
    node->Updated() -= failing;
    node->Updated() -= later;
  }
}

TEST_F(Updated, DisposalDeregistersAndLaterSubscriptionsStayQuiet) {
  int calls = 0;
  const NodeEventHandler handler = [&](std::shared_ptr<INode>) { ++calls; };
  node->Updated() += handler;
  // Disposal removes the native callback but leaves the handler in the list, which the next steps
  // depend on.
  node->Dispose();
  EXPECT_EQ(1, native->deregistered);
  EXPECT_EQ(0u, native->CallbackCount());
  native->Fire(native::cbPostInsideLock);
  EXPECT_EQ(0, calls);
  // Handlers added now only join the list; once it is empty a new
  // subscription fails as the disposed node does.
  node->Updated() += handler;
  EXPECT_EQ(1, native->registered);
  // Two removals are needed: one entry dates from before disposal, the other was added after it.
  // Only the empty list makes the next subscription try to register, and that attempt fails.
  node->Updated() -= handler;
  node->Updated() -= handler;
  EXPECT_EQ("Node has been disposed",
            MessageOf<Runtime::InvalidOperationException>([&] { node->Updated() += handler; }));
  EXPECT_EQ(1, native->registered);
}

TEST_F(Updated, AWrapperOutsideTheTableIsDeregisteredWhenItsMapLeavesTheNativeMap) {
  int calls = 0;
  // Made directly instead of fetched from the map, so the map's table does not hold it.
  auto outside = std::make_shared<Integer>(map, native);
  outside->Updated() += [&](std::shared_ptr<INode>) { ++calls; };
  ASSERT_EQ(1u, native->CallbackCount());
  // Disposing the map must also reach listening wrappers outside its table, or the native node
  // would keep a callback for a map that has left.
  map->Dispose();
  EXPECT_EQ(0u, native->CallbackCount());
  native->Fire(native::cbPostInsideLock);
  EXPECT_EQ(0, calls);
  // Its own end touches nothing native any more.
  outside.reset();
  // Still 1: the callback was removed when the map was disposed, and the wrapper's end must not do
  // it again.
  EXPECT_EQ(1, native->deregistered);
}

// Moving a bound map to another native map disposes its table, but a wrapper
// outside the table keeps its native node and goes on listening.
TEST_F(Updated, AWrapperOutsideTheTableKeepsListeningWhenItsBoundMapMoves) {
  int calls = 0;
  const NodeEventHandler handler = [&](std::shared_ptr<INode>) { ++calls; };
  const NodeEventHandler another = [&](std::shared_ptr<INode>) { calls += 10; };
  auto outside = std::make_shared<Integer>(map, native);
  outside->Updated() += handler;
  node->Updated() += handler;
  // One callback per wrapper, although both listen to the same native node.
  ASSERT_EQ(2u, native->CallbackCount());

  rec::RecordingNodeMap second;
  second.Add<rec::RecordingInteger>("Gain");
  map->Handle(static_cast<native::INodeMap*>(&second));
  EXPECT_TRUE(node->Disposed());
  EXPECT_EQ(1, native->deregistered);  // the table's wrapper only
  EXPECT_EQ(1u, native->CallbackCount());
  EXPECT_EQ(static_cast<NativeHandle>(native), outside->Handle());
  native->Fire(native::cbPostInsideLock);
  EXPECT_EQ(1, calls);
  // The callback is still registered, so this handler only joins the list, even though the map has
  // moved on.
  outside->Updated() += another;
  native->Fire(native::cbPostInsideLock);
  // The second firing runs both handlers: 1 + 1 + 10 = 12.
  EXPECT_EQ(12, calls);
  outside->Updated() -= handler;
  outside->Updated() -= another;
  // One removal came from the table's wrapper during the move, the other from emptying this list.
  EXPECT_EQ(2, native->deregistered);
  EXPECT_EQ(0u, native->CallbackCount());
}

// A native map that goes away frees the callbacks registered on it; a wrapper
// still listening there touches nothing of it afterwards (the sanitizer
// would see it).
TEST_F(Updated, AListeningWrapperOutlivesTheNativeMapOfItsNode) {
  const NodeEventHandler handler = [](std::shared_ptr<INode>) {};
  {
    SCOPED_TRACE("a bound map, left, whose native map is then destroyed");
    auto first = std::make_unique<rec::RecordingNodeMap>();
    auto& gain = first->Add<rec::RecordingInteger>("Gain");
    map->Handle(static_cast<native::INodeMap*>(first.get()));
    const auto listener = std::make_shared<Integer>(map, &gain);
    listener->Updated() += handler;
    // Binds the map back to the fixture's native map, so that the first one is no longer in use
    // when it is destroyed.
    Bind();
    first.reset();
    // Emptying the list would normally deregister on the native node, but that node no longer
    // exists; the same holds for the Dispose calls below.
    listener->Updated() -= handler;
    map->Dispose();
    listener->Dispose();
  }
  {
    SCOPED_TRACE("an owned map, replaced by a new load");
    const auto loaded = std::make_shared<KestravonNET::GenApi::NodeMap>();
    loaded->LoadXMLFromString(kCameraXml);
    // The conversion makes a separate wrapper, so it is not the one in the map's table that the
    // next load replaces.
    const auto listener = std::make_shared<IntReg>(loaded->GetNode<INode>("Width"));
    listener->Updated() += handler;
    // The second load replaces the native map whose node the listener is registered on.
    loaded->LoadXMLFromString(kCameraXml);
    listener->Updated() -= handler;
    loaded->Dispose();
  }
}

TEST_F(Updated, AWrapperWhoseLastReferenceDropsDeregisters) {
  auto outside = std::make_shared<Integer>(map, native);
  outside->Updated() += [](std::shared_ptr<INode>) {};
  // Drops the only reference without a Dispose, so the destructor has to remove the callback; the
  // firing below would otherwise call into a destroyed wrapper.
  outside.reset();
  EXPECT_EQ(0u, native->CallbackCount());
  native->Fire(native::cbPostInsideLock);
}

// A callback has to hand out the wrapper as a shared_ptr, which an object on the stack cannot
// provide. The subscription is therefore refused before anything is registered natively.
TEST_F(Updated, SubscribingNeedsASharedOwner) {
  Integer unowned(map, native);
  EXPECT_THROW(
      unowned.Updated() += [](std::shared_ptr<INode>) {}, Runtime::InvalidOperationException);
  EXPECT_EQ(0, native->registered);
}

}  // namespace
}  // namespace KestravonTest
