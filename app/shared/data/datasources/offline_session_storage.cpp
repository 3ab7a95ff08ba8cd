/*
 * Forwards each read and write to one box of LocalHiveService, asking for the shared service anew
 * on every call. Each coroutine holds its own shared_ptr across the co_await, so the service stays
 * alive until the suspended operation has finished. Results are passed on unchanged.
 */
#include "shared/data/datasources/offline_session_storage.h"

#include "core/services/local_hive_service.h"

#include <utility>

namespace kds {

QCoro::Task<std::optional<QString>> HiveOfflineSessionStorage::read(QString key) {
    const std::shared_ptr<LocalHiveService> hive = LocalHiveService::sharedInstance();
    auto text =
        co_await hive->getValue<QString>(QString::fromLatin1(LocalHiveService::offlineSessionsBox), std::move(key));
    co_return text;
}

// Replaces the base version, which would load a QString through read() and then convert it, so the
// text stays UTF-8 here.
QCoro::Task<std::optional<QByteArray>> HiveOfflineSessionStorage::readUtf8(QString key) {
    const std::shared_ptr<LocalHiveService> hive = LocalHiveService::sharedInstance();
    auto text = co_await hive->readUtf8Text(QString::fromLatin1(LocalHiveService::offlineSessionsBox), std::move(key));
    co_return text;
}

QCoro::Task<bool> HiveOfflineSessionStorage::write(QString key, QString text) {
    const std::shared_ptr<LocalHiveService> hive = LocalHiveService::sharedInstance();
    // Box storage logs a failed write.
    const bool stored =
        co_await hive->putValueByKey(QString::fromLatin1(LocalHiveService::offlineSessionsBox), std::move(key), text);
    co_return stored;
}

// Hands the bytes on without the base version's detour through QString, which would also replace
// invalid UTF-8 sequences.
QCoro::Task<bool> HiveOfflineSessionStorage::writeUtf8(QString key, QByteArray utf8Text) {
    const std::shared_ptr<LocalHiveService> hive = LocalHiveService::sharedInstance();
    // Box storage logs a failed write.
    const bool stored = co_await hive->writeUtf8Text(QString::fromLatin1(LocalHiveService::offlineSessionsBox),
                                                     std::move(key), std::move(utf8Text));
    co_return stored;
}

}  // namespace kds
