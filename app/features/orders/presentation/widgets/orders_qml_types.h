#pragma once

// The card views' C++ types as the module Kds.Orders declares them to QML (and to
// qmllint). The classes live in the application's library, which carries no QML module,
// so each is named here as a foreign type of the module. The board makes them all and
// hands them to the views, so none can be made in QML; their enums are the states the
// views compare (TicketCardPresenter.HeldBlock, TicketCardRowsModel.Divider, ...).
//
//   TicketCardPresenter              one card (GroupByOrderList, TicketCardHeader, ...)
//   TicketCardRowsModel              its body's rows
//   OrderActionRowPresenter          the bottom bar's buttons
//   MultiSelectActionsPresenter      the multi-select pills
//   ChangeTableDialogPresenter       the change-table dialog
//   ChangeTableStickDialogPresenter  the table-stick dialog
//   AddTextDialogPresenter           the ticket note dialog
//   BistroAddTextDialogPresenter     the per-item note dialog
//   TicketDetailDialogPresenter      the ticket detail

#include "features/orders/presentation/widgets/add_text_dialogs.h"
#include "features/orders/presentation/widgets/multi_select_actions.h"
#include "features/orders/presentation/widgets/order_action_row_presenter.h"
#include "features/orders/presentation/widgets/table_dialog_presenters.h"
#include "features/orders/presentation/widgets/ticket_card_presenter.h"
#include "features/orders/presentation/widgets/ticket_card_rows_model.h"
#include "features/orders/presentation/widgets/ticket_detail_dialog.h"

#include <QtQml/qqml.h>

namespace kds::qml {

struct TicketCardPresenterType {
    Q_GADGET
    QML_FOREIGN(kds::TicketCardPresenter)
    QML_NAMED_ELEMENT(TicketCardPresenter)
    QML_UNCREATABLE("The board makes its cards.")
};

struct TicketCardRowsModelType {
    Q_GADGET
    QML_FOREIGN(kds::TicketCardRowsModel)
    QML_NAMED_ELEMENT(TicketCardRowsModel)
    QML_UNCREATABLE("A card's presenter holds its rows.")
};

struct OrderActionRowPresenterType {
    Q_GADGET
    QML_FOREIGN(kds::OrderActionRowPresenter)
    QML_NAMED_ELEMENT(OrderActionRowPresenter)
    QML_UNCREATABLE("The board screen makes its action row.")
};

struct MultiSelectActionsPresenterType {
    Q_GADGET
    QML_FOREIGN(kds::MultiSelectActionsPresenter)
    QML_NAMED_ELEMENT(MultiSelectActionsPresenter)
    QML_UNCREATABLE("The board screen makes its multi-select pills.")
};

struct ChangeTableDialogPresenterType {
    Q_GADGET
    QML_FOREIGN(kds::ChangeTableDialogPresenter)
    QML_NAMED_ELEMENT(ChangeTableDialogPresenter)
    QML_UNCREATABLE("Made by the action that opens the dialog.")
};

struct ChangeTableStickDialogPresenterType {
    Q_GADGET
    QML_FOREIGN(kds::ChangeTableStickDialogPresenter)
    QML_NAMED_ELEMENT(ChangeTableStickDialogPresenter)
    QML_UNCREATABLE("Made by the action that opens the dialog.")
};

struct AddTextDialogPresenterType {
    Q_GADGET
    QML_FOREIGN(kds::AddTextDialogPresenter)
    QML_NAMED_ELEMENT(AddTextDialogPresenter)
    QML_UNCREATABLE("Made by the action that opens the dialog.")
};

struct BistroAddTextDialogPresenterType {
    Q_GADGET
    QML_FOREIGN(kds::BistroAddTextDialogPresenter)
    QML_NAMED_ELEMENT(BistroAddTextDialogPresenter)
    QML_UNCREATABLE("Made by the action that opens the dialog.")
};

struct TicketDetailDialogPresenterType {
    Q_GADGET
    QML_FOREIGN(kds::TicketDetailDialogPresenter)
    QML_NAMED_ELEMENT(TicketDetailDialogPresenter)
    QML_UNCREATABLE("Made by the action that opens the dialog.")
};

}  // namespace kds::qml
