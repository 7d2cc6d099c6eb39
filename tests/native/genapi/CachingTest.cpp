// Register caching by mode, invalidation of dependents, polling, and the
// callbacks fired for changed nodes.

#include "GenApiFixture.h"

#include <atomic>
#include <map>
#include <set>
#include <stdexcept>
#include <thread>

namespace Kestravon::GenApi::Testing {
namespace {

// The extra text goes in unescaped as raw XML inside the register element, after its Cachable
// element, so a test can add child elements such as pInvalidator or PollingTime. Addresses must
// lie at least 4 apart if two registers are not to share bytes.
std::string Reg(const char* name, int address, const char* caching, const char* extra = "") {
  return std::string("<IntReg Name=\"") + name + "\"><Address>" + std::to_string(address) +
         "</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort><Cachable>" + caching +
         "</Cachable>" + extra + "</IntReg>";
}

// Each row gives port read counts for one caching mode. The two counts are taken from separate
// starting points, so the reads in the second do not include those in the first.
struct CacheCase {
  const char* caching;
  int readsAfterTwoReads;      // port reads after two reads
  int readsAfterWriteAndRead;  // port reads caused by an unverified write followed by a read
  bool validAfterWrite;
};

TEST(Caching, ModesDecideWhatReadsReachThePort) {
  const CacheCase cases[] = {
      {"WriteThrough", 1, 0, true},
      {"WriteAround", 1, 1, false},
      {"NoCache", 2, 1, false},
  };
  for (const CacheCase& c : cases) {
    SCOPED_TRACE(c.caching);
    Loaded loaded(Reg("R", 0, c.caching));
    auto* reg = loaded.Get<IInteger>("R");
    // This changes the device memory behind the node map's back, so no cache is told of it. The
    // tests below use the same step to tell a cached value from a fresh one.
    loaded.port.SetU32(0, 9);
    EXPECT_EQ(reg->GetValue(), 9);
    EXPECT_EQ(reg->GetValue(), 9);
    EXPECT_EQ(loaded.port.reads, c.readsAfterTwoReads);
    // The port's counter keeps running, so later counts are differences from this snapshot.
    int before = loaded.port.reads;
    reg->SetValue(4, false);
    // The validity must be asked before the next GetValue, because that read would fill the
    // WriteAround cache again. WriteThrough keeps the written 4 as its cached value and needs no
    // read, while the other two modes fetch it from the port.
    EXPECT_EQ(reg->IsValueCacheValid(), c.validAfterWrite);
    EXPECT_EQ(reg->GetValue(), 4);
    EXPECT_EQ(loaded.port.reads - before, c.readsAfterWriteAndRead);
    // A verified write reads the register back, whatever the mode.
    before = loaded.port.reads;
    reg->SetValue(5, true);
    EXPECT_EQ(loaded.port.reads - before, 1);
    EXPECT_EQ(reg->GetNode()->GetCachingMode(), std::string(c.caching) == "WriteThrough"  ? WriteThrough
                                                : std::string(c.caching) == "WriteAround" ? WriteAround
                                                                                          : NoCache);
  }
}

TEST(Caching, IgnoreCacheReadsTheDeviceAndInvalidationDropsTheCache) {
  Loaded loaded(Reg("R", 0, "WriteThrough"));
  auto* reg = loaded.Get<IInteger>("R");
  // The first read fills the cache with 0, so the 5 put into the device next stays unseen until a
  // read bypasses the cache.
  EXPECT_EQ(reg->GetValue(), 0);
  loaded.port.SetU32(0, 5);
  EXPECT_EQ(reg->GetValue(), 0);
  // The first argument asks for verification and the second for the cache to be ignored.
  EXPECT_EQ(reg->GetValue(false, true), 5);
  loaded.port.SetU32(0, 6);
  // Dropping the cache of this one node is enough here; the map-wide call further down must have
  // the same effect on it.
  reg->GetNode()->InvalidateNode();
  EXPECT_FALSE(reg->IsValueCacheValid());
  EXPECT_EQ(reg->GetValue(), 6);
  loaded.port.SetU32(0, 7);
  loaded.map->InvalidateNodes();
  EXPECT_EQ(reg->GetValue(), 7);
}

TEST(Caching, ComputedNodesAreCachableOnlyOverCachableInputs) {
  Loaded loaded(
      Reg("C", 0, "WriteThrough") + Reg("N", 4, "NoCache") +
      R"(<IntSwissKnife Name="OverCached"><pVariable Name="X">C</pVariable><Formula>X+1</Formula></IntSwissKnife>
                   <IntSwissKnife Name="OverUncached"><pVariable Name="X">C</pVariable><pVariable Name="Y">N</pVariable><Formula>X+Y</Formula></IntSwissKnife>)");
  EXPECT_TRUE(loaded.map->GetNode("OverCached")->IsCachable());
  // One uncachable input is enough: N can change at any time, so a stored X+Y could be stale even
  // though C is cachable.
  EXPECT_FALSE(loaded.map->GetNode("OverUncached")->IsCachable());
  EXPECT_EQ(loaded.map->GetNode("OverUncached")->GetCachingMode(), NoCache);
  auto* knife = loaded.Get<IInteger>("OverUncached");
  // C stays 0, so the sum equals N. The result follows the device from 2 to 3 with no invalidation
  // in between, which a cached result would not do.
  loaded.port.SetU32(4, 2);
  EXPECT_EQ(knife->GetValue(), 2);
  loaded.port.SetU32(4, 3);
  EXPECT_EQ(knife->GetValue(), 3);
}

TEST(Caching, WritesDropTheCachesOfDependentsAndInvalidators) {
  // W is written; D depends on it through pInvalidator, K through a formula.
  Loaded loaded(Reg("W", 0, "WriteThrough") + Reg("D", 4, "WriteThrough", "<pInvalidator>W</pInvalidator>") +
                Reg("Other", 8, "WriteThrough") +
                R"(<IntSwissKnife Name="K"><pVariable Name="X">W</pVariable><Formula>X*10</Formula></IntSwissKnife>)");
  auto* w = loaded.Get<IInteger>("W");
  auto* d = loaded.Get<IInteger>("D");
  auto* other = loaded.Get<IInteger>("Other");
  // Both reads are needed to fill the caches with 0. Without them the later reads would go to the
  // port anyway and prove nothing about what the write dropped.
  EXPECT_EQ(d->GetValue(), 0);
  EXPECT_EQ(other->GetValue(), 0);
  loaded.port.SetU32(4, 44);
  loaded.port.SetU32(8, 88);
  // Writing W drops D's cache through the pInvalidator link, so D shows 44 from the device. Other
  // has no link to W and keeps its old 0, although the device holds 88.
  w->SetValue(3);
  EXPECT_EQ(d->GetValue(), 44);
  EXPECT_EQ(other->GetValue(), 0);  // unrelated: still cached
  // K is computed from the new W: 3 * 10 = 30.
  EXPECT_EQ(loaded.Get<IInteger>("K")->GetValue(), 30);
}

TEST(Caching, SelectorWritesInvalidateTheSelectedFeatures) {
  Loaded loaded(R"(<Integer Name="Sel"><Value>0</Value><pSelected>Gain</pSelected></Integer>
                   <IntReg Name="Gain"><Address>0</Address><pIndex Offset="4">Sel</pIndex><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort></IntReg>)");
  // Gain's address is 0 + Sel * 4, so Sel 0 reaches the 10 at address 0 and Sel 1 the 20 at
  // address 4.
  loaded.port.SetU32(0, 10);
  loaded.port.SetU32(4, 20);
  auto* sel = loaded.Get<IInteger>("Sel");
  auto* gain = loaded.Get<IInteger>("Gain");
  EXPECT_EQ(gain->GetValue(), 10);
  // Gain now lies at another address, so the cached 10 belongs to the wrong register and has to
  // go.
  sel->SetValue(1);
  EXPECT_EQ(gain->GetValue(), 20);
  gain->SetValue(21);
  // The write must use the new address too: 21 lands at 4 and the value at 0 is left alone.
  EXPECT_EQ(loaded.port.U32(4), 21u);
  EXPECT_EQ(loaded.port.U32(0), 10u);

  EXPECT_TRUE(sel->GetNode()->IsSelector());
  EXPECT_FALSE(gain->GetNode()->IsSelector());
  FeatureList_t selected, selecting;
  sel->GetNode()->GetSelectedFeatures(selected);
  gain->GetNode()->GetSelectingFeatures(selecting);
  ASSERT_EQ(selected.size(), 1u);
  // The feature lists hold IValue pointers, so the integer interface is converted to that base
  // before the pointers are compared.
  EXPECT_EQ(selected[0], static_cast<IValue*>(gain));
  ASSERT_EQ(selecting.size(), 1u);
  EXPECT_EQ(selecting[0], static_cast<IValue*>(sel));
}

TEST(Caching, PollingInvalidatesNodesWhoseTimeHasRunOut) {
  Loaded loaded(Reg("Fast", 0, "WriteThrough", "<PollingTime>100</PollingTime>") +
                Reg("Slow", 4, "WriteThrough", "<PollingTime>1000</PollingTime>"));
  auto* fast = loaded.Get<IInteger>("Fast");
  auto* slow = loaded.Get<IInteger>("Slow");
  EXPECT_EQ(fast->GetNode()->GetPollingTime(), 100);
  // A node without a PollingTime element reports -1.
  EXPECT_EQ(loaded.map->GetNode("Device")->GetPollingTime(), -1);
  // Both caches are filled with 0 before the device changes, so a new value can only appear once
  // polling has dropped the cache.
  fast->GetValue();
  slow->GetValue();
  loaded.port.SetU32(0, 1);
  loaded.port.SetU32(4, 2);
  // Poll takes the time passed since the last call and the map adds it up. After 50 Fast is not
  // due; the second 50 makes 100 and drops its cache.
  loaded.map->Poll(50);
  EXPECT_EQ(fast->GetValue(), 0);
  loaded.map->Poll(50);
  EXPECT_EQ(fast->GetValue(), 1);
  EXPECT_EQ(slow->GetValue(), 0);
  // For Slow the total is now 50 + 50 + 900 = 1000, exactly its polling time, which already counts
  // as run out.
  loaded.map->Poll(900);
  EXPECT_EQ(slow->GetValue(), 2);
}

TEST(Caching, BlockedPollingLeavesTheCacheAlone) {
  Loaded loaded(Reg("Polled", 0, "WriteThrough", "<pBlockPolling>Block</pBlockPolling><PollingTime>10</PollingTime>") +
                R"(<Integer Name="Block"><Value>1</Value></Integer>)");
  auto* polled = loaded.Get<IInteger>("Polled");
  polled->GetValue();
  loaded.port.SetU32(0, 3);
  // This is ten times the polling time, yet the cached 0 stays because Block is 1.
  loaded.map->Poll(100);
  EXPECT_EQ(polled->GetValue(), 0);
  // With Block at 0 polling works again, and one full period of 10 is enough to expose the 3.
  loaded.Get<IInteger>("Block")->SetValue(0);
  loaded.map->Poll(10);
  EXPECT_EQ(polled->GetValue(), 3);
}

TEST(Caching, VerifiedWriteChecksTheRangeBeforeThePortIsTouched) {
  Loaded loaded(R"(<Integer Name="I"><pValue>R</pValue><Min>0</Min><Max>10</Max></Integer>)" +
                Reg("R", 0, "WriteThrough"));
  auto* value = loaded.Get<IInteger>("I");
  // The range belongs to I, not to R beneath it. The verified write of 11 fails against the
  // maximum of 10 before R is reached, hence no port write.
  EXPECT_EQ(CodeOf([&] { value->SetValue(11, true); }), Code(GENICAM_ERR_OUT_OF_RANGE));
  EXPECT_EQ(loaded.port.writes, 0);
  // Without verification the range is not checked and 11 reaches the device. A verified read then
  // rejects the same value, while an unverified one returns it.
  value->SetValue(11, false);
  EXPECT_EQ(loaded.port.U32(0), 11u);
  EXPECT_EQ(CodeOf([&] { value->GetValue(true); }), Code(GENICAM_ERR_OUT_OF_RANGE));
  EXPECT_EQ(value->GetValue(false), 11);
}

// ---- Callbacks.

class Recorder {
 public:
  void OnChange(INode* node) { calls.push_back(node->GetName().str()); }
  // Kept as a list with repeats, so a callback that fires twice for one write shows up.
  std::vector<std::string> calls;
};

TEST(Callbacks, FireOnceForTheWrittenNodeAndEveryDependent) {
  struct Case {
    const char* written;
    std::set<std::string> fired;
  } cases[] = {
      {"W", {"W", "D", "K", "I"}},
      {"Other", {"Other"}},
      {"I", {"W", "D", "K", "I"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    Loaded loaded(Reg("W", 0, "WriteThrough") + Reg("D", 4, "WriteThrough", "<pInvalidator>W</pInvalidator>") +
                  Reg("Other", 8, "WriteThrough") +
                  R"(<IntSwissKnife Name="K"><pVariable Name="X">W</pVariable><Formula>X*10</Formula></IntSwissKnife>
                     <Integer Name="I"><pValue>W</pValue></Integer>)");
    Recorder recorder;
    for (const char* name : {"W", "D", "Other", "K", "I"}) {
      INode* node = loaded.map->GetNode(name);
      EXPECT_NE(node->RegisterCallback(make_NodeCallback(node, recorder, &Recorder::OnChange)), 0);
    }
    loaded.Get<IInteger>(c.written)->SetValue(1);
    // The order of the calls is left open, but repeats are not: the expected side holds each name
    // once, so a second call for a node makes the comparison fail.
    std::multiset<std::string> calls(recorder.calls.begin(), recorder.calls.end());
    EXPECT_EQ(calls, std::multiset<std::string>(c.fired.begin(), c.fired.end()));
  }
}

TEST(Callbacks, BothKindsAreDeliveredInsideThenOutsideTheLock) {
  Loaded loaded(Reg("W", 0, "WriteThrough"));
  INode* node = loaded.map->GetNode("W");
  struct Probe {
    NodeMap* map;
    std::vector<std::string> log;
    void Inside(INode*) { log.push_back("inside"); }
    void Outside(INode* n) {
      log.push_back("outside");
      // Outside the lock another thread may use the map at once.
      std::thread other([&] { map->GetNode("W")->GetAccessMode(); });
      // If the writing thread still held the lock here, the other thread would wait for it and
      // this join would never return, so a regression shows as a hang.
      other.join();
      dynamic_cast<IInteger*>(n)->GetValue();
    }
  } probe{loaded.map.get(), {}};
  // The returned handle is kept because it is what removes this callback later; a second removal
  // with the same handle returns false.
  const auto inside = node->RegisterCallback(make_NodeCallback(node, probe, &Probe::Inside, cbPostInsideLock));
  node->RegisterCallback(make_NodeCallback(node, probe, &Probe::Outside, cbPostOutsideLock));
  loaded.Get<IInteger>("W")->SetValue(2);
  EXPECT_EQ(probe.log, (std::vector<std::string>{"inside", "outside"}));

  EXPECT_TRUE(node->DeregisterCallback(inside));
  EXPECT_FALSE(node->DeregisterCallback(inside));
  probe.log.clear();
  // Invalidation alone also fires callbacks, and only the one still registered is left to answer.
  node->InvalidateNode();
  EXPECT_EQ(probe.log, (std::vector<std::string>{"outside"}));
}

TEST(Callbacks, InvalidationAndPollingFireCallbacksAndTheMapDestroysThem) {
  int destroyed = 0, calls = 0;
  struct Counting : CNodeCallback {
    // The counters are references to variables outside the object, so they can still be read after
    // it has deleted itself. They also let the const call operator count.
    int& destroyed;
    int& calls;
    Counting(INode* node, int& d, int& c) : CNodeCallback(node, cbPostInsideLock), destroyed(d), calls(c) {}
    void operator()(ECallbackType type) const override { calls += type == cbPostInsideLock; }
    // The object deletes itself here, so it must be created with new and not be touched by the
    // test after registration.
    void Destroy() override {
      ++destroyed;
      delete this;
    }
  };
  {
    // The map lives in this inner block, so that it is gone, and its callbacks destroyed, before
    // the final check.
    Loaded loaded(Reg("W", 0, "WriteThrough", "<PollingTime>10</PollingTime>"));
    INode* node = loaded.map->GetNode("W");
    node->RegisterCallback(new Counting(node, destroyed, calls));
    loaded.map->InvalidateNodes();
    EXPECT_EQ(calls, 1);
    // W is never read in this test, so the callback fires even with no cached value to drop. The
    // next Poll(5) covers only half the period and fires nothing.
    loaded.map->Poll(10);
    EXPECT_EQ(calls, 2);
    loaded.map->Poll(5);
    EXPECT_EQ(calls, 2);
  }
  EXPECT_EQ(destroyed, 1);
}

TEST(Callbacks, ACallbackErrorReachesTheCallerAfterTheWrite) {
  Loaded loaded(Reg("W", 0, "WriteThrough"));
  INode* node = loaded.map->GetNode("W");
  struct Thrower {
    void Throw(INode*) { throw std::runtime_error("callback failed"); }
  } thrower;
  node->RegisterCallback(make_NodeCallback(node, thrower, &Thrower::Throw));
  EXPECT_THROW(loaded.Get<IInteger>("W")->SetValue(3), std::runtime_error);
  // The error does not undo the write: the device already holds 3 when SetValue throws.
  EXPECT_EQ(loaded.port.U32(0), 3u);
  // The lock was released: another thread can use the map.
  std::thread other([&] { EXPECT_EQ(loaded.Get<IInteger>("W")->GetValue(), 3); });
  other.join();
}

TEST(Callbacks, ACallbackThatKeepsWritingItsNodeStopsAtTheDepthLimit) {
  for (const ECallbackType kind : {cbPostInsideLock, cbPostOutsideLock}) {
    Loaded loaded(Reg("W", 0, "WriteThrough"));
    INode* node = loaded.map->GetNode("W");
    struct Writer {
      int calls = 0;
      void Write(INode* n) {
        // Counting comes before the nested write, which fires this callback again from within
        // itself.
        ++calls;
        dynamic_cast<IInteger*>(n)->SetValue(calls);
      }
    } writer;
    node->RegisterCallback(make_NodeCallback(node, writer, &Writer::Write, kind));
    // The error raised at the depth limit passes through all the nested SetValue calls and reaches
    // the outermost one.
    EXPECT_EQ(CodeOf([&] { loaded.Get<IInteger>("W")->SetValue(0); }), Code(GENICAM_ERR_RUN_TIME));
    // Only a lower bound is checked, so the exact limit may change without breaking this test.
    EXPECT_GT(writer.calls, 100);
    // Nothing is left locked.
    std::thread other([&] { loaded.Get<IInteger>("W")->GetValue(); });
    other.join();
  }
}

TEST(Callbacks, ThreadsSharingAMapAreSerialisedByItsLock) {
  Loaded loaded(
      Reg("A", 0, "WriteThrough") + Reg("B", 4, "WriteThrough") +
      R"(<IntSwissKnife Name="Sum"><pVariable Name="X">A</pVariable><pVariable Name="Y">B</pVariable><Formula>X+Y</Formula></IntSwissKnife>)");
  INode* sum = loaded.map->GetNode("Sum");
  struct Counter {
    // Callbacks outside the lock may run on both writer threads at once, so the counter has to be
    // atomic.
    std::atomic<int> calls{0};
    void Count(INode*) { ++calls; }
  } counter;
  sum->RegisterCallback(make_NodeCallback(sum, counter, &Counter::Count, cbPostOutsideLock));
  constexpr int kWrites = 500;
  auto writer = [&](const char* name) {
    auto* node = loaded.Get<IInteger>(name);
    for (int i = 1; i <= kWrites; ++i) {
      node->SetValue(i);
      // This reads A and B through the formula while the other thread may be writing one of them.
      loaded.Get<IInteger>("Sum")->GetValue();
    }
  };
  std::thread a(writer, "A"), b(writer, "B");
  a.join();
  b.join();
  // Both writers end on 500, so the sum is 1000. Each of the 1000 writes fires Sum's callback
  // once, and the reads add no calls.
  EXPECT_EQ(loaded.Get<IInteger>("Sum")->GetValue(), 2 * kWrites);
  EXPECT_EQ(counter.calls, 2 * kWrites);
}

}  // namespace
}  // namespace Kestravon::GenApi::Testing
