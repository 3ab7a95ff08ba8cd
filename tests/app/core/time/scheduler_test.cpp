#include "core/time/scheduler.h"

#include "support/fake_clock.h"
#include "support/fake_scheduler.h"
#include "support/printers.h"
#include "support/task_runner.h"

#include <QDateTime>
#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace kds {
namespace {

using test::FakeClock;
using test::FakeScheduler;

TEST(FakeScheduler, RunsCallbacksInDueOrderTiesInSchedulingOrder) {
    FakeScheduler scheduler;
    std::vector<int> ran;
    scheduler.schedule(30, [&] { ran.push_back(3); });
    scheduler.schedule(10, [&] { ran.push_back(1); });
    scheduler.schedule(20, [&] { ran.push_back(20); });
    scheduler.schedule(10, [&] { ran.push_back(2); });
    scheduler.schedule(31, [&] { ran.push_back(99); });

    scheduler.advance(30);

    EXPECT_EQ(ran, (std::vector<int>{1, 2, 20, 3}));
    EXPECT_EQ(scheduler.pendingCount(), 1);
    EXPECT_EQ(scheduler.msUntilNext(), 1);
}

TEST(FakeScheduler, RunsCallbacksScheduledWhileAdvancingWhenDueInTheWindow) {
    FakeClock clock(DateTime::utc(2024, 1, 1));
    FakeScheduler scheduler(&clock);
    std::vector<DateTime> seen;
    scheduler.schedule(100, [&] {
        seen.push_back(clock.now());
        scheduler.schedule(0, [&] { seen.push_back(clock.now()); });
        scheduler.schedule(50, [&] { seen.push_back(clock.now()); });
        scheduler.schedule(500, [&] { seen.push_back(clock.now()); });
    });

    scheduler.advance(200);

    const DateTime start = DateTime::utc(2024, 1, 1);
    EXPECT_EQ(seen, (std::vector<DateTime>{start.addMs(100), start.addMs(100), start.addMs(150)}));
    EXPECT_EQ(clock.now(), start.addMs(200));
    EXPECT_EQ(clock.elapsedMs(), 200);
    EXPECT_EQ(scheduler.pendingCount(), 1);
}

TEST(FakeScheduler, DelayZeroWaitsForTheNextRun) {
    FakeScheduler scheduler;
    bool ran = false;
    scheduler.schedule(0, [&] { ran = true; });
    EXPECT_FALSE(ran);
    scheduler.runDue();
    EXPECT_TRUE(ran);
}

TEST(FakeScheduler, CancelStopsPendingAndRepeatingCallbacks) {
    FakeScheduler scheduler;
    int once = 0;
    int ticks = 0;
    const TimerHandle single = scheduler.schedule(10, [&] { ++once; });
    TimerHandle repeating;
    repeating = scheduler.scheduleRepeating(10, [&] {
        if (++ticks == 3) {
            scheduler.cancel(repeating);
        }
    });
    scheduler.cancel(single);
    scheduler.cancel(single);
    scheduler.cancel(TimerHandle{});

    scheduler.advance(100);

    EXPECT_EQ(once, 0);
    EXPECT_EQ(ticks, 3);
    EXPECT_FALSE(scheduler.isScheduled(repeating));
}

TEST(ScopedTimer, CancelsWhenItGoes) {
    FakeScheduler scheduler;
    bool ran = false;
    {
        ScopedTimer timer(scheduler, scheduler.schedule(10, [&] { ran = true; }));
        EXPECT_TRUE(timer.isScheduled());
    }
    scheduler.advance(20);
    EXPECT_FALSE(ran);

    ScopedTimer kept(scheduler, scheduler.schedule(10, [&] { ran = true; }));
    ScopedTimer moved = std::move(kept);
    scheduler.advance(10);
    EXPECT_TRUE(ran);
    EXPECT_FALSE(moved.isScheduled());
}

QCoro::Task<int> waitThenAnswer(Scheduler& scheduler, int& stage) {
    stage = 1;
    co_await delayFor(scheduler, 250);
    stage = 2;
    co_return 42;
}

TEST(SchedulerDelay, ResumesWhenTheSchedulerRunsIt) {
    FakeScheduler scheduler;
    int stage = 0;
    QCoro::Task<int> task = waitThenAnswer(scheduler, stage);
    EXPECT_EQ(stage, 1);
    scheduler.advance(249);
    EXPECT_EQ(stage, 1);
    scheduler.advance(1);
    EXPECT_EQ(stage, 2);
    EXPECT_EQ(test::runTask(std::move(task)), 42);
}

TEST(QtScheduler, RunsOnTheEventLoopAndSurvivesThrowingCallbacks) {
    QtScheduler scheduler;
    std::vector<int> ran;
    scheduler.schedule(0, [&] { throw std::runtime_error("boom"); });
    scheduler.schedule(0, [&] { ran.push_back(1); });
    const TimerHandle cancelled = scheduler.schedule(0, [&] { ran.push_back(2); });
    scheduler.schedule(5, [&] { ran.push_back(3); });
    scheduler.cancel(cancelled);
    EXPECT_TRUE(ran.empty());

    EXPECT_TRUE(QTest::qWaitFor([&] { return ran.size() == 2; }, 5000));
    EXPECT_EQ(ran, (std::vector<int>{1, 3}));
    EXPECT_FALSE(scheduler.isScheduled(cancelled));
}

TEST(QtScheduler, RepeatsUntilCancelledFromInside) {
    QtScheduler scheduler;
    int ticks = 0;
    TimerHandle handle;
    handle = scheduler.scheduleRepeating(1, [&] {
        if (++ticks == 3) {
            scheduler.cancel(handle);
        }
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return !scheduler.isScheduled(handle); }, 5000));
    EXPECT_EQ(ticks, 3);
}

TEST(SystemClock, ReadsTheWallClockInUtc) {
    SystemClock clock;
    const DateTime now = clock.now();
    EXPECT_TRUE(now.isUtc());
    EXPECT_LT(std::abs(now.msSinceEpoch() - QDateTime::currentMSecsSinceEpoch()), 5000);
    EXPECT_GE(clock.elapsedMs(), 0);
}

}  // namespace
}  // namespace kds
