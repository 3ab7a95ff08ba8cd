#pragma once

// The snack bars of the window: one floating snack bar at a time, plus banners that stand
// above open dialogs. MySnackBar::show is how the app raises them; SnackBarHost (QML) draws
// what the shared service holds.
//
//   default form   the new message replaces the one shown, at once, for its own duration
//   overlay form   a banner at the top of the window; banners stack, none replaces
//                  another, each goes when its own duration has passed
//
// QML reads the shared instance as the SnackBarService singleton of Kds.Widgets:
//   visible, message, color   the floating snack bar
//   serial                    grows with every floating snack bar, so a repeated message
//                             still counts as new
//   banners                   a list model: bannerId, message, bannerColor (oldest first)

#include "core/time/scheduler.h"

#include <QAbstractListModel>
#include <QColor>
#include <QObject>
#include <QString>

namespace kds {

// The overlay banners, oldest first.
class SnackBarBannerModel final : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role { BannerIdRole = Qt::UserRole + 1, MessageRole, ColorRole };

    struct Banner {
        int id = 0;
        QString message;
        QColor color;
        TimerHandle timer;
    };

    using QAbstractListModel::QAbstractListModel;

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    [[nodiscard]] const QList<Banner>& banners() const { return m_banners; }
    void append(Banner banner);
    void remove(int id);

private:
    QList<Banner> m_banners;
};

class SnackBarService final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool visible READ isVisible NOTIFY currentChanged)
    Q_PROPERTY(QString message READ message NOTIFY currentChanged)
    Q_PROPERTY(QColor color READ color NOTIFY currentChanged)
    Q_PROPERTY(int serial READ serial NOTIFY currentChanged)
    Q_PROPERTY(QAbstractListModel* banners READ banners CONSTANT)

public:
    static constexpr qint64 defaultDurationMs = 2000;

    explicit SnackBarService(SchedulerPtr scheduler, QObject* parent = nullptr);
    ~SnackBarService() override;

    // The service of the process, on Qt's timers.
    [[nodiscard]] static SnackBarService& shared();

    void show(const QString& message, const QColor& color, qint64 durationMs = defaultDurationMs,
              bool useOverlay = false);
    // Takes the floating snack bar away now (a tap on it does).
    Q_INVOKABLE void hideCurrent();

    [[nodiscard]] bool isVisible() const { return m_visible; }
    [[nodiscard]] QString message() const { return m_message; }
    [[nodiscard]] QColor color() const { return m_color; }
    [[nodiscard]] int serial() const { return m_serial; }
    [[nodiscard]] SnackBarBannerModel* banners() { return &m_banners; }
    [[nodiscard]] const SnackBarBannerModel* banners() const { return &m_banners; }

Q_SIGNALS:
    void currentChanged();

private:
    SchedulerPtr m_scheduler;
    bool m_visible = false;
    QString m_message;
    QColor m_color;
    int m_serial = 0;
    ScopedTimer m_currentTimer;
    SnackBarBannerModel m_banners;
    int m_nextBannerId = 1;
};

// How the app shows a message: MySnackBar::show("Copied", AppColor::primaryColor()).
// Colours carry the outcome: red for failures, the primary colour for success.
class MySnackBar final {
public:
    MySnackBar() = delete;

    static void show(const QString& message, const QColor& color,
                     qint64 durationMs = SnackBarService::defaultDurationMs, bool useOverlay = false);
};

}  // namespace kds
