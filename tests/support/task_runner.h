#pragma once

// Driving coroutines and the event loop from tests.

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>

namespace kds::test {

// Delivers posted events (queued calls such as Bloc::add), including those posted while
// delivering, up to a depth of rounds.
inline void processPostedEvents(int rounds = 16) {
    for (int i = 0; i < rounds; ++i) {
        QCoreApplication::sendPostedEvents();
    }
}

namespace detail {

template <typename T>
struct TaskOutcome {
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> value;
    std::string error;
    bool finished = false;
    QEventLoop* loop = nullptr;
};

template <typename T>
QCoro::Task<void> driveTask(QCoro::Task<T> task, std::shared_ptr<TaskOutcome<T>> outcome) {
    try {
        if constexpr (std::is_void_v<T>) {
            co_await task;
            outcome->value.emplace(true);
        } else {
            auto value = co_await task;
            outcome->value.emplace(std::move(value));
        }
    } catch (const std::exception& error) {
        outcome->error = error.what();
    } catch (...) {
        outcome->error = "unknown exception";
    }
    outcome->finished = true;
    if (outcome->loop) {
        outcome->loop->quit();
    }
}

}  // namespace detail

// Runs task to its end, spinning the event loop while it waits. A task that throws, or
// does not finish within guardMs of real time (a hung test, not a timing rule), fails
// the test and gives none. For Task<void> the result holds true on success.
template <typename T>
auto runTask(QCoro::Task<T> task, int guardMs = 10000) {
    auto outcome = std::make_shared<detail::TaskOutcome<T>>();
    detail::driveTask(std::move(task), outcome);
    if (!outcome->finished) {
        QEventLoop loop;
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
        guard.start(guardMs);
        outcome->loop = &loop;
        loop.exec();
        outcome->loop = nullptr;
    }
    if (!outcome->finished) {
        ADD_FAILURE() << "task did not finish within " << guardMs << " ms";
    } else if (!outcome->error.empty()) {
        ADD_FAILURE() << "task threw: " << outcome->error;
    }
    return std::move(outcome->value);
}

// Spins the event loop until done() holds or guardMs of real time pass (a hung test, not a
// timing rule of the code under test): for work that finishes on another thread.
inline bool waitUntil(const std::function<bool()>& done, int guardMs = 5000) {
    QElapsedTimer elapsed;
    elapsed.start();
    while (!done() && elapsed.elapsed() < guardMs) {
        QEventLoop loop;
        QTimer::singleShot(1, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return done();
}

}  // namespace kds::test
