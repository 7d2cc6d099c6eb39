#pragma once
// What a call raises, for the tests of every layer.
//
// CodeOf(call) is the error code of the exception the call raises, with the
// layer it came from: a native exception (Kestravon::Exception) or, where the
// object layer's headers are in reach, a KestravonException. It compares equal
// to a code of the same layer only (a native code escaping the object layer
// does not pass for the object layer's), and to KESTRAVON_ERR_SUCCESS when the
// call raises nothing; any other exception leaves the test.
// RaisedBy<E>(call) is the exception of type E the call raises; a test failure
// when it raises nothing or something else.

#include <Kestravon/Error.h>
#include <Kestravon/Exception.h>
#if __has_include(<KestravonNET/KestravonException.h>)
#include <KestravonNET/KestravonException.h>
#define KESTRAVON_TEST_OBJECT_LAYER 1
#endif

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <typeinfo>

struct RaisedCode {
  enum class Layer { None, Native, Object };
  Layer layer = Layer::None;
  int32_t number = Kestravon::KESTRAVON_ERR_SUCCESS;

  friend bool operator==(const RaisedCode&, const RaisedCode&) = default;
  friend bool operator==(const RaisedCode& raised, Kestravon::Error code) {
    return raised.layer != Layer::Object && raised.number == code;
  }
  friend bool operator==(const RaisedCode& raised, int32_t code) {
    return raised.layer != Layer::Object && raised.number == code;
  }
#ifdef KESTRAVON_TEST_OBJECT_LAYER
  friend bool operator==(const RaisedCode& raised, KestravonNET::Error code) {
    return raised.layer != Layer::Native && raised.number == static_cast<int32_t>(code);
  }
#endif
  friend void PrintTo(const RaisedCode& raised, std::ostream* out) {
    if (raised.layer == Layer::None) {
      *out << "nothing raised";
      return;
    }
    *out << (raised.layer == Layer::Native ? "native " : "object layer ");
    const char* name = Kestravon::GetErrorName(raised.number);
    if (name != nullptr) {
      *out << name;
    } else {
      *out << "code " << raised.number;
    }
  }
};

template <class F>
RaisedCode CodeOf(F&& call) {
  try {
    call();
#ifdef KESTRAVON_TEST_OBJECT_LAYER
  } catch (const KestravonNET::KestravonException& e) {
    return {RaisedCode::Layer::Object, static_cast<int32_t>(e.ErrorCode())};
#endif
  } catch (const Kestravon::Exception& e) {
    return {RaisedCode::Layer::Native, static_cast<int32_t>(e.GetError())};
  }
  return {};
}

template <class E, class F>
E RaisedBy(F&& call) {
  try {
    call();
  } catch (const E& e) {
    return e;
  } catch (const std::exception& e) {
    ADD_FAILURE() << "raised " << typeid(e).name() << ": " << e.what();
    return E();
  } catch (...) {
    ADD_FAILURE() << "raised something that is no std::exception";
    return E();
  }
  ADD_FAILURE() << "raised nothing";
  return E();
}
