#pragma once

// ModalUtils: the openers of the board's modal dialogs. Each gives its dialog what every
// dialog of that kind needs (the signed-in session's preset notes, floor areas and tables),
// so a caller passes only what is particular to the call. They return at once; results
// come back through the callbacks.
//
//   opener                  title                          outside tap  content
//   showOrderAddText        "ADD TEXT"                     closes       addText
//   showBistroItemsAddText  "ADD TEXT"                     closes       bistroAddText
//   showChangeTable         the title, and a second line   stays        changeTable
//   showChangeTableStick    title and subtitle, one line   stays        changeTableStick
//   showTicketDetail        a panel drawing its own header closes       ticketDetail
//   showExpiredTokenModal   "Your session has expired" / "Please login again!", only
//                           "Ok" closes it, then the callback runs
//
// The contents are made by ModalContents; until the board's dialogs supply theirs, each
// is a placeholder that says the dialog is not available. Without a signed-in session the
// note and table openers open nothing and log it (the board, their only caller, exists
// only while someone is signed in).

#include "core/widgets/dialog_service.h"
#include "features/orders/domain/entities/order_entity.h"
#include "features/orders/domain/entities/order_group_entity.h"
#include "features/orders/domain/entities/order_item_entity.h"
#include "features/orders/domain/usecases/order_usecase_params.h"
#include "shared/domain/entities/area_entity.h"
#include "shared/domain/entities/note_entity.h"
#include "shared/domain/entities/table_entity.h"
#include "shared/presentation/bloc/user_information_state.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <utility>

namespace kds {

// An item with the ticket it belongs to.
using OrderItemWithTicket = std::pair<OrderItemEntity, OrderEntity>;

// What the ticket note dialog is made with.
struct AddTextDialogInput {
    // With the text as saved; the content closes the dialog after calling it.
    std::function<void(const QString& text)> onSave{};
    QList<NoteEntity> presetNotes{};
    // The ticket's note.
    std::optional<QString> initialText{};
};

// What the per-item note dialog is made with.
struct BistroAddTextDialogInput {
    QList<OrderItemWithTicket> items{};
    QList<NoteEntity> presetNotes{};
    // With the items whose text changed and their new texts.
    std::function<void(const QList<OrderItemEditTextParams>& changed)> onSave{};
};

// Gives true when the dialog may close.
using ChangeTableSubmit = std::function<QCoro::Task<bool>(std::optional<qint64> tableId, std::optional<qint64> areaId)>;
// No area and no name removes the stick.
using ChangeTableStickSubmit =
    std::function<QCoro::Task<bool>(std::optional<qint64> areaId, std::optional<QString> tableName)>;

struct ChangeTableDialogInput {
    OrderEntity order{};
    QList<AreaEntity> areas{};
    ChangeTableSubmit onSubmit{};
    // The kitchen configuration's tables; empty without a configuration.
    QList<TableEntity> tables{};
};

struct ChangeTableStickDialogInput {
    OrderEntity order{};
    QList<AreaEntity> areas{};
    ChangeTableStickSubmit onSubmit{};
};

// What the ticket detail dialog is made with.
struct TicketDetailDialogInput {
    OrderEntity ticket{};
    // The card's group when the dialog shows every ticket of a bistro card.
    std::optional<OrderGroupEntity> group{};
    UserInformationDefinedState session{};
    // How the board orders the lines inside a ticket.
    OrderSortMode sortMode = OrderSortMode::defaultOrder;
};

// How each dialog's content view is made.
struct ModalContents {
    std::function<DialogContent(AddTextDialogInput)> addText{};
    std::function<DialogContent(BistroAddTextDialogInput)> bistroAddText{};
    std::function<DialogContent(ChangeTableDialogInput)> changeTable{};
    std::function<DialogContent(ChangeTableStickDialogInput)> changeTableStick{};
    std::function<DialogContent(TicketDetailDialogInput)> ticketDetail{};

    // Each content a PlaceholderDialogContent.
    [[nodiscard]] static ModalContents placeholders();
};

class ModalUtils final {
public:
    ModalUtils() = delete;

    static inline const QString addTextTitle = QStringLiteral("ADD TEXT");
    static inline const QString expiredTitle = QStringLiteral("Your session has expired");
    static inline const QString expiredMessage = QStringLiteral("Please login again!");

    struct Dependencies {
        // Null: DialogService::shared().
        DialogService* dialogs = nullptr;
        // Empty: the UserInformationCubit of the dependency container.
        std::function<UserInformationState()> session{};
        // Empty: the mode of the container's OrderSortCubit (the default order when the
        // container has none).
        std::function<OrderSortMode()> sortMode{};
        ModalContents contents = ModalContents::placeholders();
    };

    // Replaces what the openers use (start-up, when the board's dialogs register their
    // contents; tests); gives back what was used before.
    static Dependencies configure(Dependencies dependencies);

    static void showOrderAddText(std::function<void(const QString&)> onSave, const OrderEntity& order);
    static void showBistroItemsAddText(QList<OrderItemWithTicket> items,
                                       std::function<void(const QList<OrderItemEditTextParams>&)> onSave);
    static void showChangeTable(ChangeTableSubmit onSubmit, const OrderEntity& order, const QString& title,
                                const std::optional<QString>& subtitle = std::nullopt);
    static void showChangeTableStick(ChangeTableStickSubmit onSubmit, const OrderEntity& order, const QString& title,
                                     const std::optional<QString>& subtitle = std::nullopt);
    // Read-only; a tap outside closes it.
    static void showTicketDetail(const OrderEntity& ticket,
                                 const std::optional<OrderGroupEntity>& group = std::nullopt);
    static void showExpiredTokenModal(std::function<void()> onOk);

    // The change-table dialog's second header line: the subtitle, else "#" and the
    // ticket's daily number.
    [[nodiscard]] static QString changeTableExtraTitle(const OrderEntity& order,
                                                       const std::optional<QString>& subtitle);
    // The table-stick dialog's title: the title, a blank and the subtitle, trimmed. The
    // subtitle defaults to the ticket's table name when the ticket is a table stick.
    [[nodiscard]] static QString changeTableStickTitle(const QString& title, const OrderEntity& order,
                                                       const std::optional<QString>& subtitle);
};

}  // namespace kds
