#include "shared/data/datasources/offline_session_storage.h"

#include "core/services/local_hive_service.h"

#include <utility>

namespace kds {

QCoro::Task<std::optional<QString>> HiveOfflineSessionStorage::read(QString key) {
    const std::shared_ptr<LocalHiveService> hive = LocalHiveService::sharedInstance();
    auto text = co_await hive->getValue<QString>(QString::fromLatin1(LocalHiveService::offlineSessionsBox),
                                                 std::move(key));
    co_return text;
}

QCoro::Task<void> HiveOfflineSessionStorage::write(QString key, QString text) {
    const std::shared_ptr<LocalHiveService> hive = LocalHiveService::sharedInstance();
    // Box storage logs a failed write; the record is simply lost.
    co_await hive->putValueByKey(QString::fromLatin1(LocalHiveService::offlineSessionsBox), std::move(key), text);
}

}  // namespace kds
