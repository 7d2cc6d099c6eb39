/*
 * Checks how errors change as they cross between the native library and the object layer, in both
 * directions. NativeCall, NodeCall and ListCall run native work for the object layer and differ in
 * how much they translate and what they keep. CallbackCall goes the other way: it runs object
 * layer code on behalf of the native side and turns what is raised into a native exception marked
 * with a call site. Most tests raise something inside a guard and inspect what comes out, and the
 * round trip test nests one direction in the other. The last test covers the checks made before a
 * call.
 */
#include <Kestravon/Exception.h>
#include <KestravonNET/Detail/Guard.h>
#include <KestravonNET/Runtime/Exceptions.h>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

using namespace KestravonNET;
using namespace KestravonNET::Detail;

namespace {

Kestravon::Exception NativeTimeout() {
  return Kestravon::Exception(5, "native.cpp", "F", "D", "T", "timed out", Kestravon::KESTRAVON_ERR_TIMEOUT);
}

// Runs a guard around something that raises, and returns what the caller sees.
template <class Guard>
KestravonException Caught(Guard guard, const std::function<void()>& raise) {
  try {
    // The extra lambda gives the guard a callable of its own, so the raise happens inside the
    // guard's call and not while its argument is being prepared.
    guard([&] { raise(); });
  } catch (const KestravonException& e) {
    return e;
  }
  // Reached only when the guard returned normally. An exception of another type is not caught here
  // and fails the test by leaving it.
  ADD_FAILURE() << "nothing reached the caller as a KestravonException";
  return KestravonException();
}

// A function template cannot be passed as an argument, so these generic lambdas stand in for the
// two guards when Caught is given one.
const auto node = [](auto f) { return NodeCall(f); };
const auto list = [](auto f) { return ListCall(f); };

}  // namespace

TEST(GuardedCall, PassesResultsThrough) {
  EXPECT_EQ(3, NativeCall([] { return 3; }));
  EXPECT_EQ(4, NodeCall([] { return 4; }));
  EXPECT_EQ(5, ListCall([] { return 5; }));
}

TEST(GuardedCall, ANativeFailureArrivesWithItsCodeAndDetails) {
  try {
    NativeCall([] { throw NativeTimeout(); });
    FAIL();
  } catch (const KestravonException& e) {
    EXPECT_EQ(Error::KESTRAVON_ERR_TIMEOUT, e.ErrorCode());
    // The data entry holds the bare number and not the enumeration, so it is read as int32_t.
    // Asking the variant for another type would throw.
    EXPECT_EQ(-1011, std::get<int32_t>(e.Data().Get("Native.Error")));
  }
  // Other errors pass a plain guarded call unchanged.
  EXPECT_THROW(NativeCall([] { throw std::runtime_error("x"); }), std::runtime_error);
  // The plain guard translates native exceptions only. Standard and runtime errors keep their
  // type, unlike in NodeCall, which is tested next.
  EXPECT_THROW(NativeCall([] { throw Runtime::NullReferenceException(); }), Runtime::NullReferenceException);
}

TEST(GuardedCall, NodeLayerTranslatesEverythingThatIsRaised) {
  struct Case {
    const char* what;
    std::function<void()> raise;
    int32_t code;
    std::string message;
  };
  // Messages survive only where the guard knows the type: a native or standard exception keeps its
  // what() text. A runtime error such as InvalidCastException is treated like a thrown int, so
  // both end as -1001 with the fixed text.
  const Case cases[] = {
      {"native", [] { throw NativeTimeout(); }, -1011, NativeTimeout().what()},
      {"standard library", [] { throw std::out_of_range("index 9 too large"); }, -1001, "index 9 too large"},
      {"runtime error", [] { throw Runtime::InvalidCastException(); }, -1001, "Unknown error in native code"},
      {"anything else", [] { throw 42; }, -1001, "Unknown error in native code"},
  };
  for (const Case& c : cases) {
    const KestravonException e = Caught(node, c.raise);
    EXPECT_EQ(c.code, static_cast<int32_t>(e.ErrorCode())) << c.what;
    EXPECT_EQ(c.message, e.Message()) << c.what;
  }
}

