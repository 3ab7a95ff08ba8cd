#include "core/services/app_info_constants.h"

#include <QLoggingCategory>

#include <exception>

#ifndef KDS_VERSION_SHORT
#define KDS_VERSION_SHORT ""
#endif

namespace kds {

namespace {

Q_LOGGING_CATEGORY(lcAppInfo, "kds.services.appinfo")

QString& storedVersion() {
    static QString version;
    return version;
}

}  // namespace

QString AppInfoConstants::packageVersion() {
    return QStringLiteral(KDS_VERSION_SHORT);
}

QCoro::Task<void> AppInfoConstants::init(VersionSource source) {
    QString version;
    try {
        if (source) {
            version = source();
        }
    } catch (const std::exception& error) {
        qCWarning(lcAppInfo) << "package version unreadable:" << error.what();
        version.clear();
    } catch (...) {
        qCWarning(lcAppInfo) << "package version unreadable";
        version.clear();
    }
    storedVersion() = version;
    co_return;
}

QString AppInfoConstants::version() {
    return storedVersion();
}

QString AppInfoConstants::title() {
    const QString name = QString::fromLatin1(kApplicationName);
    const QString& version = storedVersion();
    return version.isEmpty() ? name : name + QLatin1Char(' ') + version;
}

}  // namespace kds
