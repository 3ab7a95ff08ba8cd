#pragma once

// Where the offline queue (offline_request_queue.h) keeps its requests between runs: the
// face the queue is given, and the store in box storage that the application gives it.

#include "core/services/queued_request.h"

#include <QCoro/QCoroTask>
#include <QList>

#include <memory>

namespace kds {

class LocalHiveService;

// Where the queue keeps its requests between runs.
class QueuedRequestStore {
public:
    virtual ~QueuedRequestStore();

    // The stored requests in queue order; records that cannot be read are left out. Empty
    // when nothing (readable) is stored.
    virtual QCoro::Task<QList<QueuedRequest>> load() = 0;
    // Replaces the stored list; true once the disk has it.
    virtual QCoro::Task<bool> save(QList<QueuedRequest> requests) = 0;
};

// The store in box storage: "offline_request_queue_box", key "pending", a list of the
// requests' records.
class HiveQueuedRequestStore final : public QueuedRequestStore {
public:
    static constexpr auto kKey = "pending";

    explicit HiveQueuedRequestStore(std::shared_ptr<LocalHiveService> hive);

    QCoro::Task<QList<QueuedRequest>> load() override;
    QCoro::Task<bool> save(QList<QueuedRequest> requests) override;

private:
    std::shared_ptr<LocalHiveService> m_hive;
};

}  // namespace kds
