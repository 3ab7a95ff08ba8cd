#pragma once

// The connection banner: the full-width bar the board shows above its top bar while the
// device is offline, cannot reach the server, is sending queued changes or is not
// receiving live orders. It is absent (zero height) when all is well.
//
// connectionBannerFor decides the banner from the four values it follows: the internet
// flag and the server-reachable flag of InternetConnectionStatusService, the queued changes
// of OfflineRequestQueue (how many wait, how many of them the device's disk holds and how
// many it refused) and the banner level of SocketService. The connectivity cases come
// first: a queue that is still sending outranks a reconnecting socket. A change counts as
// saved only once the disk holds it.
//
// ConnectionBanner follows those four values and publishes the decision for
// ConnectionBanner.qml, which reads the shared instance as the ConnectionBannerPresenter
// singleton of Kds.Widgets:
//   visible   whether there is a banner
//   text      its one line
//   color     its background: the palette's red for trouble, the primary colour while
//             queued changes are being sent

#include "core/services/socket_service.h"

#include <QColor>
#include <QObject>
#include <QString>

namespace kds {

class InternetConnectionStatusService;
class OfflineRequestQueue;

struct ConnectionBannerContent {
    enum class Tone { none, trouble, syncing };

    Tone tone = Tone::none;
    QString text{};

    [[nodiscard]] bool isShown() const { return tone != Tone::none; }
    bool operator==(const ConnectionBannerContent&) const = default;
};

// The queued changes as the banner counts them.
struct QueuedChanges {
    // Waiting to be sent.
    int waiting = 0;
    // Of them, on the device's disk.
    int saved = 0;
    // Of them, refused by the disk (full, or not writable).
    int unsaved = 0;

    bool operator==(const QueuedChanges&) const = default;
};

[[nodiscard]] ConnectionBannerContent connectionBannerFor(bool hasInternet, bool serverReachable, QueuedChanges changes,
                                                          SocketBannerLevel socketLevel);

class ConnectionBanner final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool visible READ isVisible NOTIFY contentChanged)
    Q_PROPERTY(QString text READ text NOTIFY contentChanged)
    Q_PROPERTY(QColor color READ color NOTIFY contentChanged)

public:
    // All three must outlive the banner.
    ConnectionBanner(InternetConnectionStatusService& connectivity, OfflineRequestQueue& queue, SocketService& socket,
                     QObject* parent = nullptr);

    // Over the process-wide services; made on first use and never freed.
    [[nodiscard]] static ConnectionBanner& shared();

    [[nodiscard]] const ConnectionBannerContent& content() const { return m_content; }
    [[nodiscard]] bool isVisible() const { return m_content.isShown(); }
    [[nodiscard]] QString text() const { return m_content.text; }
    [[nodiscard]] QColor color() const;

Q_SIGNALS:
    void contentChanged();

private:
    void update();
    [[nodiscard]] ConnectionBannerContent decide() const;

    InternetConnectionStatusService& m_connectivity;
    OfflineRequestQueue& m_queue;
    SocketService& m_socket;
    ConnectionBannerContent m_content;
};

}  // namespace kds
