#include "core/state/detached.h"

#include <QLoggingCategory>

#include <exception>

namespace kds {

namespace {

Q_LOGGING_CATEGORY(lcDetached, "kds.tasks")

QCoro::Task<void> awaitAndCatch(QCoro::Task<void> task, QString what) {
    try {
        co_await std::move(task);
    } catch (const std::exception& e) {
        qCWarning(lcDetached).noquote() << what << "failed:" << e.what();
    } catch (...) {
        qCWarning(lcDetached).noquote() << what << "failed";
    }
}

}  // namespace

void runDetached(QCoro::Task<void> task, QString what) {
    // The wrapper starts at once and lives in its own coroutine frame until the task ends.
    awaitAndCatch(std::move(task), std::move(what));
}

}  // namespace kds
