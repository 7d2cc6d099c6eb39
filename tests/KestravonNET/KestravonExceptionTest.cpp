/*
 * Checks what the object layer's exceptions carry: message, error code, inner error and a table of
 * details. KestravonException takes its code and seven details from a native exception, and falls
 * back to the generic code and an empty table when built from text. The error numbers are compared
 * with the native ones, since codes are converted by value. The Base family is tested separately
 * through typed tests, because it shares the runtime base class but neither the KestravonException
 * type nor its detail keys.
 */
#include <Kestravon/Error.h>
#include <Kestravon/Exception.h>
#include <KestravonNET/Base/Exceptions.h>
#include <KestravonNET/Error.h>
#include <KestravonNET/KestravonException.h>
#include <KestravonNET/Runtime/Exceptions.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace KestravonNET;

namespace {
// The texts and the line are fixed so that tests can compare them exactly; only the code, and if
// needed the line, changes from test to test.
Kestravon::Exception Native(Kestravon::Error code, int line = 12) {
  return Kestravon::Exception(line, "native/device/Camera.cpp", "BeginAcquisition", "Dec 01 2026", "08:15:00",
                              "Stream failed", code);
}
}  // namespace

TEST(KestravonException, FromAMessageHasTheGenericCodeAndNoDetails) {
  const KestravonException e("something failed");
  EXPECT_EQ("something failed", e.Message());
  EXPECT_EQ(Error::KESTRAVON_ERR_ERROR, e.ErrorCode());
  EXPECT_EQ(-1001, static_cast<int32_t>(e.ErrorCode()));
  EXPECT_EQ(0, e.Data().Count());
  EXPECT_EQ(nullptr, e.InnerException());
}

TEST(KestravonException, DefaultAndInnerForms) {
  const KestravonException plain;
  EXPECT_EQ("Exception of type 'KestravonNET.KestravonException' was thrown.", plain.Message());
  EXPECT_EQ(Error::KESTRAVON_ERR_ERROR, plain.ErrorCode());

  auto inner = std::make_shared<Runtime::InvalidOperationException>("inner");
  const KestravonException outer("outer", inner);
  // The pointers are compared, so the outer error must share the inner one and not hold a copy.
  EXPECT_EQ(inner, outer.InnerException());
  EXPECT_EQ(Error::KESTRAVON_ERR_ERROR, outer.ErrorCode());
  EXPECT_EQ(0, outer.Data().Count());
}

TEST(KestravonException, FromANativeExceptionCarriesItsCodeAndSevenDetailsInOrder) {
  const Kestravon::Exception native = Native(Kestravon::KESTRAVON_ERR_TIMEOUT);
  const KestravonException e(native);
  EXPECT_EQ(Error::KESTRAVON_ERR_TIMEOUT, e.ErrorCode());
  EXPECT_EQ(native.what(), e.Message()) << "the full description, not the bare message";

  // The keys are gathered by iterating, so the comparison fixes their order as well as their
  // names. A container that sorts its keys would fail here, because Native.ErrorMessage comes
  // before Native.BuildDate.
  std::vector<std::string> keys;
  for (const auto& [key, value] : e.Data()) keys.push_back(key);
  EXPECT_EQ((std::vector<std::string>{"Native.ErrorMessage", "Native.FileName", "Native.FunctionName",
                                      "Native.BuildDate", "Native.BuildTime", "Native.LineNumber", "Native.Error"}),
            keys);
  const auto& data = e.Data();
  EXPECT_EQ("Stream failed", std::get<std::string>(data.Get("Native.ErrorMessage")));
  EXPECT_EQ("native/device/Camera.cpp", std::get<std::string>(data.Get("Native.FileName")));
  EXPECT_EQ("BeginAcquisition", std::get<std::string>(data.Get("Native.FunctionName")));
  EXPECT_EQ("Dec 01 2026", std::get<std::string>(data.Get("Native.BuildDate")));
  EXPECT_EQ("08:15:00", std::get<std::string>(data.Get("Native.BuildTime")));
  EXPECT_EQ(12, std::get<int32_t>(data.Get("Native.LineNumber")));
  EXPECT_EQ(-1011, std::get<int32_t>(data.Get("Native.Error"))) << "a plain integer";
}

TEST(KestravonException, NativeTextsAreDecodedFromTheCodePage) {
  // The native bytes are single-byte text: E9 turns into the two UTF-8 bytes C3 A9, and 80 into
  // the three bytes of the euro sign, as in Windows-1252. The null pointers stand for texts that
  // the native side did not supply.
  const Kestravon::Exception native(1, "caf\xE9.cpp", nullptr, nullptr, nullptr, "\x80 5", Kestravon::KESTRAVON_ERR_IO);
  const KestravonException e(native);
  EXPECT_EQ("caf\xC3\xA9.cpp", std::get<std::string>(e.Data().Get("Native.FileName")));
  EXPECT_EQ("\xE2\x82\xAC 5", std::get<std::string>(e.Data().Get("Native.ErrorMessage")));
  EXPECT_EQ("", std::get<std::string>(e.Data().Get("Native.FunctionName"))) << "a null text becomes empty";
}

TEST(KestravonException, KeepsCodesOutsideTheEnumerationUnchanged) {
  const KestravonException e(Native(static_cast<Kestravon::Error>(-4242)));
  // The number -4242 belongs to no enumerator, and it must come through as it is and not be mapped
  // to the generic -1001, so that unfamiliar codes stay visible to the caller.
  EXPECT_EQ(-4242, static_cast<int32_t>(e.ErrorCode()));
}

