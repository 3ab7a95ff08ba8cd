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

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QFuture>
#include <QPromise>
#include <QRunnable>
#include <QThreadPool>

#include <exception>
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

// The work's future, for the coroutine below. A caller that is not a coroutine hands its
// result on with the overload after it, not with a `then` of its own on this future.
template <typename F>
QFuture<std::invoke_result_t<F&>> startInBackground(QThreadPool& pool, F work) {
    using R = std::invoke_result_t<F&>;
    QPromise<R> promise;
    QFuture<R> future = promise.future();
    pool.start(new detail::BackgroundJob<R, F>(std::move(promise), std::move(work)));
    return future;
}

// The same for a caller that is not a coroutine: onDone(result) runs on the context's thread,
// on a later turn of its event loop, or not at all once the context has gone or when the work
// threw. It is attached before the work starts: Qt 6.4 runs a continuation attached while the
// future is finishing on the pool twice, the second time with a promise already moved away,
// which crashes the process on the context's thread.
template <typename F, typename G>
void startInBackground(QThreadPool& pool, F work, QObject* context, G onDone) {
    using R = std::invoke_result_t<F&>;
    QPromise<R> promise;
    promise.future().then(context, std::move(onDone));
    pool.start(new detail::BackgroundJob<R, F>(std::move(promise), std::move(work)));
}

template <typename F>
QCoro::Task<std::invoke_result_t<F&>> inBackground(QThreadPool& pool, F work) {
    QFuture<std::invoke_result_t<F&>> future = startInBackground(pool, std::move(work));
    co_await QFuture<void>(future);
    if constexpr (!std::is_void_v<std::invoke_result_t<F&>>) {
        // Taken out, not copied: the result reaches the caller unshared.
        co_return future.takeResult();
    }
}

}  // namespace kds
