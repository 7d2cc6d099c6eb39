/*
 * Checks how Event stores Delegate handlers and runs them. Handlers run in the order they were
 * added, over the list as it stood when Invoke began, so a handler may add, remove or raise the
 * event again. Removal relies on delegate equality and takes the last matching entry. Further
 * tests cover the hooks that run when the list changes, unsubscribing from a destructor, and use
 * from several threads.
 */
#include <KestravonNET/Runtime/Event.h>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace KestravonNET::Runtime {
namespace {

using Log = std::vector<std::string>;

// A handler that appends its label to the log.
Delegate<void()> Record(Log& log, std::string label) {
  // The log is captured by reference and must outlive the delegate, while the label is copied
  // because the parameter ends with this call. Two calls with the same label give unequal
  // delegates, which the removal tests depend on.
  return Delegate<void()>([&log, label] { log.push_back(label); });
}

TEST(EventInvoke, CallsHandlersInOrderAndDuplicatesTwice) {
  Log log;
  Event<void()> event;
  const auto a = Record(log, "a");
  event += a;
  event += Record(log, "b");
  event += a;
  EXPECT_EQ(event.Count(), 3);

  event.Invoke();
  EXPECT_EQ(log, (Log{"a", "b", "a"}));
}

TEST(EventRemove, RemovesTheLastEqualEntry) {
  Log log;
  Event<void()> event;
  const auto a = Record(log, "a");
  event += a;
  event += Record(log, "b");
  event += a;

  // The list a, b, a becomes a, b; taking the first match instead would leave b, a.
  event -= a;
  event.Invoke();
  EXPECT_EQ(log, (Log{"a", "b"}));

  EXPECT_FALSE(event.Remove(Record(log, "b")));  // an equal-looking but distinct delegate
  EXPECT_FALSE(event.Remove(Delegate<void()>()));
  EXPECT_EQ(event.Count(), 2);

  event -= a;
  EXPECT_FALSE(event.Remove(a));
  EXPECT_EQ(event.Count(), 1);
}

TEST(EventInvoke, HandlersMayChangeTheListWhileTheEventRuns) {
  Log log;
  Event<void()> event;
  const auto late = Record(log, "late");
  const auto second = Record(log, "second");
  // Declared before it is assigned so that the lambda can refer to it and remove itself. The event
  // holds a copy, which still equals first.
  Delegate<void()> first;
  first = Delegate<void()>([&] {
    log.push_back("first, count " + std::to_string(event.Count()));
    event -= first;
    event -= second;
    event += late;
  });
  event += first;
  event += second;

  event.Invoke();  // works on the list as it was when the call started
  EXPECT_EQ(log, (Log{"first, count 2", "second"}));

  log.clear();
  event.Invoke();
  EXPECT_EQ(log, (Log{"late"}));
}

TEST(EventInvoke, HandlerMayRaiseTheEventAgain) {
  Event<void(int)> event;
  std::vector<int> seen;
  event += [&](int depth) {
    seen.push_back(depth);
    // Depth 0 raises 1, 1 raises 2, and 2 stops. The nested calls run on the same thread, so
    // Invoke must not hold a non-recursive lock while it calls a handler.
    if (depth < 2) {
      event.Invoke(depth + 1);
    }
  };
  event.Invoke(0);
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 2}));
}

TEST(EventInvoke, AnExceptionStopsTheLaterHandlers) {
  Log log;
  Event<void()> event;
  event += [] { throw InvalidOperationException("handler failed"); };
  event += Record(log, "after");

  EXPECT_THROW(event.Invoke(), InvalidOperationException);
  EXPECT_TRUE(log.empty());
  // A throwing handler stays subscribed, and so do those after it.
  EXPECT_EQ(event.Count(), 2);
}

TEST(EventInvoke, ReturnsTheLastHandlersResult) {
  Event<int(int)> event;
  EXPECT_EQ(event.Invoke(5), 0);

  int calls = 0;
  event += [&](int v) {
    ++calls;
    return v + 1;
  };
  event += [&](int v) {
    ++calls;
    return v * 10;
  };
  // Both handlers run, but the first one's 6 is dropped and the last one's 5 * 10 = 50 is
  // returned.
  EXPECT_EQ(event.Invoke(5), 50);
  EXPECT_EQ(calls, 2);
}

