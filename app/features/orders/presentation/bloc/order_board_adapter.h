#pragma once

// What the board's views bind to instead of OrderBloc's state variant: whether the board is
// loading, shown or failed, the failure's text, the shown mode and how many tickets each
// list holds, with a signal for every new board; and the few requests the top bar and the
// dashboard make (refresh, fetch, a lost connection, a mode). The tickets themselves reach
// the views through their presenters, which read OrderBloc's state on boardChanged.

#include "core/enums/enums.h"

#include <QObject>
#include <QString>

#include <memory>

namespace kds {

class OrderBloc;

class OrderBoardAdapter final : public QObject {
    Q_OBJECT
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    Q_PROPERTY(bool loading READ isLoading NOTIFY statusChanged)
    Q_PROPERTY(bool loaded READ isLoaded NOTIFY statusChanged)
    // The failure's message while failed, else "".
    Q_PROPERTY(QString failureMessage READ failureMessage NOTIFY statusChanged)
    // The mode's name ("currentOrders", "hold", "recentOrders"), "" without a board.
    Q_PROPERTY(QString categoryType READ categoryType NOTIFY boardChanged)
    Q_PROPERTY(int currentCount READ currentCount NOTIFY boardChanged)
    Q_PROPERTY(int holdCount READ holdCount NOTIFY boardChanged)
    Q_PROPERTY(int recentCount READ recentCount NOTIFY boardChanged)
    // Counts the boards shown so far; a view that caches per board compares it.
    Q_PROPERTY(int boardRevision READ boardRevision NOTIFY boardChanged)

public:
    enum class Status { Loading, Loaded, Failure };
    Q_ENUM(Status)

    explicit OrderBoardAdapter(std::shared_ptr<OrderBloc> bloc, QObject* parent = nullptr);
    ~OrderBoardAdapter() override;

    [[nodiscard]] Status status() const { return m_status; }
    [[nodiscard]] bool isLoading() const { return m_status == Status::Loading; }
    [[nodiscard]] bool isLoaded() const { return m_status == Status::Loaded; }
    [[nodiscard]] QString failureMessage() const;
    [[nodiscard]] QString categoryType() const;
    [[nodiscard]] int currentCount() const;
    [[nodiscard]] int holdCount() const;
    [[nodiscard]] int recentCount() const;
    [[nodiscard]] int boardRevision() const { return m_boardRevision; }

    // The top bar's refresh: a fetch that shows its progress.
    Q_INVOKABLE void refresh();
    // The dashboard's fetches: at set-up (silent as it says) and when the socket is back.
    Q_INVOKABLE void fetch(bool silent);
    Q_INVOKABLE void connectionLost();
    // Shows the board in another mode, keeping its printer group and category. An unknown
    // name does nothing.
    Q_INVOKABLE void changeCategoryType(const QString& categoryType);

Q_SIGNALS:
    void statusChanged();
    // A new board is shown (every OrderLoaded the bloc publishes).
    void boardChanged();

private:
    void onStateChanged();

    std::shared_ptr<OrderBloc> m_bloc;
    Status m_status = Status::Loading;
    quint64 m_shownSerial = 0;
    int m_boardRevision = 0;
};

}  // namespace kds
