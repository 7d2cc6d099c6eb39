#pragma once
// A callable with an identity, so that the same handler can be added to an
// event and later removed from it.

#include <KestravonNET/Runtime/Exceptions.h>
#include <KestravonNET/Runtime/Export.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace KestravonNET::Runtime {

namespace Detail {

// std::invoke, converting the result to R, or discarding it when R is void.
template <class R, class... CallArgs>
R InvokeAs(CallArgs&&... callArgs) {
  if constexpr (std::is_void_v<R>) {
    std::invoke(std::forward<CallArgs>(callArgs)...);
  } else {
    return std::invoke(std::forward<CallArgs>(callArgs)...);
  }
}

// What a delegate calls. Copies of a delegate share one target, which is what
// makes them equal (and, for a stateful callable, share its state).
template <class R, class... Args>
class KESTRAVONNET_API DelegateTarget {
 public:
  virtual ~DelegateTarget() = default;
  virtual R Call(Args&&... args) const = 0;
  virtual bool Equals(const DelegateTarget& other) const { return this == &other; }
  virtual bool IsAlive() const { return true; }
};

// Any callable object: equal only to itself.
template <class F, class R, class... Args>
class KESTRAVONNET_API CallableTarget final : public DelegateTarget<R, Args...> {
 public:
  template <class G>
  explicit CallableTarget(G&& callable) : callable_(std::forward<G>(callable)) {}

  R Call(Args&&... args) const override { return InvokeAs<R>(callable_, std::forward<Args>(args)...); }

 private:
  // Invoking may change a closure's state; a delegate is still a value.
  mutable F callable_;
};

// A free function: equal to any target holding the same function.
template <class P, class R, class... Args>
class KESTRAVONNET_API FunctionTarget final : public DelegateTarget<R, Args...> {
 public:
  explicit FunctionTarget(P function) : function_(function) {}

  R Call(Args&&... args) const override { return InvokeAs<R>(function_, std::forward<Args>(args)...); }

  bool Equals(const DelegateTarget<R, Args...>& other) const override {
    const auto* same = dynamic_cast<const FunctionTarget*>(&other);
    return same != nullptr && same->function_ == function_;
  }

 private:
  P function_;
};

template <class M>
struct MemberClass;
template <class T, class C>
struct MemberClass<T C::*> {
  using type = C;
};

inline bool HasOwner(const std::weak_ptr<const void>& owner) {
  const std::weak_ptr<const void> none;
  return owner.owner_before(none) || none.owner_before(owner);
}

// A member function bound to an object. Two such targets are equal when they
// name the same member function of the same object, however the object was
// referred to: a shared_ptr, a weak_ptr or a raw pointer.
template <class M, class R, class... Args>
class KESTRAVONNET_API MemberTargetBase : public DelegateTarget<R, Args...> {
 public:
  bool Equals(const DelegateTarget<R, Args...>& other) const final {
    if (this == &other) {
      return true;
    }
    const auto* same = dynamic_cast<const MemberTargetBase*>(&other);
    return same != nullptr && same->method_ == method_ && SameObject(*same);
  }

 protected:
  // object is the address of the member function's class subobject (so a
  // pointer to a derived class and one to the base compare alike), or null
  // when a weak_ptr had already expired; owner is the control block of a
  // shared_ptr or weak_ptr, empty for a raw pointer.
  MemberTargetBase(M method, const void* object, std::weak_ptr<const void> owner)
      : method_(method), object_(object), owner_(std::move(owner)) {}

  M method_;

 private:
  // Comparing owners lets a delegate made from an expired weak_ptr (as
  // weak_from_this() is in a destructor) still match the one that was added.
  bool SameObject(const MemberTargetBase& other) const {
    if (HasOwner(owner_) && HasOwner(other.owner_)) {
      const bool sameOwner = !owner_.owner_before(other.owner_) && !other.owner_.owner_before(owner_);
      return sameOwner && (object_ == nullptr || other.object_ == nullptr || object_ == other.object_);
    }
    return object_ != nullptr && object_ == other.object_;
  }

  const void* object_;
  std::weak_ptr<const void> owner_;
};

template <class T>
struct IsWeakPtr : std::false_type {};
template <class T>
struct IsWeakPtr<std::weak_ptr<T>> : std::true_type {};

// Holder is std::shared_ptr<T> (keeps the object alive), std::weak_ptr<T>
// (calls only while the object lives) or T* (the caller keeps it alive).
template <class Holder, class M, class R, class... Args>
class KESTRAVONNET_API MemberTarget final : public MemberTargetBase<M, R, Args...> {
  using Base = MemberTargetBase<M, R, Args...>;

 public:
  MemberTarget(Holder object, M method, const void* address, std::weak_ptr<const void> owner)
      : Base(method, address, std::move(owner)), object_(std::move(object)) {}

  R Call(Args&&... args) const override {
    if constexpr (IsWeakPtr<Holder>::value) {
      const auto object = object_.lock();
      if (!object) {
        if constexpr (std::is_void_v<R>) {
          return;
        } else {
          return R{};
        }
      }
      return InvokeAs<R>(this->method_, *object, std::forward<Args>(args)...);
    } else {
      return InvokeAs<R>(this->method_, *object_, std::forward<Args>(args)...);
    }
  }

