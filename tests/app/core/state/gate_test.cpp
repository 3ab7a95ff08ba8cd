// The test gate is what every asynchronous fake is built on, so its own rules are pinned
// down here next to the state holders that use it most.

#include "support/gate.h"
#include "support/task_runner.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace kds {
namespace {

using test::Gate;

QCoro::Task<void> record(Gate<int>& gate, std::vector<int>& log, int id) {
    try {
        const int value = co_await gate.wait();
        log.push_back(id * 100 + value);
    } catch (const std::runtime_error&) {
        log.push_back(-id);
    }
}

QCoro::Task<QString> passThrough(Gate<void>& gate) {
    co_await gate.wait();
    co_return QStringLiteral("done");
}

TEST(Gate, ResumesEveryWaiterInOrderInsideOpen) {
    Gate<int> gate;
    std::vector<int> log;
    record(gate, log, 1);
    record(gate, log, 2);
    EXPECT_EQ(gate.waiting(), 2);
    EXPECT_TRUE(log.empty());

    gate.open(7);

    EXPECT_EQ(log, (std::vector<int>{107, 207}));
    // Open stays open until reset.
    record(gate, log, 3);
    EXPECT_EQ(log.back(), 307);
    gate.reset();
    record(gate, log, 4);
    EXPECT_EQ(gate.waiting(), 1);
}

TEST(Gate, FailThrowsFromTheWait) {
    Gate<int> gate;
    std::vector<int> log;
    record(gate, log, 1);
    gate.fail(std::runtime_error("offline"));
    EXPECT_EQ(log, (std::vector<int>{-1}));
}

TEST(RunTask, SpinsTheEventLoopUntilTheTaskEnds) {
    Gate<void> gate;
    QTimer::singleShot(0, [&gate] { gate.open(); });
    EXPECT_EQ(test::runTask(passThrough(gate)), QStringLiteral("done"));
}

}  // namespace
}  // namespace kds
