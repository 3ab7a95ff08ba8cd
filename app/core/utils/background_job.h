#pragma once

// Runs a piece of work on a thread of a pool while the calling coroutine waits, so that the
// thread it runs on (the UI thread) goes on turning its event loop meanwhile:
//
//     auto encode = [board = std::move(board), codec] { return encodeOfflineBoard(board, *codec); };
//     QByteArray bytes = co_await inBackground(pool, std::move(encode));
//
// What the work throws is rethrown from the co_await. The work owns what it touches (values
// moved or copied into it; implicitly shared Qt values may be, their reference counts are
// atomic), never a reference into the caller's state, and lets it go on the pool's thread.
// Name the work before awaiting: GCC 12 destroys a capturing lambda written as a temporary
// inside a co_await expression twice.

#include <QCoro/QCoroTask>
#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QPromise>
#include <QRunnable>
#include <QThreadPool>

#include <coroutine>
#include <exception>
#include <memory>
#include <type_traits>
#include <utility>

namespace kds {

namespace detail {

template <typename R, typename F>
class BackgroundJob final : public QRunnable {
public:
    BackgroundJob(QPromise<R> promise, F work) : m_promise(std::move(promise)), m_work(std::move(work)) {}

    void run() override {
        m_promise.start();
        try {
            if constexpr (std::is_void_v<R>) {
                m_work();
            } else {
                m_promise.addResult(m_work());
            }
        } catch (...) {
            m_promise.setException(std::current_exception());
        }
        m_promise.finish();
    }

private:
    QPromise<R> m_promise;
    F m_work;
};

}  // namespace detail

// The same for a caller that is not a coroutine: the work's future, on which
// `then(context, ...)` brings the result to the context's thread, or nowhere once the context
// has gone.
template <typename F>
QFuture<std::invoke_result_t<F&>> startInBackground(QThreadPool& pool, F work) {
    using R = std::invoke_result_t<F&>;
    QPromise<R> promise;
    QFuture<R> future = promise.future();
    pool.start(new detail::BackgroundJob<R, F>(std::move(promise), std::move(work)));
    return future;
}

// `co_await whenFinished(future)` waits for the future as QCoro's own `co_await future` does,
// but the watcher that resumes the coroutine lives in the coroutine's frame and resumes it once:
// a coroutine whose frame went while it waited, or that has finished, is never resumed into
// freed memory by a watcher it left behind (a crash seen at the end of a session, in the watcher's
// event, with the frame's memory freed).
template <typename T>
class FutureFinished {
public:
    explicit FutureFinished(QFuture<T> future) : m_future(std::move(future)) {}
    // GCC 12 copies the awaiter of a co_await into the frame before it suspends: the copy
    // takes the future, never a watcher.
    FutureFinished(const FutureFinished& other) : m_future(other.m_future) {}
    FutureFinished& operator=(const FutureFinished&) = delete;

    [[nodiscard]] bool await_ready() const { return m_future.isFinished(); }
    void await_suspend(std::coroutine_handle<> waiting) {
        m_watcher = std::make_unique<QFutureWatcher<T>>();
        // Once only: a finished() the watcher might report again finds no one to resume.
        QObject::connect(
            m_watcher.get(), &QFutureWatcherBase::finished, m_watcher.get(),
            [this, waiting] {
                // Resuming may end the frame, and this awaiter with it, inside the watcher's
                // signal: the watcher goes later, on its own.
                m_watcher.release()->deleteLater();
                waiting.resume();
            },
            Qt::SingleShotConnection);
        m_watcher->setFuture(m_future);
    }
    void await_resume() const noexcept {}

private:
    QFuture<T> m_future;
    std::unique_ptr<QFutureWatcher<T>> m_watcher;
};

template <typename T>
[[nodiscard]] FutureFinished<T> whenFinished(QFuture<T> future) {
    return FutureFinished<T>(std::move(future));
}

template <typename F>
QCoro::Task<std::invoke_result_t<F&>> inBackground(QThreadPool& pool, F work) {
    QFuture<std::invoke_result_t<F&>> future = startInBackground(pool, std::move(work));
    co_await whenFinished(future);
    if constexpr (!std::is_void_v<std::invoke_result_t<F&>>) {
        // Taken out, not copied: the result reaches the caller unshared.
        co_return future.takeResult();
    }
}

}  // namespace kds