  bool IsAlive() const override {
    if constexpr (IsWeakPtr<Holder>::value) {
      return !object_.expired();
    } else {
      return true;
    }
  }

 private:
  Holder object_;
};

template <class T>
struct IsStdFunction : std::false_type {};
template <class S>
struct IsStdFunction<std::function<S>> : std::true_type {};

}  // namespace Detail

template <class Signature>
class Delegate;

template <class R, class... Args>
class KESTRAVONNET_API Delegate<R(Args...)> {
  using Target = Detail::DelegateTarget<R, Args...>;

  template <class F>
  static constexpr bool IsCallable =
      !std::is_same_v<std::remove_cvref_t<F>, Delegate> && std::is_invocable_r_v<R, std::decay_t<F>&, Args...>;

  template <class T, class M>
  static constexpr bool IsMemberOf = std::is_member_function_pointer_v<M>&& std::is_base_of_v<
      typename Detail::MemberClass<M>::type, std::remove_cv_t<T>>&& std::is_invocable_r_v<R, M, T&, Args...>;

 public:
  // An empty delegate: invoking it throws NullReferenceException.
  Delegate() noexcept = default;
  Delegate(std::nullptr_t) noexcept {}

  // Wraps a callable. Every delegate made this way is distinct, even from the
  // same lambda; a free function compares equal to itself. A null function
  // pointer or an empty std::function gives an empty delegate.
  template <class F>
  requires IsCallable<F> Delegate(F&& callable) {
    using D = std::decay_t<F>;
    if constexpr (std::is_pointer_v<D> && std::is_function_v<std::remove_pointer_t<D>>) {
      const D function = callable;
      if (function != nullptr) {
        target_ = std::make_shared<const Detail::FunctionTarget<D, R, Args...>>(function);
      }
    } else {
      if constexpr (Detail::IsStdFunction<D>::value) {
        if (!callable) {
          return;
        }
      }
      target_ = std::make_shared<const Detail::CallableTarget<D, R, Args...>>(std::forward<F>(callable));
    }
  }

  // A member function of an object the delegate keeps alive.
  template <class T, class M>
  requires IsMemberOf<T, M> Delegate(std::shared_ptr<T> object, M method) {
    const void* address = AddressOf<M>(RequireObject(object.get()), method);
    std::weak_ptr<const void> owner = object;
    target_ = std::make_shared<const Detail::MemberTarget<std::shared_ptr<T>, M, R, Args...>>(
        std::move(object), method, address, std::move(owner));
  }

  // A member function of an object the delegate does not keep alive: once the
  // object is gone, invoking does nothing and returns a value-initialized R.
  template <class T, class M>
  requires IsMemberOf<T, M> &&
      (std::is_void_v<R> || std::is_default_constructible_v<R>)Delegate(std::weak_ptr<T> object, M method) {
    RequireMethod(method);
    const std::shared_ptr<T> alive = object.lock();
    const void* address = alive ? AddressOf<M>(alive.get(), method) : nullptr;
    std::weak_ptr<const void> owner = object;
    target_ = std::make_shared<const Detail::MemberTarget<std::weak_ptr<T>, M, R, Args...>>(std::move(object), method,
                                                                                            address, std::move(owner));
  }

  // A member function of an object that the caller keeps alive for as long
  // as the delegate may be invoked.
  template <class T, class M>
  requires IsMemberOf<T, M> Delegate(T* object, M method) {
    const void* address = AddressOf<M>(RequireObject(object), method);
    target_ = std::make_shared<const Detail::MemberTarget<T*, M, R, Args...>>(object, method, address,
                                                                              std::weak_ptr<const void>());
  }

  R Invoke(Args... args) const {
    if (!target_) {
      throw NullReferenceException();
    }
    return target_->Call(std::forward<Args>(args)...);
  }

  R operator()(Args... args) const { return Invoke(std::forward<Args>(args)...); }

  // False for an empty delegate and for one whose weakly held object is gone.
  bool IsAlive() const { return target_ != nullptr && target_->IsAlive(); }

  explicit operator bool() const noexcept { return target_ != nullptr; }

  friend bool operator==(const Delegate& a, const Delegate& b) {
    if (a.target_ == b.target_) {
      return true;
    }
    return a.target_ != nullptr && b.target_ != nullptr && a.target_->Equals(*b.target_);
  }

 private:
  template <class T>
  static T* RequireObject(T* object) {
    if (object == nullptr) {
      throw ArgumentException("Delegate to an instance method cannot have null 'this'.");
    }
    return object;
  }

  template <class M>
  static void RequireMethod(M method) {
    if (method == nullptr) {
      throw ArgumentException("Value cannot be null.", "method");
    }
  }

  template <class M, class T>
  static const void* AddressOf(T* object, M method) {
    RequireMethod(method);
    using C = typename Detail::MemberClass<M>::type;
    return static_cast<const void*>(static_cast<const C*>(object));
  }

  std::shared_ptr<const Target> target_;
};

}  // namespace KestravonNET::Runtime
