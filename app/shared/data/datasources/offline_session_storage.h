#pragma once

// Where the offline session store keeps its records: one JSON text per key.

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <optional>
#include <utility>

namespace kds {

class OfflineSessionStorage {
public:
    virtual ~OfflineSessionStorage() = default;

    // The text under key, or none (also when the read failed).
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    // The same text as UTF-8, for records of megabytes (a saved board) that are parsed as
    // UTF-8 anyway.
    virtual QCoro::Task<std::optional<QByteArray>> readUtf8(QString key) {
        auto text = co_await read(std::move(key));
        if (!text) {
            co_return std::nullopt;
        }
        co_return text->toUtf8();
    }
    // Stores text under key: true once the disk has it, false when it refused it.
    virtual QCoro::Task<bool> write(QString key, QString text) = 0;
    // The same for a text given as UTF-8. A saved board is megabytes, so a storage that can
    // keep the bytes as they are should not widen them to UTF-16 first.
    virtual QCoro::Task<bool> writeUtf8(QString key, QByteArray utf8Text) {
        return write(std::move(key), QString::fromUtf8(utf8Text));
    }
};

// The records as texts in the box "offline_sessions_box" of box storage
// (LocalHiveService::instance(), asked at every call).
class HiveOfflineSessionStorage final : public OfflineSessionStorage {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<std::optional<QByteArray>> readUtf8(QString key) override;
    QCoro::Task<bool> write(QString key, QString text) override;
    QCoro::Task<bool> writeUtf8(QString key, QByteArray utf8Text) override;
};

}  // namespace kds
