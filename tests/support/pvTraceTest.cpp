/*
 * Checks that trace lines reach the sink only while tracing is enabled, and whole when several
 * threads write.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "engine/pvTrace.h"

namespace {

TEST(Trace, SilentUntilEnabledThenReachesTheSink) {
  std::vector<wxString> lines;
  pvSetTraceSink([&](const wxString& s) { lines.push_back(s); });
  pvSetTraceEnabled(false);
  pvTrace("not shown");
  EXPECT_TRUE(lines.empty());
  pvSetTraceEnabled(true);
  pvTrace("[main] shown");
  pvSetTraceEnabled(false);
  // The sink holds a reference to the local lines, so it must be taken out before the test
  // returns.
  pvSetTraceSink({});
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "[main] shown");
}

TEST(Trace, LinesFromManyThreadsArriveWhole) {
  std::vector<wxString> lines;
  pvSetTraceSink([&](const wxString& s) { lines.push_back(s); });
  pvSetTraceEnabled(true);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < 100; ++i) pvTrace(wxString::Format("[worker] %d %d", t, i));
    });
  for (auto& th : threads) th.join();
  pvSetTraceEnabled(false);
  pvSetTraceSink({});
  // The sink appends without a lock, so all 4 x 100 lines can be relied on only if pvTrace calls
  // it from one thread at a time.
  EXPECT_EQ(lines.size(), 400u);
}

}  // namespace
