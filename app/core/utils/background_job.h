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
#include <QFutureWatcher>
#include <QPromise>
#include <QRunnable>
#include <QThreadPool>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace kds {

namespace detail {

// Where a job leaves its result. void work leaves nothing.
template <typename R>
struct BackgroundSlot {
    std::optional<R> value;
};
template <>
struct BackgroundSlot<void> {};

// What work handed to a context threw, which nothing waits for: a line in the log.
void logDroppedFailure(const std::exception_ptr& failure);

template <typename R, typename F>
class BackgroundJob final : public QRunnable {
public:
    BackgroundJob(QPromise<void> promise, std::shared_ptr<BackgroundSlot<R>> slot, F work)
        : m_promise(std::move(promise)), m_slot(std::move(slot)), m_work(std::move(work)) {}

    void run() override {
        m_promise.start();
        try {
            if constexpr (std::is_void_v<R>) {
                m_work();
            } else {
                m_slot->value.emplace(m_work());
            }
        } catch (...) {
            m_promise.setException(std::current_exception());
        }
        m_promise.finish();
    }

private:
    QPromise<void> m_promise;
    std::shared_ptr<BackgroundSlot<R>> m_slot;
    F m_work;
};

}  // namespace detail

// A piece of work started on a pool: its end as a future, and its result kept beside the
// future rather than in it. A result taken out of a QFuture (takeResult) resets the future's
// state, and the QPromise on the pool's thread, destroyed after that, finishes the future a
// second time (as cancelled) and tells every watcher again: a coroutine that waited for it is
// resumed once more, after it has ended, and a watcher that already had its turn is told twice.
template <typename R>
class BackgroundResult {
public:
    BackgroundResult(QFuture<void> done, std::shared_ptr<detail::BackgroundSlot<R>> slot)
        : m_done(std::move(done)), m_slot(std::move(slot)) {}

    // Finishes once the work has run, holding what it threw.
    [[nodiscard]] const QFuture<void>& done() const { return m_done; }
    // Blocks until the work has run; rethrows what it threw.
    void waitForFinished() { m_done.waitForFinished(); }
    // The result, moved out, unshared: once the work has run and returned, and once only.
    [[nodiscard]] R take() requires(!std::is_void_v<R>) {
        Q_ASSERT(m_done.isFinished() && m_slot->value);
        R value = std::move(*m_slot->value);
        m_slot->value.reset();
        return value;
    }

private:
    QFuture<void> m_done;
    std::shared_ptr<detail::BackgroundSlot<R>> m_slot;
};

// The work started, for a caller that waits for it itself (inBackground below, a blocking
// wait). A caller that is neither hands its result on with the overload after it.
template <typename F>
BackgroundResult<std::invoke_result_t<F&>> startInBackground(QThreadPool& pool, F work) {
    using R = std::invoke_result_t<F&>;
    QPromise<void> promise;
    auto slot = std::make_shared<detail::BackgroundSlot<R>>();
    BackgroundResult<R> started(promise.future(), slot);
    pool.start(new detail::BackgroundJob<R, F>(std::move(promise), std::move(slot), std::move(work)));
    return started;
}

// The same for a caller that is not a coroutine, called on the context's thread: onDone(result)
// runs there, on a later turn of its event loop, or not at all once the context has gone or
// when the work threw (which is logged). What waits for the work is a watcher the context owns
// and takes along when it goes first. A continuation with a context (QFuture::then) would not
// do: Qt 6.4 requires its context to outlive the work (a debug build asserts so), reads it from
// the pool's thread, and runs a continuation attached while the future is finishing twice.
template <typename F, typename G>
void startInBackground(QThreadPool& pool, F work, QObject* context, G onDone) {
    using R = std::invoke_result_t<F&>;
    QPromise<void> promise;
    auto slot = std::make_shared<detail::BackgroundSlot<R>>();
    auto* watcher = new QFutureWatcher<void>(context);
    auto handOn = [watcher, slot, onDone = std::move(onDone), told = false]() mutable {
        if (std::exchange(told, true)) {
            return;
        }
        watcher->deleteLater();
        QFuture<void> done = watcher->future();
        try {
            done.waitForFinished();
        } catch (...) {
            detail::logDroppedFailure(std::current_exception());
            return;
        }
        // A job the pool dropped unrun finishes cancelled, with nothing to hand on.
        if (done.isCanceled()) {
            return;
        }
        if constexpr (std::is_void_v<R>) {
            onDone();
        } else {
            onDone(std::move(*slot->value));
        }
    };
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, std::move(handOn));
    watcher->setFuture(promise.future());
    pool.start(new detail::BackgroundJob<R, F>(std::move(promise), std::move(slot), std::move(work)));
}

template <typename F>
QCoro::Task<std::invoke_result_t<F&>> inBackground(QThreadPool& pool, F work) {
    BackgroundResult<std::invoke_result_t<F&>> started = startInBackground(pool, std::move(work));
    const QFuture<void> done = started.done();
    co_await QFuture<void>(done);
    if constexpr (!std::is_void_v<std::invoke_result_t<F&>>) {
        co_return started.take();
    }
}

}  // namespace kds
