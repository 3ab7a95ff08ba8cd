/*
 * Stores the whole queue as one JSON array under a single box key, so there is no update of one
 * request: load() reads the full list and save() replaces it. A missing value, text that does not
 * parse and a root that is not an array all load as an empty list.
 */
#include "core/services/queued_request_store.h"

#include "core/services/local_hive_service.h"

#include <utility>

namespace kds {

QueuedRequestStore::~QueuedRequestStore() = default;

HiveQueuedRequestStore::HiveQueuedRequestStore(std::shared_ptr<LocalHiveService> hive) : m_hive(std::move(hive)) {}

QCoro::Task<QList<QueuedRequest>> HiveQueuedRequestStore::load() {
    QList<QueuedRequest> requests;
    // This copy lives in the coroutine frame, so the service survives the wait even if the store
    // is destroyed meanwhile.
    const auto hive = m_hive;
    auto stored = co_await hive->getValue<BoxList>(QString::fromLatin1(LocalHiveService::offlineRequestQueueBox),
                                                   QString::fromLatin1(kKey));
    if (!stored) {
        co_return requests;
    }
    const auto document = parseJson(QByteArrayView(stored->json));
    if (!document) {
        co_return requests;
    }
    const auto list = asArray(document->root());
    if (!list) {
        co_return requests;
    }
    int dropped = 0;
    for (const auto element : *list) {
        // An unreadable record costs only itself: with the second of three bad, the first and
        // third load in order and dropped is 1.
        if (auto request = QueuedRequest::fromMap(element)) {
            requests.append(std::move(*request));
        } else {
            ++dropped;
        }
    }
    if (dropped > 0) {
        qCWarning(lcOfflineQueue).noquote()
            << QStringLiteral("Dropped %1 stored request(s) that could not be read").arg(dropped);
    }
    co_return requests;
}

QCoro::Task<bool> HiveQueuedRequestStore::save(QList<QueuedRequest> requests) {
    JsonWriter writer;
    writer.startArray();
    for (const auto& request : std::as_const(requests)) {
        request.writeMap(writer);
    }
    writer.endArray();
    const BoxList list(writer.toByteArray());
    const auto hive = m_hive;
    const bool stored = co_await hive->putValueByKey(QString::fromLatin1(LocalHiveService::offlineRequestQueueBox),
                                                     QString::fromLatin1(kKey), list);
    co_return stored;
}

}  // namespace kds
