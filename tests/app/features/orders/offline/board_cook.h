#pragma once

// A cook at the board, as the screen offers it: the cards of the board's mode as the board's
// section lays them out, what a tap on a card, its header, an item row or a course header
// puts into the selection, and the bottom bar's action row for the selection with the
// buttons it offers. A tap on a button goes through the row's own presenter and the board's
// row actions; only the buttons that open a dialog (ADD TEXT, the table and stick changes)
// are taken as their dialog's save takes them, with the text, table or stick the test gives.
//
//     BoardCook cook(bloc, selection, clock);
//     cook.tapCard(cook.cards().first());
//     ASSERT_TRUE(cook.press(QStringLiteral("DONE")));

#include "core/services/local_hive_service.h"
#include "core/time/scheduler.h"
#include "features/orders/domain/entities/order_group_entity.h"
#include "features/orders/presentation/bloc/order_bloc.h"
#include "features/orders/presentation/bloc/order_selection_manager_cubit.h"
#include "features/orders/presentation/helpers/order_board_rules.h"
#include "features/orders/presentation/helpers/ticket_height_estimator.h"
#include "features/orders/presentation/pages/board_section_pipeline.h"
#include "features/orders/presentation/widgets/order_action_row_presenter.h"
#include "features/orders/presentation/widgets/selection_command.h"
#include "features/orders/presentation/widgets/ticket_card_builder.h"
#include "features/orders/presentation/widgets/ticket_card_taps.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kds::test {

// What the dialogs answer when a button opens one.
struct DialogAnswers {
    QString note = QStringLiteral("no onions");
    std::optional<qint64> tableId;
    std::optional<qint64> areaId;
    std::optional<QString> stickName = QStringLiteral("7");
};

// The board's row actions, with the dialog-backed ones answered as `answers` says.
class DialogFreeRowActions final : public OrderRowActions {
public:
    DialogFreeRowActions(OrderBloc& bloc, SchedulerPtr scheduler, OrderFailedCallback onFailed)
        : m_bloc(bloc), m_board(bloc, std::move(scheduler)), m_onFailed(std::move(onFailed)) {}

    void run(const ActionRowPlan& row, const RowCommand& command, SelectedCategoryType mode,
             PendingListener onPending) override {
        switch (command.kind) {
        case RowCommandKind::orderAddText:
            if (row.ticket) {
                m_bloc.add(OrderEditTextEvent(*row.ticket, answers.note, mode));
            }
            return;
        case RowCommandKind::itemsAddText: {
            QList<OrderItemTextPair> texts;
            for (const OrderItemPair& pair : command.pairs) {
                texts.append(OrderItemTextPair{pair.item, answers.note});
            }
            m_bloc.add(OrderItemsEditTextEvent(texts, mode, m_onFailed));
            return;
        }
        case RowCommandKind::tableAction:
            if (row.group) {
                m_bloc.add(OrderChangeTableBistroGroupEvent(*row.group, answers.tableId, answers.areaId, mode,
                                                            m_onFailed, {}));
            } else if (row.ticket) {
                m_bloc.add(OrderChangeTableEvent(*row.ticket, answers.tableId, answers.areaId, mode, m_onFailed, {}));
            }
            return;
        case RowCommandKind::stickAction:
            if (row.group) {
                m_bloc.add(OrderChangeTableStickBistroGroupEvent(*row.group, answers.areaId, answers.stickName, mode,
                                                                 m_onFailed, {}));
            } else if (row.ticket) {
                m_bloc.add(
                    OrderChangeTableStickEvent(*row.ticket, answers.areaId, answers.stickName, mode, m_onFailed, {}));
            }
            return;
        case RowCommandKind::detail:
            return;
        default:
            m_board.run(row, command, mode, std::move(onPending));
        }
    }

    DialogAnswers answers;

private:
    OrderBloc& m_bloc;
    BoardRowActions m_board;
    OrderFailedCallback m_onFailed;
};

// The note history's answers to the row, counted, so that a test knows when the row has
// heard whether UNDO TEXT belongs on it.
struct NoteLookups {
    int asked = 0;
    int answered = 0;
};

inline QCoro::Task<bool> countedHasKey(std::shared_ptr<NoteLookups> lookups, QString key) {
    ++lookups->asked;
    const bool found = co_await LocalHiveService::instance().hasKey(std::move(key));
    ++lookups->answered;
    co_return found;
}

class BoardCook {
public:
    BoardCook(OrderBloc& bloc, OrderSelectionManagerCubit& selection, SchedulerPtr scheduler, ClockPtr clock,
              OrderFailedCallback onFailed, ActionRowSettings settings = {})
        : m_bloc(bloc),
          m_selection(selection),
          m_clock(std::move(clock)),
          m_actions(std::make_shared<DialogFreeRowActions>(bloc, scheduler, std::move(onFailed))) {
        OrderActionRowDependencies deps;
        deps.board = &bloc;
        deps.selection = &selection;
        deps.settings = [settings] { return settings; };
        deps.hasKey = [lookups = m_lookups](QString key) { return countedHasKey(lookups, std::move(key)); };
        deps.actions = m_actions;
        m_row = std::make_unique<OrderActionRowPresenter>(std::move(deps));
    }

