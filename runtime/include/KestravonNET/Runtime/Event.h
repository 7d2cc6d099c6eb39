#pragma once
// An ordered, thread-safe list of delegates that are called together.

#include <KestravonNET/Runtime/Delegate.h>
#include <KestravonNET/Runtime/Export.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <mutex>
#include <type_traits>
#include <utility>
#include <vector>

namespace KestravonNET::Runtime {

template <class Signature>
class Event;

// Handlers are called in the order they were added; a handler added twice is
// called twice. Invoke works on a snapshot and never holds the lock while a
// handler or hook runs, so handlers may add or remove handlers (the change
// takes effect at the next Invoke) and may raise the event again.
template <class R, class... Args>
class KESTRAVONNET_API Event<R(Args...)> {
 public:
  using DelegateType = Delegate<R(Args...)>;
  // Called after a handler was added or removed, with that handler, so that
  // an owner can do work on the first subscription or after the last.
  using Hook = std::function<void(const DelegateType&)>;

  Event() = default;
  explicit Event(Hook onAdd, Hook onRemove = nullptr) : onAdd_(std::move(onAdd)), onRemove_(std::move(onRemove)) {}

  // Hooks usually refer to the owner, so an event stays where it was made.
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  // Appends the handler (an empty delegate is ignored). If the add hook
  // throws, the handler is taken out again and the exception propagates.
  void Add(const DelegateType& handler) {
    if (!handler) {
      return;
    }
    {
      std::lock_guard lock(mutex_);
      handlers_.push_back(handler);
    }
    if (onAdd_) {
      try {
        onAdd_(handler);
      } catch (...) {
        RemoveLastEqual(handler);
        throw;
      }
    }
  }

  // Removes the last entry equal to the handler and returns true; changes
  // nothing (and calls no hook) when there is none.
  bool Remove(const DelegateType& handler) {
    if (!handler || !RemoveLastEqual(handler)) {
      return false;
    }
    if (onRemove_) {
      onRemove_(handler);
    }
    return true;
  }

  Event& operator+=(const DelegateType& handler) {
    Add(handler);
    return *this;
  }

  Event& operator-=(const DelegateType& handler) {
    Remove(handler);
    return *this;
  }

  // Calls the handlers present when the call starts, in order. An exception
  // from a handler propagates and the later handlers are not called. For a
  // non-void R the result is the last handler's, or a value-initialized R
  // when there are no handlers.
  R Invoke(Args... args) const {
    std::vector<DelegateType> snapshot;
    {
      std::lock_guard lock(mutex_);
      snapshot = handlers_;
    }
    if constexpr (std::is_void_v<R>) {
      for (const DelegateType& handler : snapshot) {
        handler.Invoke(args...);
      }
    } else {
      if (snapshot.empty()) {
        return R{};
      }
      for (std::size_t i = 0; i + 1 < snapshot.size(); ++i) {
        snapshot[i].Invoke(args...);
      }
      return snapshot.back().Invoke(args...);
    }
  }

  int32_t Count() const {
    std::lock_guard lock(mutex_);
    return static_cast<int32_t>(handlers_.size());
  }

  bool Empty() const { return Count() == 0; }

  // Removes every handler, last first, one at a time: the remove hook runs
  // after each removal and sees the list as that removal left it.
  void Clear() {
    for (;;) {
      DelegateType removed;
      {
        std::lock_guard lock(mutex_);
        if (handlers_.empty()) {
          return;
        }
        removed = std::move(handlers_.back());
        handlers_.pop_back();
      }
      if (onRemove_) {
        onRemove_(removed);
      }
    }
  }

 private:
  bool RemoveLastEqual(const DelegateType& handler) {
    std::lock_guard lock(mutex_);
    const auto last = std::find(handlers_.rbegin(), handlers_.rend(), handler);
    if (last == handlers_.rend()) {
      return false;
    }
    handlers_.erase(std::next(last).base());
    return true;
  }

  mutable std::mutex mutex_;
  std::vector<DelegateType> handlers_;
  const Hook onAdd_;
  const Hook onRemove_;
};

}  // namespace KestravonNET::Runtime
