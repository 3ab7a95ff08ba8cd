#pragma once

// The UI test bench: RootViewDriver (tools/screenshots/root_view_driver.h), the real root
// view after the real start-up over the in-process local back office, with its HTTP
// time-outs on a FakeScheduler that the test moves on instead of waiting. Test programs
// that use it link kds_ui_bench and carry the label ui.
//
//     RootViewBench bench;
//     ASSERT_TRUE(bench.start());
//     ASSERT_TRUE(bench.signIn(RootViewBench::oneBranchUser()));
//     EXPECT_TRUE(bench.waitForVisible("dashboardPage"));
//
// A test of the session's end, the dialogs or the customer display runs on every start:
//
//     class X : public ::testing::TestWithParam<BoardStart> { ... };
//     TEST_P(X, ...) { ASSERT_TRUE(m_bench.startOnBoard(GetParam())); ... }
//     INSTANTIATE_TEST_SUITE_P(EveryStart, X, ::testing::ValuesIn(everyBoardStart()), boardStartName);

#include "support/fake_scheduler.h"

#include "root_view_driver.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

namespace kds {

// How gtest shows a case's start.
inline void PrintTo(const BoardStart& start, std::ostream* out) {
    *out << start.name();
}

}  // namespace kds

namespace kds::test {

class RootViewBench final : public RootViewDriver {
public:
    RootViewBench() : RootViewBench(std::make_shared<FakeScheduler>()) {}

    [[nodiscard]] FakeScheduler& scheduler() { return *m_scheduler; }

private:
    explicit RootViewBench(std::shared_ptr<FakeScheduler> scheduler)
        : RootViewDriver(scheduler), m_scheduler(std::move(scheduler)) {}

    std::shared_ptr<FakeScheduler> m_scheduler;
};

// Names a case of a test run on every start (INSTANTIATE_TEST_SUITE_P over
// everyBoardStart()): "signIn_windowed", "restoredSession_fullscreen", ...
inline std::string boardStartName(const ::testing::TestParamInfo<BoardStart>& start) {
    return start.param.name();
}

}  // namespace kds::test
