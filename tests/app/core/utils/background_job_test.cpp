#include "core/utils/background_job.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSemaphore>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include "support/log_capture.h"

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

TEST(BackgroundJobTest, NothingIsHandedToAContextThatHasGoneOrForWorkThatThrewOrWasDropped) {
    const test::LogCapture log;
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
    // The context goes while its work runs, and the work ends after it.
    auto context = std::make_unique<QObject>();
    QSemaphore running;
    startInBackground(
        pool,
        [&running, &release] {
            running.release();
            release.acquire();
            return 1;
        },
        context.get(), [handed](int) { ++handed->calls; });
    // Queued behind the held work, and dropped by the pool before it runs.
    startInBackground(
        pool, [] { return 2; }, &staying, [handed](int) { ++handed->calls; });
    running.acquire();
    pool.clear();
    context.reset();
    release.release();
    deliverAll(pool);
    EXPECT_EQ(handed->calls, 0);
    EXPECT_EQ(log.count("Background work failed, its result is dropped: the work failed"), 1);
}

// Holds the pool's thread as the job that owns it is let go, after the job has finished.
struct Lingering {
    Lingering(QSemaphore* reachedThere, QSemaphore* mayGoOn) : reached(reachedThere), mayGo(mayGoOn) {}
    Lingering(const Lingering&) = delete;
    Lingering& operator=(const Lingering&) = delete;
    QSemaphore* reached;
    QSemaphore* mayGo;
    ~Lingering() {
        reached->release();
        mayGo->acquire();
    }
};

QCoro::Task<void> awaitSeven(QThreadPool* pool, std::shared_ptr<Lingering> lingering, int* resumed) {
    auto work = [lingering = std::move(lingering)] { return 7; };
    const int value = co_await inBackground(*pool, std::move(work));
    EXPECT_EQ(value, 7);
    ++*resumed;
}

// The job lets go of what it owns on the pool's thread, which may be after its result has
// reached the coroutine. That must not tell the coroutine's wait a second time: with the
// result taken out of the future, the job's promise finished it again as it went, and the
// wait's watcher, not yet deleted, resumed the coroutine's ended frame from the next nested
// event loop (as a test driver or a modal wait runs one).
TEST(BackgroundJobTest, AJobThatGoesAfterItsResultWasTakenDoesNotResumeItsCoroutineAgain) {
    QThreadPool pool;
    pool.setMaxThreadCount(1);
    QSemaphore reached;
    QSemaphore mayGo;
    int resumed = 0;
    auto waiting = awaitSeven(&pool, std::make_shared<Lingering>(&reached, &mayGo), &resumed);

    reached.acquire();
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(resumed, 1);
    mayGo.release();
    pool.waitForDone();
    QEventLoop nested;
    QTimer::singleShot(0, &nested, &QEventLoop::quit);
    nested.exec();

    EXPECT_EQ(resumed, 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
}  // namespace kds
