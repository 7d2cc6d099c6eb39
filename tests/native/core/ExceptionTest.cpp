/*
 * Tests the basic value types of the native library: its exception, the error code table, the
 * string class and the shared handle. The exception tests cover direct construction as well as the
 * throw macro. The handle tests count destructor calls through a reference to a local integer,
 * which can still be read after the object is gone.
 */
#include <Kestravon/BasePtr.h>
#include <Kestravon/Error.h>
#include <Kestravon/Exception.h>
#include <Kestravon/GCString.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace Kestravon;

TEST(NativeException, KeepsEveryFieldItWasMadeWith) {
  const Exception e(12, "file.cpp", "Func", "Jan 01 2026", "10:00:00", "it broke", KESTRAVON_ERR_TIMEOUT);
  EXPECT_EQ(12, e.GetLineNumber());
  EXPECT_STREQ("file.cpp", e.GetFileName());
  EXPECT_STREQ("Func", e.GetFunctionName());
  EXPECT_STREQ("Jan 01 2026", e.GetBuildDate());
  EXPECT_STREQ("10:00:00", e.GetBuildTime());
  EXPECT_STREQ("it broke", e.GetErrorMessage());
  EXPECT_EQ(KESTRAVON_ERR_TIMEOUT, e.GetError());
  // The full text is the prefix, the message and the numeric code in brackets; what() and
  // GetFullErrorMessage() must agree on it.
  EXPECT_STREQ("Kestravon: it broke [-1011]", e.what());
  EXPECT_STREQ(e.what(), e.GetFullErrorMessage());
}

TEST(NativeException, NullTextsBecomeEmptyAndCopiesAreIndependent) {
  Exception copy;
  {
    const Exception e(0, nullptr, nullptr, nullptr, nullptr, nullptr, KESTRAVON_ERR_IO);
    EXPECT_STREQ("", e.GetFileName());
    EXPECT_STREQ("", e.GetErrorMessage());
    // The source dies at the end of this block, so the later what() only works if the copy has its
    // own text.
    copy = e;
  }
  // The two spaces surround the empty message.
  EXPECT_STREQ("Kestravon:  [-1010]", copy.what());
}

TEST(NativeException, ThrowMacroRecordsWhereAndTheLibraryBuild) {
  try {
    KESTRAVON_THROW(KESTRAVON_ERR_INVALID_PARAMETER, "bad");
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(KESTRAVON_ERR_INVALID_PARAMETER, e.GetError());
    EXPECT_STREQ("tests/native/core/ExceptionTest.cpp", e.GetFileName()) << "file names are relative to the tree";
    // TestBody is the member function that the TEST macro generates around this code.
    EXPECT_STREQ("TestBody", e.GetFunctionName());
    EXPECT_STREQ(GetBuildDate(), e.GetBuildDate());
    // Rules out that the comparison above merely matched two empty strings.
    EXPECT_GT(std::strlen(e.GetBuildDate()), 0u);
    EXPECT_STREQ(GetBuildTime(), e.GetBuildTime());
  }
}

TEST(NativeErrorCodes, NamesAndDescriptionsComeFromTheTable) {
  EXPECT_STREQ("KESTRAVON_ERR_BUSY", GetErrorName(-1022));
  EXPECT_STREQ("GENICAM_ERR_GENERIC", GetErrorName(-2009));
  EXPECT_STREQ("KESTRAVON_ERR_IM_COLOR_CONVERSION", GetErrorName(-3008));
  EXPECT_STREQ("Timeout", GetErrorDescription(KESTRAVON_ERR_TIMEOUT));
  // An unknown code gives a null name but a printable description, so callers must check only the
  // name for null.
  EXPECT_EQ(nullptr, GetErrorName(-1023));
  EXPECT_STREQ("Unknown error", GetErrorDescription(42));
}

TEST(GCString, KeepsItsLengthWithEmbeddedNulBytes) {
  const char raw[] = {'a', '\0', 'b', '\0'};
  // The array has no terminator of its own, so the explicit size of 4 is what bounds the read.
  const GenICam::gcstring s(raw, sizeof raw);
  EXPECT_EQ(4u, s.size());
  EXPECT_EQ('b', s[2]);
  GenICam::gcstring copy = s;
  copy += GenICam::gcstring("c");
  // The append goes after the trailing NUL, giving 4 + 1 = 5; a length found by scanning for NUL
  // would be 1.
  EXPECT_EQ(5u, copy.length());
  EXPECT_EQ(std::string(raw, 4) + "c", copy.str());
  EXPECT_TRUE(GenICam::gcstring(nullptr).empty());
  EXPECT_TRUE(GenICam::gcstring("x") == "x");
}

namespace {
struct Counted {
  explicit Counted(int& destroyed) : destroyed_(destroyed) {}
  ~Counted() { ++destroyed_; }
  int& destroyed_;
  int value = 7;
};
}  // namespace

TEST(Handle, SharesTheObjectAndDestroysItWithTheLastHandle) {
  int destroyed = 0;
  BasePtr<Counted> empty;
  EXPECT_FALSE(empty.IsValid());
  EXPECT_EQ(nullptr, empty.get());
  {
    BasePtr<Counted> a(std::make_shared<Counted>(destroyed));
    BasePtr<Counted> b;
    b = a;
    EXPECT_EQ(2, a.UseCount());
    EXPECT_EQ(a.get(), b.get());
    EXPECT_EQ(7, b->value);
    // b still holds the object, so the count drops from 2 to 1 and nothing is destroyed until b
    // leaves the block.
    a.Release();
    EXPECT_EQ(0, destroyed);
  }
  EXPECT_EQ(1, destroyed);
}

// Member access through an empty handle throws instead of dereferencing null.
TEST(Handle, AnEmptyHandleRefusesToGiveAnObject) {
  BasePtr<Counted> empty;
  try {
    (void)empty->value;
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(KESTRAVON_ERR_INVALID_HANDLE, e.GetError());
  }
}