TEST(GuardedCall, ListBuildingKeepsTheNativeCodeOfItsOwnCall) {
  const KestravonException e = Caught(list, [] { throw NativeTimeout(); });
  EXPECT_EQ(Error::KESTRAVON_ERR_TIMEOUT, e.ErrorCode());
  // Seven entries mean that the full native details came along. The nested cases in the next test
  // end with none, which is how the two paths can be told apart.
  EXPECT_EQ(7, e.Data().Count());
}

TEST(GuardedCall, ListBuildingLosesTheCodeOfANestedErrorButKeepsItsMessageAndInner) {
  auto innermost = std::make_shared<Runtime::InvalidOperationException>("innermost");
  const KestravonException e = Caught(list, [&] {
    // A nested wrapper constructor failed with its own translated native error.
    KestravonException nested(NativeTimeout());
    // The thrown error has the timeout's message but is built from a message and an inner error,
    // so it holds no native details. The guard then copies the message and the inner error into a
    // new exception with the generic code.
    throw KestravonException(nested.Message(), innermost);
  });
  EXPECT_EQ(Error::KESTRAVON_ERR_ERROR, e.ErrorCode());
  EXPECT_EQ(NativeTimeout().what(), e.Message());
  EXPECT_EQ(innermost, e.InnerException()) << "the caught error's own inner exception, not the caught error";
  EXPECT_EQ(0, e.Data().Count());

  const KestravonException fromTimeout = Caught(list, [] { throw KestravonException(NativeTimeout()); });
  EXPECT_EQ(Error::KESTRAVON_ERR_ERROR, fromTimeout.ErrorCode()) << "an already translated code is lost";

  // ListCall keeps the text of a runtime error, where NodeCall would have replaced it with
  // "Unknown error in native code".
  const KestravonException fromNull = Caught(list, [] { throw Runtime::NullReferenceException(); });
  EXPECT_EQ("Object reference not set to an instance of an object.", fromNull.Message());
  EXPECT_EQ(nullptr, fromNull.InnerException());

  const KestravonException fromStd = Caught(list, [] { throw std::bad_alloc(); });
  EXPECT_EQ(Error::KESTRAVON_ERR_ERROR, fromStd.ErrorCode());
  EXPECT_EQ(std::bad_alloc().what(), fromStd.Message());
}

TEST(GuardedCallback, AKestravonExceptionReachesTheNativeSideWithItsCodeAtTheSite) {
  try {
    CallbackCall(CallbackSites::PortRead, [] {
      throw KestravonException(Kestravon::Exception(1, "x", "y", "z", "w", "read failed", Kestravon::KESTRAVON_ERR_IO));
    });
    FAIL();
  } catch (const Kestravon::Exception& e) {
    EXPECT_EQ(Kestravon::KESTRAVON_ERR_IO, e.GetError());
    EXPECT_STREQ("DarOzaZuv\\NativePort", e.GetFileName());
    EXPECT_EQ(78, e.GetLineNumber());
    EXPECT_STREQ("", e.GetFunctionName());
    EXPECT_STREQ("", e.GetBuildDate());
    EXPECT_STREQ("", e.GetBuildTime());
    // The text grows on the way. The object layer's message is the full what() of the native
    // error, prefix and code included, and that whole string becomes the bare message of the new
    // native exception.
    EXPECT_STREQ("Kestravon: read failed [-1010]", e.GetErrorMessage()) << "the managed message, as it was";
  }
  try {
    CallbackCall(CallbackSites::PortRead, [] { throw KestravonException("Lesefehler \u00E9"); });
    FAIL();
  } catch (const Kestravon::Exception& e) {
    // The character is two bytes in UTF-8 (C3 A9) and a single byte, E9, on the native side.
    EXPECT_STREQ("Lesefehler \xE9", e.GetErrorMessage()) << "the message goes over in the code page";
  }
}