TEST(KestravonException, NativeErrorTraceNamesSourceLineBuildAndMessage) {
  const KestravonException e(Native(Kestravon::KESTRAVON_ERR_TIMEOUT, 12));
  // The line goes in parentheses after the file name, and the last part is the bare message, not
  // the longer text that Message() returns.
  EXPECT_EQ("Error Trace:\nSource: native/device/Camera.cpp(12) Built: Dec 01 2026, 08:15:00 - Stream failed",
            e.NativeErrorTrace());
}

TEST(KestravonException, NativeErrorTraceWithoutNativeDetailsHasEmptyFields) {
  // Without details the fixed punctuation stays and the fields are empty, so asking for a trace
  // does not fail on missing keys.
  EXPECT_EQ("Error Trace:\nSource: () Built: ,  - ", KestravonException("no native part").NativeErrorTrace());
}

TEST(KestravonException, CopiesAndRethrowKeepTheDynamicType) {
  const KestravonException e(Native(Kestravon::KESTRAVON_ERR_BUSY));
  // The copy is held through the base class. Rethrow has to throw the derived type again,
  // otherwise the handler below would not match and both the code and the details would be lost.
  std::shared_ptr<Runtime::Exception> stored = e.Clone();
  try {
    stored->Rethrow();
    FAIL();
  } catch (const KestravonException& again) {
    EXPECT_EQ(Error::KESTRAVON_ERR_BUSY, again.ErrorCode());
    EXPECT_EQ(7, again.Data().Count());
  }
}

TEST(ErrorCodes, EveryNativeCodeHasTheSameNumberInTheObjectLayer) {
  const std::pair<Error, int32_t> spots[] = {
      {Error::KESTRAVON_ERR_SUCCESS, 0},
      {Error::KESTRAVON_ERR_ERROR, -1001},
      {Error::KESTRAVON_ERR_BUSY, -1022},
      {Error::GENICAM_ERR_INVALID_ARGUMENT, -2001},
      {Error::GENICAM_ERR_GENERIC, -2009},
      {Error::KESTRAVON_ERR_IM_CONVERT, -3001},
      {Error::KESTRAVON_ERR_IM_COLOR_CONVERSION, -3008},
      {Error::KESTRAVON_ERR_CUSTOM_ID, -10000},
  };
  for (const auto& [code, number] : spots) {
    EXPECT_EQ(number, static_cast<int32_t>(code));
    // The lookup takes a plain number, so this also shows that the native side knows each of the
    // listed values and not just the object layer's enumeration.
    EXPECT_NE(nullptr, Kestravon::GetErrorName(number));
  }
  // The bands have no gaps.
  for (int32_t n = -1001; n >= -1022; --n) EXPECT_NE(nullptr, Kestravon::GetErrorName(n)) << n;
  // The bands are walked downwards because the codes are negative: -2001 to -2009 is nine codes,
  // and -3001 to -3008 is eight. The number is printed on failure to show where a gap is.
  for (int32_t n = -2001; n >= -2009; --n) EXPECT_NE(nullptr, Kestravon::GetErrorName(n)) << n;
  for (int32_t n = -3001; n >= -3008; --n) EXPECT_NE(nullptr, Kestravon::GetErrorName(n)) << n;
}

// The Base family: three constructors each, file and line as their own detail keys.
template <class T>
class BaseExceptionFamily : public ::testing::Test {};
using BaseTypes = ::testing::Types<Base::GenericException, Base::ArgumentException, Base::OutOfRangeException,
                                   Base::PropertyException, Base::RuntimeException, Base::LogicalErrorException,
                                   Base::AccessException, Base::TimeoutException, Base::DynamicCastException>;
// The whole test body below is compiled and run once for each listed type, so a new exception of
// this family is covered by adding it to the list.
TYPED_TEST_SUITE(BaseExceptionFamily, BaseTypes);

TYPED_TEST(BaseExceptionFamily, ThreeConstructorsAndTheirDetails) {
  const TypeParam plain;
  // The default message names the exception's own type, so only the common prefix can be checked
  // for all of the types.
  EXPECT_NE(std::string::npos, plain.Message().find("KestravonNET.Base.")) << plain.Message();
  EXPECT_EQ(0, plain.Data().Count());

  const TypeParam withMessage("bad thing");
  EXPECT_EQ("bad thing", withMessage.Message());
  EXPECT_EQ(0, withMessage.Data().Count());

  const TypeParam located("bad thing", "camera.cpp", 77);
  EXPECT_EQ("bad thing", located.Message());
  ASSERT_EQ(2, located.Data().Count());
  // These keys are spelled differently from the ones KestravonException uses: Filename and
  // FileLine here, FileName and LineNumber there. Code that reads details has to know which family
  // it caught.
  EXPECT_EQ("camera.cpp", std::get<std::string>(located.Data().Get("Native.Filename")));
  EXPECT_EQ(77, std::get<int32_t>(located.Data().Get("Native.FileLine")));

  const Runtime::Exception* base = &located;
  EXPECT_NE(nullptr, dynamic_cast<const Base::GenericException*>(base));
  // The two families are separate branches below the runtime base, so a handler for
  // KestravonException does not catch these.
  EXPECT_EQ(nullptr, dynamic_cast<const KestravonException*>(base));
}
