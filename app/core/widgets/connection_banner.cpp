/*
 * Turns connectivity, queue counts and socket level into one banner content and announces it only
 * when it differs from the last. Each watched signal leads to update(), which reads all the values
 * afresh through decide() instead of trusting the signal's own argument. The decision itself is a
 * plain function without state, so it depends on nothing but its arguments.
 */
#include "core/widgets/connection_banner.h"

#include "core/services/internet_connection_status_service.h"
#include "core/services/offline_request_queue.h"
#include "core/theme/app_color.h"

namespace kds {

namespace {

// Only exactly 1 is singular; 0 would read "0 changes".
QString changesText(int pendingCount) {
    return pendingCount == 1 ? QStringLiteral("1 change") : QString::number(pendingCount) + QStringLiteral(" changes");
}

// What follows the connectivity sentence: whether the cook's changes are kept.
QString queueTail(const QueuedChanges& changes) {
    // Unsaved changes come first, so a loss is not hidden behind a reassuring text. With 2 saved
    // and 1 unsaved the tail starts "2 changes saved; 1 change could not be saved on this device".
    if (changes.unsaved > 0) {
        const QString saved = changes.saved > 0 ? changesText(changes.saved) + QStringLiteral(" saved; ") : QString();
        return saved + changesText(changes.unsaved)
               + QStringLiteral(" could not be saved on this device — the disk is full or not writable.");
    }
    if (changes.saved > 0) {
        return changesText(changes.saved) + QStringLiteral(" saved — they will sync once it's back.");
    }
    // Also reached when changes are waiting but are counted neither as saved nor as unsaved; no
    // promise about the disk is made then.
    return QStringLiteral("You can keep working — changes will sync once it's back.");
}

ConnectionBannerContent socketBanner(SocketBannerLevel level) {
    using Tone = ConnectionBannerContent::Tone;
    switch (level) {
    case SocketBannerLevel::stale:
        return {Tone::trouble, QStringLiteral("Not receiving live orders. Refresh this page if it doesn't recover.")};
    case SocketBannerLevel::reconnecting:
        return {Tone::trouble,
                QStringLiteral("Reconnecting… New orders may take a moment to appear. Orders may be out of date.")};
    case SocketBannerLevel::none:
        break;
    }
    // The default content has Tone::none, which makes the banner hidden.
    return {};
}

}  // namespace

// The first matching case wins. Without internet the server flag is not looked at, and with 3
// saved changes the text is "No internet connection. 3 changes saved — they will sync once it's
// back."
ConnectionBannerContent connectionBannerFor(bool hasInternet, bool serverReachable, QueuedChanges changes,
                                            SocketBannerLevel socketLevel) {
    using Tone = ConnectionBannerContent::Tone;
    if (!hasInternet) {
        return {Tone::trouble, QStringLiteral("No internet connection. ") + queueTail(changes)};
    }
    if (!serverReachable) {
        return {Tone::trouble, QStringLiteral("Can't reach the server. ") + queueTail(changes)};
    }
    // Here the number waiting counts, whether or not the disk holds them, since the connection is
    // back and they are being sent.
    if (changes.waiting > 0) {
        return {Tone::syncing,
                QStringLiteral("Back online. Syncing ") + changesText(changes.waiting) + QStringLiteral("…")};
    }
    return socketBanner(socketLevel);
}

ConnectionBanner::ConnectionBanner(InternetConnectionStatusService& connectivity, OfflineRequestQueue& queue,
                                   SocketService& socket, QObject* parent)
    : QObject(parent), m_connectivity(connectivity), m_queue(queue), m_socket(socket) {
    connect(&m_connectivity.internet(), &ListenableFlag::valueChanged, this, &ConnectionBanner::update);
    connect(&m_connectivity.serverReachable(), &ListenableFlag::valueChanged, this, &ConnectionBanner::update);
    connect(&m_queue, &OfflineRequestQueue::pendingCountChanged, this, &ConnectionBanner::update);
    connect(&m_queue, &OfflineRequestQueue::savedCountsChanged, this, &ConnectionBanner::update);
    connect(&m_socket, &SocketService::bannerLevelChanged, this, &ConnectionBanner::update);
    // Sets the starting content without a signal; a reader gets it from the first property read.
    m_content = decide();
}

ConnectionBannerContent ConnectionBanner::decide() const {
    return connectionBannerFor(m_connectivity.hasInternet(), m_connectivity.isServerReachable(),
                               {m_queue.pendingCount(), m_queue.savedCount(), m_queue.unsavedCount()},
                               m_socket.bannerLevel());
}

ConnectionBanner& ConnectionBanner::shared() {
    // The static pointer is set once, on the first call. As the object is never deleted, it cannot
    // be destroyed at exit before something that still uses it.
    static auto* const banner = new ConnectionBanner(InternetConnectionStatusService::instance(),
                                                     OfflineRequestQueue::shared(), SocketService::shared());
    return *banner;
}

QColor ConnectionBanner::color() const {
    switch (m_content.tone) {
    case ConnectionBannerContent::Tone::syncing:
        return AppColor::primaryColor();
    case ConnectionBannerContent::Tone::trouble:
        return AppColor::redColor();
    case ConnectionBannerContent::Tone::none:
        break;
    }
    // Reached with Tone::none, when there is no bar to paint.
    return Qt::transparent;
}

void ConnectionBanner::update() {
    ConnectionBannerContent next = decide();
    // Different inputs can give the same content. Offline, a waiting count going from 2 to 3 while
    // 2 stay saved leaves the text as it was, and no signal is sent.
    if (next == m_content) {
        return;
    }
    // Stored before the signal, because handlers read the properties back from m_content.
    m_content = std::move(next);
    Q_EMIT contentChanged();
}

}  // namespace kds
