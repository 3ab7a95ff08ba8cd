/*
 * Keeps two independent kinds of message: one floating message in plain fields, and a list of
 * banners exposed as a Qt model. show() chooses between them by useOverlay and schedules the end
 * of either on the same scheduler. The floating message ends in hideCurrent(), a banner in the
 * model's remove().
 */
#include "core/widgets/snack_bar_service.h"

#include "core/time/app_time.h"

#include <algorithm>

namespace kds {

int SnackBarBannerModel::rowCount(const QModelIndex& parent) const {
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : static_cast<int>(m_banners.size());
}

QVariant SnackBarBannerModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_banners.size()) {
        return {};
    }
    const Banner& banner = m_banners.at(index.row());
    switch (role) {
    case BannerIdRole:
        return banner.id;
    case MessageRole:
        return banner.message;
    case ColorRole:
        return banner.color;
    default:
        return {};
    }
}

QHash<int, QByteArray> SnackBarBannerModel::roleNames() const {
    return {{BannerIdRole, "bannerId"}, {MessageRole, "message"}, {ColorRole, "bannerColor"}};
}

void SnackBarBannerModel::append(Banner banner) {
    const auto row = static_cast<int>(m_banners.size());
    beginInsertRows({}, row, row);
    m_banners.append(std::move(banner));
    endInsertRows();
}

// Looks the banner up by id because rows shift: of ids 1, 2 and 3, banner 3 moves from row 2 to
// row 1 once banner 1 has gone. An unknown id changes nothing.
void SnackBarBannerModel::remove(int id) {
    const auto found = std::find_if(m_banners.cbegin(), m_banners.cend(), [id](const Banner& b) { return b.id == id; });
    if (found == m_banners.cend()) {
        return;
    }
    const auto row = static_cast<int>(found - m_banners.cbegin());
    beginRemoveRows({}, row, row);
    m_banners.removeAt(row);
    endRemoveRows();
}

SnackBarService::SnackBarService(SchedulerPtr scheduler, QObject* parent)
    : QObject(parent), m_scheduler(std::move(scheduler)), m_banners(this) {}

SnackBarService::~SnackBarService() {
    // Each banner's callback captures this, so none may fire after the service is gone.
    for (const SnackBarBannerModel::Banner& banner : m_banners.banners()) {
        m_scheduler->cancel(banner.timer);
    }
}

SnackBarService& SnackBarService::shared() {
    static auto* const instance = new SnackBarService(appScheduler());
    return *instance;
}

void SnackBarService::show(const QString& message, const QColor& color, qint64 durationMs, bool useOverlay) {
    if (useOverlay) {
        const int id = m_nextBannerId++;
        // Scheduled first because the banner stores the handle. The callback has to run after the
        // append, since remove() finds nothing before it.
        const TimerHandle timer = m_scheduler->schedule(durationMs, [this, id] { m_banners.remove(id); });
        m_banners.append({.id = id, .message = message, .color = color, .timer = timer});
        return;
    }
    m_visible = true;
    m_message = message;
    m_color = color;
    ++m_serial;
    // hideCurrent() hides whichever message is up, so the previous message's timer must not
    // survive this assignment.
    m_currentTimer = ScopedTimer(*m_scheduler, m_scheduler->schedule(durationMs, [this] { hideCurrent(); }));
    Q_EMIT currentChanged();
}

void SnackBarService::hideCurrent() {
    m_currentTimer.cancel();
    if (!m_visible) {
        return;
    }
    m_visible = false;
    Q_EMIT currentChanged();
}

void MySnackBar::show(const QString& message, const QColor& color, qint64 durationMs, bool useOverlay) {
    SnackBarService::shared().show(message, color, durationMs, useOverlay);
}

}  // namespace kds
