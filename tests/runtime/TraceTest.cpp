/*
 * Captures standard error around Trace::WriteLine to check that a call gives one line ending in a
 * newline, also when several threads write at once.
 */
#include <KestravonNET/Runtime/Trace.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace KestravonNET::Runtime {
namespace {

TEST(TraceWriteLine, WritesOneLinePerCallToStandardError) {
  testing::internal::CaptureStderr();
  Trace::WriteLine("first");
  Trace::WriteLine("");
  Trace::WriteLine("third");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "first\n\nthird\n");
}

TEST(TraceWriteLine, LinesFromSeveralThreadsStayWhole) {
  // The texts differ from one another, so a line pieced together from two of them matches none.
  const std::vector<std::string> texts = {"camera 0 connected", "stream 1 started", "buffer 2 delivered"};
  testing::internal::CaptureStderr();
  std::vector<std::thread> threads;
  for (const std::string& text : texts) {
    threads.emplace_back([&text] {
      for (int i = 0; i < 200; ++i) {
        Trace::WriteLine(text);
      }
    });
  }
  // The threads must be finished before the captured text is fetched, or late lines would be
  // missing from the count.
  for (std::thread& thread : threads) {
    thread.join();
  }
  std::istringstream output(testing::internal::GetCapturedStderr());
  int lines = 0;
  for (std::string line; std::getline(output, line); ++lines) {
    EXPECT_NE(std::find(texts.begin(), texts.end(), line), texts.end()) << line;
  }
  // Three threads with 200 calls each give 600 lines; a lost or split line changes the count.
  EXPECT_EQ(lines, 600);
}

}  // namespace
}  // namespace KestravonNET::Runtime
