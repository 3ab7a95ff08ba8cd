#pragma once

// Where the offline session store keeps its records: one JSON text per key.

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace kds {

class OfflineSessionStorage {
public:
    virtual ~OfflineSessionStorage() = default;

    // The text under key, or none (also when the read failed).
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    // Stores text under key. A write that fails is lost without an error.
    virtual QCoro::Task<void> write(QString key, QString text) = 0;
};

// The records as texts in the box "offline_sessions_box" of box storage
// (LocalHiveService::instance(), asked at every call).
class HiveOfflineSessionStorage final : public OfflineSessionStorage {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString text) override;
};

}  // namespace kds