TEST(EventHooks, RunAfterEachAddAndEachRemoval) {
  // An owner registering a native callback on the first subscription and
  // releasing it after the last.
  int registrations = 0;
  // The hooks need the event, which does not exist yet while they are being written as its
  // constructor arguments. They go through this pointer, which has to be set before the first
  // handler is added.
  Event<void()>* self = nullptr;
  Event<void()> event(
      [&](const Delegate<void()>&) {
        // The add hook runs with the new entry already counted, so a count of 1 marks the first
        // subscription.
        if (self->Count() == 1) {
          ++registrations;
        }
      },
      [&](const Delegate<void()>&) {
        // The entry is already gone when the removal hook runs, so an empty list marks the last
        // removal.
        if (self->Empty()) {
          --registrations;
        }
      });
  self = &event;

  Log log;
  const auto a = Record(log, "a");
  const auto b = Record(log, "b");
  event += Delegate<void()>();  // ignored: no entry, no hook
  EXPECT_EQ(event.Count(), 0);
  EXPECT_EQ(registrations, 0);

  event += a;
  event += b;
  EXPECT_EQ(registrations, 1);
  // No entry matches, so no removal hook may run for this.
  event -= Record(log, "unknown");
  event -= a;
  EXPECT_EQ(registrations, 1);
  event -= b;
  EXPECT_EQ(registrations, 0);

  event += a;
  event += b;
  // With two entries cleared, the hook must see an empty list exactly once. Emptying the list
  // first and then running the hook for both would bring registrations to -1.
  event.Clear();
  EXPECT_TRUE(event.Empty());
  EXPECT_EQ(registrations, 0);
}

TEST(EventHooks, FailingAddHookLeavesTheHandlerOut) {
  Event<void()> event([](const Delegate<void()>&) { throw InvalidOperationException("cannot register"); });
  Log log;
  EXPECT_THROW(event += Record(log, "a"), InvalidOperationException);
  EXPECT_EQ(event.Count(), 0);
}

// Subscribes a member function through a weak_ptr and unsubscribes in its
// destructor, the way object-layer classes do.
class Subscriber : public std::enable_shared_from_this<Subscriber> {
 public:
  Subscriber(Event<void()>& event, bool rawInDestructor) : event_(event), rawInDestructor_(rawInDestructor) {}
  ~Subscriber() {
    // The owner count has already reached zero here, so weak_from_this() gives an expired pointer.
    // Both branches must still find the entry made by Subscribe: equality has to recognise the
    // object through an expired weak_ptr as well as through the raw this.
    if (rawInDestructor_) {
      event_ -= Delegate<void()>(this, &Subscriber::OnEvent);
    } else {
      event_ -= Delegate<void()>(weak_from_this(), &Subscriber::OnEvent);
    }
  }
  // A shared_ptr must already own the object; otherwise weak_from_this() is empty and the delegate
  // has no object to call.
  void Subscribe() { event_ += Delegate<void()>(weak_from_this(), &Subscriber::OnEvent); }
  void OnEvent() { ++calls; }

  int calls = 0;

 private:
  // The destructor uses this reference, so the event has to outlive the subscriber.
  Event<void()>& event_;
  bool rawInDestructor_;
};

TEST(EventRemove, SubscriberCanUnsubscribeInItsDestructor) {
  for (const bool raw : {false, true}) {
    SCOPED_TRACE(raw ? "raw this" : "weak_from_this");
    Event<void()> event;
    auto subscriber = std::make_shared<Subscriber>(event, raw);
    subscriber->Subscribe();
    event.Invoke();
    EXPECT_EQ(subscriber->calls, 1);

    // This drops the last owner, so the destructor runs here, while event is still alive.
    subscriber.reset();
    EXPECT_EQ(event.Count(), 0);
  }
}

TEST(EventThreads, ConcurrentSubscriptionsKeepTheListConsistent) {
  Event<void()> event;
  std::atomic<int> calls{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      // Built inside the thread, so it differs from the other threads' handlers and the -= below
      // takes out this thread's own entry.
      const Delegate<void()> handler([&] { ++calls; });
      for (int i = 0; i < 500; ++i) {
        event += handler;
        event.Invoke();
        event -= handler;
      }
    });
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  EXPECT_EQ(event.Count(), 0);
  // Each thread's own Invoke saw at least its own handler.
  EXPECT_GE(calls.load(), 4 * 500);
}

}  // namespace
}  // namespace KestravonNET::Runtime
