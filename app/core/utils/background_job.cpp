#include "core/utils/background_job.h"

#include <QLoggingCategory>

#include <exception>

namespace kds::detail {

namespace {
Q_LOGGING_CATEGORY(lcBackground, "kds.background")
}  // namespace

void logDroppedFailure(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        qCWarning(lcBackground) << "Background work failed, its result is dropped:" << error.what();
    } catch (...) {
        qCWarning(lcBackground) << "Background work failed with an unknown error, its result is dropped";
    }
}

}  // namespace kds::detail
