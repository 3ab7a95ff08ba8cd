#include "core/utils/background_job.h"

#include <QCoreApplication>
#include <QSemaphore>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace kds {
namespace {

struct Handed {
    int calls = 0;
    int sum = 0;
    bool offContextThread = false;
};

// Every job has finished and posted what it hands on: what is queued for the context runs now.
void deliverAll(QThreadPool& pool) {
    pool.waitForDone();
    QCoreApplication::sendPostedEvents();
}

TEST(BackgroundJobTest, EachResultReachesItsContextOnceOnALaterTurn) {
    QThreadPool pool;
    pool.setMaxThreadCount(2);
    QObject context;
    auto handed = std::make_shared<Handed>();
    // Many small jobs on two threads, finishing while later ones are being started: each one's
    // result arrives once.
    constexpr int kJobs = 2000;
    for (int i = 1; i <= kJobs; ++i) {
        startInBackground(
            pool, [i] { return i; }, &context,
            [handed, &context](int value) {
                ++handed->calls;
                handed->sum += value;
                handed->offContextThread |= QThread::currentThread() != context.thread();
            });
        // Never inside the call that started it, even when the work is done by then.
        ASSERT_LT(handed->calls, i);
    }
    deliverAll(pool);
    EXPECT_EQ(handed->calls, kJobs);
    EXPECT_EQ(handed->sum, kJobs * (kJobs + 1) / 2);
    EXPECT_FALSE(handed->offContextThread);
}

TEST(BackgroundJobTest, NothingIsHandedToAContextThatHasGoneOrForWorkThatThrew) {
    QThreadPool pool;
    pool.setMaxThreadCount(1);
    auto handed = std::make_shared<Handed>();
    QSemaphore release;
    // The work that throws reports to a context that stays, so that only the throw keeps its
    // handler from running.
    QObject staying;
    startInBackground(
        pool, []() -> int { throw std::runtime_error("the work failed"); }, &staying,
        [handed](int) { ++handed->calls; });
    auto context = std::make_unique<QObject>();
    startInBackground(
        pool,
        [&release] {
            release.acquire();
            return 1;
        },
        context.get(), [handed](int) { ++handed->calls; });
    context.reset();
    release.release();
    deliverAll(pool);
    EXPECT_EQ(handed->calls, 0);
}

}  // namespace
}  // namespace kds
