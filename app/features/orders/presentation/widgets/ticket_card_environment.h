#pragma once

// What every ticket card on the board reads besides its own tickets, in one place: the
// board-wide settings (kitchen configuration, sort mode, station, highlight, mode), the
// selection, the show-completed choices, the one-second ticker and the scheduler the header
// taps are told apart on; and where the cards' taps go. One per board; every card presenter
// follows it.
//
// follow() binds it to the board's state holders: it takes their states as they change and
// sends the cards' taps to them. Tests set the states and catch the taps instead.

#include "core/time/scheduler.h"
#include "features/orders/presentation/widgets/card_pacer.h"
#include "features/orders/presentation/bloc/order_selection_manager_state.h"
#include "features/orders/presentation/bloc/show_completed_cubit.h"
#include "features/orders/presentation/widgets/board_ticker.h"
#include "features/orders/presentation/widgets/selection_command.h"
#include "features/orders/presentation/widgets/ticket_card.h"
#include "shared/presentation/bloc/kds_settings_cubit.h"
#include "shared/presentation/bloc/user_information_state.h"

#include <QObject>
#include <QPointer>

#include <functional>

namespace kds {

class OrderSelectionManagerCubit;

// The settings of the signed-in session and the board's view state: the configuration's
// flags and thresholds (with this device's overrides), the course aliases and category
// ordinals, the branch's zone; the board's mode and with it the kind of card (current, held,
// history).
[[nodiscard]] TicketCardSettings ticketCardSettingsOf(const UserInformationState& session,
                                                      const KdsSettingsState& deviceSettings, OrderSortMode sortMode,
                                                      std::optional<CategoryKdsEntity> selectedCategoryKds,
                                                      std::optional<QString> highlightedMenuItemName,
                                                      std::optional<SelectedCategoryType> tab);

class TicketCardEnvironment final : public QObject {
    Q_OBJECT

public:
    // How long the header waits for a second tap before it takes the first as a card tap.
    static constexpr qint64 kDoubleTapMs = 300;

    TicketCardEnvironment(SchedulerPtr scheduler, ClockPtr clock, QObject* parent = nullptr);
    ~TicketCardEnvironment() override;

    [[nodiscard]] const TicketCardSettings& settings() const { return m_settings; }
    void setSettings(TicketCardSettings settings);
    [[nodiscard]] const OrderSelectionManagerState& selection() const { return m_selection; }
    void setSelection(OrderSelectionManagerState selection);
    [[nodiscard]] const ShowCompletedState& showCompleted() const { return m_showCompleted; }
    void setShowCompleted(ShowCompletedState showCompleted);

    [[nodiscard]] BoardTicker& ticker() { return m_ticker; }
    [[nodiscard]] const SchedulerPtr& scheduler() const { return m_scheduler; }
    [[nodiscard]] DateTime now() const { return m_ticker.now(); }
    // Spreads the board's new cards over several turns when many come at once.
    [[nodiscard]] CardPacer& pacer() { return m_pacer; }

    // Where taps go: by default nowhere.
    void setSelectionSink(std::function<void(const SelectionCommand&)> sink) { m_selectionSink = std::move(sink); }
    void setShowCompletedToggle(std::function<void(const QString& cardId)> toggle) {
        m_showCompletedToggle = std::move(toggle);
    }
    void send(const SelectionCommand& command) const;
    void toggleShowCompleted(const QString& cardId) const;

    // Takes the selection and the show-completed choices from these holders from now on, and
    // sends the taps to them. Both must outlive this environment or be the container's.
    void follow(OrderSelectionManagerCubit& selection, ShowCompletedCubit& showCompleted);

Q_SIGNALS:
    void settingsChanged();
    void selectionChanged();
    void showCompletedChanged();

private:
    SchedulerPtr m_scheduler;
    BoardTicker m_ticker;
    CardPacer m_pacer;
    TicketCardSettings m_settings;
    OrderSelectionManagerState m_selection;
    ShowCompletedState m_showCompleted;
    std::function<void(const SelectionCommand&)> m_selectionSink;
    std::function<void(const QString&)> m_showCompletedToggle;
    QList<QMetaObject::Connection> m_following;
};

}  // namespace kds
