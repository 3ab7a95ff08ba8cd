#pragma once

// The sync-failure toast: a small card at the top right of the screen that counts the
// queued changes the server refused or that were given up (OfflineRequestFailed of the
// offline queue), until the cook closes it.
//
// The count is process-wide and outlives the screens until dismiss() resets it. At most one
// toast is shown: report() raises the count and shows the toast when none is shown and a
// toast host is on screen; a shown toast follows the count. Without a host the count stays
// raised and shows with the next toast. The board raises it and dismisses it when it goes;
// the toast's close button dismisses it too.
//
// SyncFailureToastHost.qml draws the shared instance (the SyncFailureToast singleton of
// Kds.Widgets) and tells it while it is on screen:
//   shown     whether the toast is up
//   count     the failures counted so far
//   message   the toast's two lines for that count

#include <QObject>
#include <QString>

namespace kds {

class SyncFailureToast final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool shown READ isShown NOTIFY shownChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(QString message READ message NOTIFY countChanged)

public:
    explicit SyncFailureToast(QObject* parent = nullptr);

    // The toast of the process, made on first use and never freed.
    [[nodiscard]] static SyncFailureToast& shared();

    // "Offline changes couldn't be synced.\n<count> action(s) failed."
    [[nodiscard]] static QString messageFor(int count);

    // One more failure.
    void report();
    // Takes the toast away and resets the count.
    Q_INVOKABLE void dismiss();

    // A host on screen can draw the toast; hosts come and go with their screens.
    Q_INVOKABLE void attachHost();
    Q_INVOKABLE void detachHost();

    [[nodiscard]] bool isShown() const { return m_shown; }
    [[nodiscard]] int count() const { return m_count; }
    [[nodiscard]] QString message() const { return messageFor(m_count); }

Q_SIGNALS:
    void shownChanged();
    void countChanged();

private:
    void setCount(int count);
    void setShown(bool shown);

    int m_count = 0;
    bool m_shown = false;
    int m_hosts = 0;
};

}  // namespace kds
