/*
 * Combines a failure count, a shown flag and the number of attached hosts, and signals only real
 * changes of the first two. Attaching a host does not by itself show a pending count; the next
 * report() does.
 */
#include "core/widgets/sync_failure_toast.h"

#include <algorithm>

namespace kds {

SyncFailureToast::SyncFailureToast(QObject* parent) : QObject(parent) {}

SyncFailureToast& SyncFailureToast::shared() {
    static auto* const toast = new SyncFailureToast();
    return *toast;
}

QString SyncFailureToast::messageFor(int count) {
    return QStringLiteral("Offline changes couldn't be synced.\n") + QString::number(count)
           + (count == 1 ? QStringLiteral(" action") : QStringLiteral(" actions")) + QStringLiteral(" failed.");
}

void SyncFailureToast::report() {
    // Counted before the host check: two failures without a host and a third with one give a toast
    // that says 3.
    setCount(m_count + 1);
    if (m_shown || m_hosts == 0) {
        return;
    }
    setShown(true);
}

void SyncFailureToast::dismiss() {
    // Hidden before the reset, so a visible toast never reads "0 actions failed."
    setShown(false);
    setCount(0);
}

void SyncFailureToast::attachHost() {
    ++m_hosts;
}

void SyncFailureToast::detachHost() {
    // Kept from going below 0; at -1, the next attachHost() would only reach 0 and report() would
    // show nothing.
    m_hosts = std::max(0, m_hosts - 1);
    // A toast whose last host went cannot be closed any more; the next one shows afresh.
    if (m_hosts == 0) {
        setShown(false);
    }
}

void SyncFailureToast::setCount(int count) {
    if (count == m_count) {
        return;
    }
    m_count = count;
    Q_EMIT countChanged();
}

void SyncFailureToast::setShown(bool shown) {
    if (shown == m_shown) {
        return;
    }
    m_shown = shown;
    Q_EMIT shownChanged();
}

}  // namespace kds
