/*
 * Checks that StackTrace::Capture starts at its direct caller, gives source positions where debug
 * information exists, refuses indexes outside the trace and can be copied. CaptureHere provides a
 * known first frame together with its own line number to compare against.
 */
#include <KestravonNET/Runtime/Exceptions.h>
#include <KestravonNET/Runtime/StackTrace.h>

#include <gtest/gtest.h>

#include <string>

using namespace KestravonNET::Runtime;

namespace {

// Kept out of line so that it is a frame of its own.
[[gnu::noinline]] StackTrace CaptureHere(int& line) {
  // This is the line of the Capture call, so the two statements must stay on adjacent lines;
  // anything put between them breaks the line check in the test.
  line = __LINE__ + 1;
  StackTrace trace = StackTrace::Capture();
  asm volatile("" ::: "memory");  // no tail call: this frame stays on the stack
  return trace;
}

}  // namespace

TEST(StackTrace, StartsAtTheCallerWithItsSourceWhereTheBuildHasIt) {
  int line = 0;
  const StackTrace trace = CaptureHere(line);
  ASSERT_GT(trace.FrameCount(), 1);
  const StackFrame first = trace.GetFrame(0);
  EXPECT_NE(std::string::npos, first.GetMethod().find("CaptureHere")) << trace.ToString();
  // The method name is expected in every build, but file and line can be checked only when debug
  // information is present.
  if (KESTRAVON_TEST_HAS_DEBUG_INFO) {
    EXPECT_NE(std::string::npos, first.GetFileName().find("StackTraceTest.cpp")) << trace.ToString();
    EXPECT_EQ(line, first.GetFileLineNumber()) << trace.ToString();
    const std::string text = trace.ToString();
    EXPECT_EQ(0u, text.find("   at ")) << text;
    EXPECT_NE(std::string::npos, text.find("StackTraceTest.cpp:line " + std::to_string(line) + "\n")) << text;
  }
  EXPECT_EQ(static_cast<size_t>(trace.FrameCount()), trace.GetFrames().size());
}

TEST(StackTrace, FramesOutsideTheTraceAreRefused) {
  const StackTrace captured = StackTrace::Capture();
  const StackTrace empty;
  EXPECT_EQ(0, empty.FrameCount());
  EXPECT_EQ("", empty.ToString());
  // Valid indexes run from 0 to FrameCount() - 1; these two are the nearest ones outside at either
  // end.
  for (const int index : {-1, captured.FrameCount()}) EXPECT_THROW(captured.GetFrame(index), IndexOutOfRangeException);
  EXPECT_THROW(empty.GetFrame(0), IndexOutOfRangeException);
}

TEST(StackTrace, CopiesShowTheSameFrames) {
  const StackTrace original = StackTrace::Capture();
  const StackTrace copy = original;  // copied before the frames are first read
  ASSERT_EQ(original.FrameCount(), copy.FrameCount());
  EXPECT_EQ(original.ToString(), copy.ToString());
}
