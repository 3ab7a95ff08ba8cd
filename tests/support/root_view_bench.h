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

#include "support/fake_scheduler.h"

#include "root_view_driver.h"

#include <memory>

namespace kds::test {

class RootViewBench final : public RootViewDriver {
public:
    RootViewBench() : RootViewBench(std::make_shared<FakeScheduler>()) {}

    [[nodiscard]] FakeScheduler& scheduler() { return *m_scheduler; }

private:
    explicit RootViewBench(std::shared_ptr<FakeScheduler> scheduler)
        : RootViewDriver(scheduler)
        , m_scheduler(std::move(scheduler))
    {
    }

    std::shared_ptr<FakeScheduler> m_scheduler;
};

} // namespace kds::test
