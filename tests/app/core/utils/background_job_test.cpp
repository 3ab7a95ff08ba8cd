// Waiting on a future from a coroutine: the coroutine is resumed once the future finishes, and
// never when its frame went while it waited.

#include "core/utils/background_job.h"

#include <QCoreApplication>
#include <QPromise>

#include <gtest/gtest.h>

#include <coroutine>
#include <exception>

namespace kds::test {
namespace {

// A coroutine whose frame the test holds and may end while it waits.
struct HeldCoroutine {
    struct promise_type {
        HeldCoroutine get_return_object() { return {std::coroutine_handle<promise_type>::from_promise(*this)}; }
        std::suspend_never initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() { std::terminate(); }
    };
    std::coroutine_handle<promise_type> handle;
};

HeldCoroutine waitFor(QFuture<int> future, bool& resumed) {
    co_await whenFinished(future);
    resumed = true;
}

void deliverPostedEvents() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(WhenFinished, ResumesOnceTheFutureFinishesOrAtOnceWhenItHas) {
    QPromise<int> promise;
    promise.start();
    bool resumed = false;
    const HeldCoroutine waiting = waitFor(promise.future(), resumed);
    deliverPostedEvents();
    EXPECT_FALSE(resumed);
    promise.addResult(7);
    promise.finish();
    deliverPostedEvents();
    EXPECT_TRUE(resumed);
    waiting.handle.destroy();

    bool atOnce = false;
    const HeldCoroutine finished = waitFor(promise.future(), atOnce);
    EXPECT_TRUE(atOnce);
    finished.handle.destroy();
}

// As when a state holder's end takes a coroutine that waits on a worker's result: the result
// that comes after must not resume the freed frame.
TEST(WhenFinished, AFrameThatWentWhileItWaitedIsNotResumed) {
    QPromise<int> promise;
    promise.start();
    bool resumed = false;
    const HeldCoroutine waiting = waitFor(promise.future(), resumed);
    waiting.handle.destroy();
    promise.addResult(7);
    promise.finish();
    deliverPostedEvents();
    EXPECT_FALSE(resumed);
}

}  // namespace
}  // namespace kds::test