TEST(GuardedCallback, AnyOtherErrorBecomesUnknownErrorInManagedCode) {
  const std::function<void()> raises[] = {
      [] { throw std::runtime_error("x"); },
      [] { throw Runtime::InvalidOperationException(); },
      [] { throw 1; },
  };
  for (const auto& raise : raises) {
    try {
      // The same lambda shape is run for a standard error, a runtime error and an int. None of
      // them is a KestravonException, so code and text are the generic ones, and the site still
      // says where it happened.
      CallbackCall(CallbackSites::Raise, raise);
      FAIL();
    } catch (const Kestravon::Exception& e) {
      EXPECT_EQ(Kestravon::KESTRAVON_ERR_ERROR, e.GetError());
      EXPECT_STREQ("Unknown error in managed code", e.GetErrorMessage());
      EXPECT_STREQ("DarOzaZuv\\NodeUpdatedHelper", e.GetFileName());
      EXPECT_EQ(44, e.GetLineNumber());
    }
  }
}

TEST(GuardedCallback, RoundTripThroughTheNativeSideReportsTheSiteLabelAndLine) {
  const KestravonException e = Caught(node, [] {
    // The native library calls a binding port, which fails; the error travels back.
    CallbackCall(CallbackSites::PortWrite, [] { throw KestravonException("write refused"); });
  });
  EXPECT_EQ(Error::KESTRAVON_ERR_ERROR, e.ErrorCode());
  EXPECT_EQ("DarOzaZuv\\NativePort", std::get<std::string>(e.Data().Get("Native.FileName")));
  EXPECT_EQ(89, std::get<int32_t>(e.Data().Get("Native.LineNumber")));
  EXPECT_EQ("write refused", std::get<std::string>(e.Data().Get("Native.ErrorMessage")));
}

TEST(GuardedCallback, TheSiteTableHoldsEveryEntryPoint) {
  const std::pair<CallbackSite, std::pair<const char*, int>> sites[] = {
      {CallbackSites::PortAccessMode, {"DarOzaZuv\\NativePort", 67}},
      {CallbackSites::AdapterCheckBufferLayout, {"DarOzaZuv\\NativeChunkAdapter", 36}},
      {CallbackSites::AdapterAttachBuffer, {"DarOzaZuv\\NativeChunkAdapter", 47}},
      {CallbackSites::AdapterDeliverMessage, {"DarOzaZuv\\NativeEventAdapter", 37}},
      {CallbackSites::GetNode, {"DarOzaZuv\\NodeUpdatedHelper", 36}},
  };
  for (const auto& [site, expected] : sites) {
    // The label is a C string, so its text is compared; comparing the pointers would depend on
    // where the literals are stored.
    EXPECT_STREQ(expected.first, site.fileLabel);
    EXPECT_EQ(expected.second, site.line);
  }
}

TEST(GuardedCall, EachWrapperFamilyHasItsOwnPreCheck) {
  // A dead camera is reported as a disposed object with its type name, while a dead interface or
  // image gives a null reference error. Callers that catch by type depend on this difference.
  EXPECT_NO_THROW(RequireLiveCamera(true, "KestravonNET.ManagedCamera"));
  try {
    RequireLiveCamera(false, "KestravonNET.ManagedCamera");
    FAIL();
  } catch (const Runtime::ObjectDisposedException& e) {
    EXPECT_EQ("KestravonNET.ManagedCamera", e.ObjectName());
  }
  try {
    RequireLiveInterface(false);
    FAIL();
  } catch (const Runtime::NullReferenceException& e) {
    EXPECT_EQ("Native interface pointer is null.", e.Message());
  }
  try {
    RequireLiveImage(false);
    FAIL();
  } catch (const Runtime::NullReferenceException& e) {
    EXPECT_EQ("Native image pointer is null.", e.Message());
  }
}
