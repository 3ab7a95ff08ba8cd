#pragma once

#include "http_exchange.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace kds::backoffice {

// How the back office misbehaves for a request, set up by a test or the demo.
//
// A script first waits (delayMs on the back office's own timer, or until released when
// hold is set), then either closes the connection without a word (drop), answers with its
// own status and body when it has either, or lets the route answer as usual. So a hold
// without an answer only postpones the real endpoint.
struct FaultScript {
    std::optional<int> status;  // 200 when only a body is given
    std::optional<QByteArray> body;
    HeaderList headers;
    qint64 delayMs = 0;
    bool hold = false;
    bool drop = false;
    // How many matching requests the script takes before it is used up; none: every one
    // until the scripts are cleared.
    std::optional<int> times;

    [[nodiscard]] static FaultScript answer(int status, QByteArray body = {});
    [[nodiscard]] static FaultScript dropConnection();
    [[nodiscard]] static FaultScript holdUntilReleased();
    [[nodiscard]] static FaultScript delayed(qint64 delayMs);

    // The same script, used up after n requests.
    [[nodiscard]] FaultScript take(int n) const;
    [[nodiscard]] FaultScript once() const { return take(1); }

    [[nodiscard]] bool overridesAnswer() const { return status.has_value() || body.has_value(); }
    [[nodiscard]] HttpAnswer scriptedAnswer() const;
};

// The scripts per route, in the order they were added. An empty method matches every
// method. For a request the first matching script that is not used up applies.
class FaultScriptRegistry {
public:
    void add(QByteArray method, QString path, FaultScript script);
    // The script for this request, counting one use of it.
    [[nodiscard]] std::optional<FaultScript> take(const QByteArray& method, const QString& path);
    void clear();
    void clear(const QString& path);
    [[nodiscard]] bool isEmpty() const { return m_entries.isEmpty(); }

private:
    struct Entry {
        QByteArray method;
        QString path;
        FaultScript script;
    };

    QList<Entry> m_entries;
};

}  // namespace kds::backoffice
