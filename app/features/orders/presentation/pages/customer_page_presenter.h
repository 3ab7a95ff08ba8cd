#pragma once

// The presenter of the customer pick-up display (CustomerPage.qml): two panels of order
// identifiers over the board of OrderBloc, "In preparation" and "Ready to collect", full
// screen while it is shown. What stands in the panels and where is decided by
// customer_display_layout.h; this keeps the panels' orders and the window.
//
//   start()        when the page shows: full screen (remembering whether it had to switch),
//                  then a silent refetch so the page starts from fresh data
//   on destruction the window goes back to how it was: out of full screen only when this
//                  page switched it and it is still full screen
//   waiting        until the first loaded board: "Waiting for orders…"; a loading or failed
//                  board after a loaded one keeps the last panels
//   prepCells(w, h), readyCells(w, h)
//                  the cells of a panel's grid area of that size: x, y, width, height,
//                  text, ready, hero; `revision` changes whenever they may have changed
//   prepEmpty, readyEmpty  the panels' empty hints
//   exit()         pops the page

#include "core/enums/enums.h"
#include "core/state/state_holder.h"
#include "features/orders/presentation/bloc/order_state.h"

#include <QObject>
#include <QString>
#include <QVariantList>

#include <functional>

namespace kds {

class CustomerPagePresenter final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool waiting READ waiting NOTIFY revisionChanged)
    Q_PROPERTY(int revision READ revision NOTIFY revisionChanged)
    Q_PROPERTY(bool prepEmpty READ prepEmpty NOTIFY revisionChanged)
    Q_PROPERTY(bool readyEmpty READ readyEmpty NOTIFY revisionChanged)
    Q_PROPERTY(QString waitingText READ waitingText CONSTANT)
    Q_PROPERTY(QString prepTitle READ prepTitle CONSTANT)
    Q_PROPERTY(QString readyTitle READ readyTitle CONSTANT)
    Q_PROPERTY(QString prepEmptyText READ prepEmptyText CONSTANT)
    Q_PROPERTY(QString readyEmptyText READ readyEmptyText CONSTANT)
    Q_PROPERTY(QString exitTooltip READ exitTooltip CONSTANT)

public:
    struct Dependencies {
        StateHolder<OrderState>* board = nullptr;
        // The application's record of the window's full screen, and its toggle
        // (FullscreenController in the application).
        std::function<bool()> isFullscreen;
        std::function<void()> toggleFullscreen;
        // Adds a silent, non-periodic fetch to the board.
        std::function<void()> refetchSilently;
        // Pops the page when the navigator can.
        std::function<void()> closePage;
        // The services to show; empty: every order.
        QList<CustomerServiceFilter> filters;
    };

    explicit CustomerPagePresenter(Dependencies dependencies, QObject* parent = nullptr);
    ~CustomerPagePresenter() override;

    [[nodiscard]] bool waiting() const { return !m_loaded; }
    [[nodiscard]] int revision() const { return m_revision; }
    [[nodiscard]] bool prepEmpty() const { return m_prep.isEmpty(); }
    [[nodiscard]] bool readyEmpty() const { return m_done.isEmpty(); }
    [[nodiscard]] const QList<OrderEntity>& prepOrders() const { return m_prep; }
    [[nodiscard]] const QList<OrderEntity>& doneOrders() const { return m_done; }

    [[nodiscard]] static QString waitingText() { return QStringLiteral("Waiting for orders…"); }
    [[nodiscard]] static QString prepTitle() { return QStringLiteral("In preparation"); }
    [[nodiscard]] static QString readyTitle() { return QStringLiteral("Ready to collect"); }
    [[nodiscard]] static QString prepEmptyText() { return QStringLiteral("No orders in preparation"); }
    [[nodiscard]] static QString readyEmptyText() { return QStringLiteral("No orders ready yet"); }
    [[nodiscard]] static QString exitTooltip() { return QStringLiteral("Exit customer view"); }

    Q_INVOKABLE void start();
    Q_INVOKABLE void exit();
    Q_INVOKABLE [[nodiscard]] QVariantList prepCells(qreal width, qreal height) const;
    Q_INVOKABLE [[nodiscard]] QVariantList readyCells(qreal width, qreal height) const;

Q_SIGNALS:
    void revisionChanged();

private:
    void onBoard(const OrderState& state);

    Dependencies m_deps;
    bool m_started = false;
    bool m_enteredFullscreen = false;
    bool m_loaded = false;
    int m_revision = 0;
    QList<OrderEntity> m_prep;
    QList<OrderEntity> m_done;
    Subscription m_boardStates;
};

}  // namespace kds