    [[nodiscard]] SelectedCategoryType mode() const {
        const OrderState state = m_bloc.state();
        const OrderLoaded* board = loadedBoard(state);
        return board ? board->categoryType() : SelectedCategoryType::currentOrders;
    }

    // The mode header's tab: the board's own event for it.
    void showMode(SelectedCategoryType mode) {
        if (mode != this->mode()) {
            m_bloc.add(OrderOnChangedCategoryTypeEvent(mode, this->mode(), std::nullopt, std::nullopt));
        }
    }

    [[nodiscard]] TicketCardSettings settings() const {
        return TicketCardSettings{.tab = mode(), .variant = ticketCardVariantOf(mode())};
    }

    // The cards of the mode, in the board's order.
    [[nodiscard]] QList<OrderGroupEntity> cards() const {
        const OrderState state = m_bloc.state();
        const OrderLoaded* board = loadedBoard(state);
        if (!board) {
            return {};
        }
        BoardSectionInputs inputs;
        inputs.mode = board->categoryType();
        inputs.current = board->loadedInitialOrders();
        inputs.hold = board->loadedInitialHoldOrders();
        inputs.recent = board->loadedInitialRecentOrders();
        inputs.now = m_clock->now().toUtc();
        return OrderHelper::getGroupedOrders(boardSectionTickets(inputs));
    }

    [[nodiscard]] TicketCard card(const OrderGroupEntity& group) const {
        return buildTicketCard(group, settings(), m_selection.state(), false, m_clock->now().toUtc());
    }

    // Each tap as the card takes it; false when the tap does nothing.
    bool tapCard(const OrderGroupEntity& group) {
        return apply(TicketCardTaps::cardTap(group, settings(), m_selection.state()));
    }
    bool doubleTapHeader(const OrderGroupEntity& group) {
        return apply(TicketCardTaps::headerDoubleTap(group, settings()));
    }
    // The row-th drawn line of the card: an item row or a course header.
    bool tapRow(const OrderGroupEntity& group, qsizetype row) {
        const TicketCard drawn = card(group);
        if (row < 0 || row >= drawn.rows.size()) {
            return false;
        }
        switch (drawn.rows[row].kind) {
        case TicketCardRowKind::item:
            return apply(TicketCardTaps::rowTap(drawn.rowTaps[row], m_selection.state(), mode()));
        case TicketCardRowKind::courseHeader:
            return apply(TicketCardTaps::courseHeaderTap(drawn.rowTaps[row], m_selection.state(), mode()));
        case TicketCardRowKind::divider:
            break;
        }
        return false;
    }

    // Whether the row has heard from the note history about everything it asked.
    [[nodiscard]] bool rowSettled() const { return m_lookups->answered == m_lookups->asked; }

    [[nodiscard]] const ActionRowPlan& row() const { return m_row->row(); }

    // The labels of the buttons the row offers for a tap, in order; a drop-down counts as
    // its two entries, and DETAIL is left out (it changes nothing).
    [[nodiscard]] std::vector<std::string> offered() const {
        std::vector<std::string> labels;
        for (const ActionButtonPlan& button : row().buttons) {
            if (button.busy) {
                continue;
            }
            if (button.command.kind == RowCommandKind::assignMenu) {
                for (const QString& entry : button.menuEntries) {
                    labels.push_back(entry.toStdString());
                }
            } else if (button.command.kind != RowCommandKind::detail) {
                labels.push_back(button.label.toStdString());
            }
        }
        return labels;
    }

    // Taps the offered button (or drop-down entry) of that label; false when none is offered.
    bool press(const std::string& label) {
        const QList<ActionButtonPlan>& buttons = row().buttons;
        for (qsizetype i = 0; i < buttons.size(); ++i) {
            const ActionButtonPlan& button = buttons[i];
            if (button.busy) {
                continue;
            }
            if (button.command.kind == RowCommandKind::assignMenu) {
                for (qsizetype entry = 0; entry < button.menuEntries.size(); ++entry) {
                    if (button.menuEntries[entry].toStdString() == label) {
                        m_row->chooseMenuEntry(static_cast<int>(i), static_cast<int>(entry));
                        return true;
                    }
                }
            } else if (button.label.toStdString() == label && button.command.kind != RowCommandKind::detail) {
                m_row->trigger(static_cast<int>(i));
                return true;
            }
        }
        return false;
    }

    [[nodiscard]] DialogAnswers& answers() { return m_actions->answers; }

private:
    bool apply(const std::optional<SelectionCommand>& command) {
        if (!command) {
            return false;
        }
        applySelectionCommand(m_selection, *command);
        return true;
    }

    OrderBloc& m_bloc;
    OrderSelectionManagerCubit& m_selection;
    ClockPtr m_clock;
    std::shared_ptr<NoteLookups> m_lookups = std::make_shared<NoteLookups>();
    std::shared_ptr<DialogFreeRowActions> m_actions;
    std::unique_ptr<OrderActionRowPresenter> m_row;
};

}  // namespace kds::test
