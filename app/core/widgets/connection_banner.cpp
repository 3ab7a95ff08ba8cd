#include "core/widgets/connection_banner.h"

#include "core/services/internet_connection_status_service.h"
#include "core/services/offline_request_queue.h"
#include "core/theme/app_color.h"

namespace kds {

namespace {

QString changesText(int pendingCount) {
    return pendingCount == 1 ? QStringLiteral("1 change") : QString::number(pendingCount) + QStringLiteral(" changes");
}

// What follows the connectivity sentence: whether the cook's changes are kept.
QString queueTail(int pendingCount) {
    if (pendingCount > 0) {
        return changesText(pendingCount) + QStringLiteral(" saved — they will sync once it's back.");
    }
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
    return {};
}

}  // namespace

ConnectionBannerContent connectionBannerFor(bool hasInternet, bool serverReachable, int pendingCount,
                                            SocketBannerLevel socketLevel) {
    using Tone = ConnectionBannerContent::Tone;
    if (!hasInternet) {
        return {Tone::trouble, QStringLiteral("No internet connection. ") + queueTail(pendingCount)};
    }
    if (!serverReachable) {
        return {Tone::trouble, QStringLiteral("Can't reach the server. ") + queueTail(pendingCount)};
    }
    if (pendingCount > 0) {
        return {Tone::syncing, QStringLiteral("Back online. Syncing ") + changesText(pendingCount) + QStringLiteral("…")};
    }
    return socketBanner(socketLevel);
}

ConnectionBanner::ConnectionBanner(InternetConnectionStatusService& connectivity, OfflineRequestQueue& queue,
                                   SocketService& socket, QObject* parent)
    : QObject(parent), m_connectivity(connectivity), m_queue(queue), m_socket(socket) {
    connect(&m_connectivity.internet(), &ListenableFlag::valueChanged, this, &ConnectionBanner::update);
    connect(&m_connectivity.serverReachable(), &ListenableFlag::valueChanged, this, &ConnectionBanner::update);
    connect(&m_queue, &OfflineRequestQueue::pendingCountChanged, this, &ConnectionBanner::update);
    connect(&m_socket, &SocketService::bannerLevelChanged, this, &ConnectionBanner::update);
    m_content = connectionBannerFor(m_connectivity.hasInternet(), m_connectivity.isServerReachable(),
                                    m_queue.pendingCount(), m_socket.bannerLevel());
}

ConnectionBanner& ConnectionBanner::shared() {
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
    return Qt::transparent;
}

void ConnectionBanner::update() {
    ConnectionBannerContent next = connectionBannerFor(m_connectivity.hasInternet(), m_connectivity.isServerReachable(),
                                                       m_queue.pendingCount(), m_socket.bannerLevel());
    if (next == m_content) {
        return;
    }
    m_content = std::move(next);
    Q_EMIT contentChanged();
}

}  // namespace kds
