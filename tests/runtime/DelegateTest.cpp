/*
 * Pins down how Delegate compares, calls and holds its target, mostly with Counter as the bound
 * object. Copies of a delegate are equal, two delegates built from one lambda are not, and member
 * delegates match on object and method whichever kind of pointer was passed. The later tests cover
 * empty delegates, the passing of arguments and results, and the difference in lifetime between
 * weak and strong binding. Counter keeps its calls in a number the tests read back, so a lost or
 * doubled call shows up as a wrong value.
 */
#include <KestravonNET/Runtime/Delegate.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace KestravonNET::Runtime {
namespace {

struct Counter {
  int count = 0;
  void Increment() { ++count; }
  void Decrement() { --count; }
  int Add(int amount) {
    count += amount;
    return count;
  }
};

// Counter is not the first base, so a Counter* differs from the object's address.
struct Padding {
  // The virtual destructor and the data member give Padding a size; an empty base could take no
  // room, and the two addresses could coincide.
  virtual ~Padding() = default;
  int pad = 0;
};
struct Sensor : Padding, Counter {};

int Twice(int value) { return 2 * value; }
int Thrice(int value) { return 3 * value; }

TEST(DelegateEquality, CopiesAreEqualDistinctCallablesAreNot) {
  const auto lambda = [] {};
  const Delegate<void()> a(lambda);
  const Delegate<void()> copy = a;
  // The closure is the same object as for a, but it is wrapped a second time. Identity comes from
  // the construction, not from the closure's type or value.
  const Delegate<void()> sameLambdaAgain(lambda);
  const Delegate<void()> other([] {});

  EXPECT_EQ(a, copy);
  EXPECT_NE(a, sameLambdaAgain);
  EXPECT_NE(a, other);
  EXPECT_NE(a, Delegate<void()>());
  EXPECT_EQ(Delegate<void()>(), Delegate<void()>(nullptr));
}

TEST(DelegateEquality, FreeFunctionsCompareByFunction) {
  EXPECT_EQ(Delegate<int(int)>(&Twice), Delegate<int(int)>(Twice));
  EXPECT_NE(Delegate<int(int)>(&Twice), Delegate<int(int)>(&Thrice));
}

TEST(DelegateEquality, MemberDelegatesCompareByObjectAndMethod) {
  const auto x = std::make_shared<Counter>();
  const auto y = std::make_shared<Counter>();
  using D = Delegate<void()>;
  const D reference(x, &Counter::Increment);

  struct Case {
    const char* name;
    D delegate;
    bool equal;
  };
  // The first three rows differ from reference in the kind of pointer passed and still match it.
  // The lambda row has the same effect when called, but its object and method are hidden inside a
  // closure, so it cannot match.
  const std::vector<Case> cases = {
      {"same shared_ptr, same method", D(x, &Counter::Increment), true},
      {"weak_ptr to the same object", D(std::weak_ptr<Counter>(x), &Counter::Increment), true},
      {"raw pointer to the same object", D(x.get(), &Counter::Increment), true},
      {"same object, other method", D(x, &Counter::Decrement), false},
      {"other object, same method", D(y, &Counter::Increment), false},
      {"lambda calling the same method", D([x] { x->Increment(); }), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both orders are compared so that equality stays symmetric, for instance with a weak target
    // on either side.
    EXPECT_EQ(c.delegate == reference, c.equal);
    EXPECT_EQ(reference == c.delegate, c.equal);
  }
}

TEST(DelegateEquality, DerivedAndBasePointersToOneObjectAreEqual) {
  const auto sensor = std::make_shared<Sensor>();
  const std::shared_ptr<Counter> asCounter = sensor;
  // Guards the premise: if the two addresses were the same, the comparisons below would pass even
  // for a delegate that compared unadjusted pointers.
  ASSERT_NE(static_cast<const void*>(sensor.get()), static_cast<const void*>(asCounter.get()));

  const Delegate<void()> viaDerived(sensor, &Counter::Increment);
  EXPECT_EQ(viaDerived, Delegate<void()>(asCounter, &Counter::Increment));
  EXPECT_EQ(viaDerived, Delegate<void()>(asCounter.get(), &Counter::Increment));
  viaDerived();
  EXPECT_EQ(sensor->count, 1);
}

TEST(DelegateInvoke, EmptyDelegateThrowsNullReference) {
  using D = Delegate<int(int)>;
  // A null function pointer and an empty std::function must be recognised as "no target" at
  // construction, not wrapped as if they could be called.
  const std::vector<D> empties = {D(), D(nullptr), D(static_cast<int (*)(int)>(nullptr)), D(std::function<int(int)>())};
  for (const D& empty : empties) {
    EXPECT_FALSE(empty);
    EXPECT_FALSE(empty.IsAlive());
    EXPECT_THROW(empty(1), NullReferenceException);
  }
}

TEST(DelegateInvoke, ForwardsArgumentsAndResults) {
  const Delegate<std::string(const std::string&, int)> repeat([](const std::string& text, int times) {
    std::string result;
    for (int i = 0; i < times; ++i) {
      result += text;
    }
    return result;
  });
  EXPECT_EQ(repeat("ab", 3), "ababab");

  const Delegate<void(int&)> store([](int& out) { out = 42; });
  int value = 0;
  // The int& has to travel as a reference; a copy made on the way would leave value at 0.
  store(value);
  EXPECT_EQ(value, 42);

  const auto counter = std::make_shared<Counter>();
  const Delegate<int(int)> add(counter, &Counter::Add);
  EXPECT_EQ(add.Invoke(5), 5);
  EXPECT_EQ(add(2), 7);
}

TEST(DelegateInvoke, CopiesShareTheStateOfTheirCallable) {
  // The closure's own counter starts at 0. The copy returns 2 because both delegates run one
  // shared closure; a duplicated closure would return 1.
  const Delegate<int()> next([calls = 0]() mutable { return ++calls; });
  const Delegate<int()> copy = next;
  EXPECT_EQ(next(), 1);
  EXPECT_EQ(copy(), 2);
}

TEST(WeakDelegate, CallsOnlyWhileTheObjectLives) {
  auto counter = std::make_shared<Counter>();
  const Delegate<int(int)> add(std::weak_ptr<Counter>(counter), &Counter::Add);
  const Delegate<void()> increment(std::weak_ptr<Counter>(counter), &Counter::Increment);
  // Neither weak delegate counts as an owner, so the reset below really destroys the object.
  EXPECT_EQ(counter.use_count(), 1);

  EXPECT_TRUE(add.IsAlive());
  EXPECT_EQ(add(3), 3);

  counter.reset();
  EXPECT_FALSE(add.IsAlive());
  EXPECT_TRUE(add);  // still a delegate, just one that does nothing
  // A dead target yields a value-initialised result, here 0, whereas an empty delegate throws.
  EXPECT_EQ(add(3), 0);
  EXPECT_NO_THROW(increment());
}

TEST(StrongDelegate, KeepsTheObjectAlive) {
  auto counter = std::make_shared<Counter>();
  const std::weak_ptr<Counter> watch = counter;
  const Delegate<void()> increment(counter, &Counter::Increment);
  counter.reset();
  ASSERT_FALSE(watch.expired());
  increment();
  EXPECT_EQ(watch.lock()->count, 1);
}

TEST(DelegateConstruction, RejectsANullObjectOrMethod) {
  using D = Delegate<void()>;
  EXPECT_THROW(D(std::shared_ptr<Counter>(), &Counter::Increment), ArgumentException);
  EXPECT_THROW(D(static_cast<Counter*>(nullptr), &Counter::Increment), ArgumentException);
  const auto counter = std::make_shared<Counter>();
  // The object is valid here, so the exception can come from the null method pointer alone.
  EXPECT_THROW(D(counter, static_cast<void (Counter::*)()>(nullptr)), ArgumentException);

  // An expired weak_ptr is a legitimate target: the delegate just does nothing.
  const D expired(std::weak_ptr<Counter>(), &Counter::Increment);
  EXPECT_FALSE(expired.IsAlive());
  EXPECT_NO_THROW(expired());
}

}  // namespace
}  // namespace KestravonNET::Runtime
