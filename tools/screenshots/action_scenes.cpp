// The board's action rows and dialogs as a cook meets them: the bottom bar's row for a
// ticket, an item, a merged line, a multi-selection with its floating pills and a bistro
// group, a table change awaiting its answer, and the change-table, table-stick and ticket
// detail dialogs over the board.

#include "screenshot_scene.h"

#include "core/widgets/modal_utils.h"
#include "features/orders/presentation/widgets/board_modal_contents.h"

#include "support/dashboard_stand.h"
#include "support/sample_board_cards.h"

#include <QQuickView>

namespace {

using kds::screenshots::SceneContext;
using namespace kds;

// Every scene here goes through load() and so through this one QML root. The scenes differ only in
// what is selected and which dialog is opened over it.
const QUrl dashboardWithDialogs(QStringLiteral("qrc:/Kds/Screenshots/qml/DashboardWithDialogs.qml"));

// Built on first use and kept until the program ends. The references and pointers to its tickets
// that the helpers below hand out therefore stay valid, and all scenes share the same "now".
const samples::SampleBoard& sample() {
    static const samples::SampleBoard board = samples::sampleBoard(false);
    return board;
}

QList<OrderEntity> sceneTickets() {
    return sample().tickets();
}

AreaEntity area(const char* id, const char* name) {
    AreaEntity a;
    a.id = QString::fromLatin1(id);
    a.name = QString::fromLatin1(name);
    return a;
}

TableEntity table(int id, const char* areaId, const QString& name) {
    TableEntity t;
    t.id = QString::number(id);
    t.areaId = QString::fromLatin1(areaId);
    t.name = name;
    t.active = true;
    return t;
}

QList<AreaEntity> areas() {
    return {area("1", "Main Dining"), area("2", "Terrace"), area("3", "Bar")};
}

// Gives 19 tables: 1 to 14 in area "1", named by their bare number, and 20 to 24 in area "2",
// named T20 to T24. Area "3" gets none. The area ids must match those in areas().
QList<TableEntity> tables() {
    QList<TableEntity> list;
    for (int n = 1; n <= 14; ++n) {
        list.append(table(n, "1", QString::number(n)));
    }
    for (int n = 20; n <= 24; ++n) {
        list.append(table(n, "2", QStringLiteral("T%1").arg(n)));
    }
    return list;
}

// Answers at once with the same list the session's config holds, so a dialog that fetches tables
// has no wait to show.
QCoro::Task<Result<QList<TableEntity>>> availableTables() {
    co_return tables();
}

// The answer behind the submit callbacks of the table dialogs. The scenes that pass it open a
// dialog and at most press digit keys.
QCoro::Task<bool> availableTablesDone() {
    co_return false;
}

// The board with every setting of the rows on, over the dialog layers.
stand::DashboardStand& load(SceneContext& scene, bool offline = false) {
    // The owner is a child of the view and goes when the view goes; its destroyed signal then
    // deletes the dashboard. The reference load() returns is therefore good for as long as the
    // view lives.
    auto* owner = new QObject(&scene.view());
    auto* dashboard = new stand::DashboardStand(sample().now, sample().settings);
    QObject::connect(owner, &QObject::destroyed, [dashboard] { delete dashboard; });
    dashboard->actionSettings =
        ActionRowSettings{.allowEditTable = true, .usingStickTable = true, .showTicketDetailButton = true};
    // Starts from the stand's session and adds what the dialogs need: areas, preset notes and,
    // where there is a config, tables.
    UserInformationDefinedState session = stand::standSession(sample().settings);
    session.areas = areas();
    // The scenes that tap "noteChip:Extra hot" depend on that name being in this list.
    for (const char* name : {"No onions", "Extra hot", "Gluten free", "Sauce on the side", "Allergy: nuts"}) {
        NoteEntity note;
        note.name = QString::fromLatin1(name);
        session.notes.append(note);
    }
    if (session.config) {
        session.config->tables = tables();
    }
    // The dialogs are opened after load() has returned, so the callbacks capture the session and
    // the offline flag by value. A reference to either local would dangle by then. A scene must
    // call load() before it opens a dialog.
    ModalUtils::configure(ModalUtils::Dependencies{
        .session = [session] { return UserInformationState{session}; },
        .contents = boardModalContents(TableDialogServices{
            .isOffline = [offline] { return offline; },
            .fetchAvailableTables = [] { return availableTables(); },
            .showRefusal = {},
        }),
    });
    // The controller is handed over as the root's presenter property together with the load. The
    // dashboard keeps ownership; QML only gets the pointer.
    scene.load(dashboardWithDialogs,
               {{QStringLiteral("presenter"), QVariant::fromValue<QObject*>(dashboard->controller.get())}});
    // The tickets go in once the QML is loaded and bound to the controller.
    dashboard->showBoard(sceneTickets());
    return *dashboard;
}

// Searches the cards in board order and the tickets within each card, and returns a pointer into
// sample(), or null when nothing fits. The parameter is a plain function pointer, so only a lambda
// without captures can be passed.
const OrderEntity* firstTicket(bool (*wanted)(const OrderEntity&)) {
    for (const OrderGroupEntity& card : sample().cards) {
        for (const OrderEntity& ticket : card.orders) {
            if (wanted(ticket)) {
                return &ticket;
            }
        }
    }
    return nullptr;
}

// The first ticket that sits at a table and belongs to no bistro group, or else the very first
// ticket of the board, which must therefore not be empty. Each call gives the same ticket, and
// pendingOtherTicket counts on that when it compares ids.
const OrderEntity& tableTicket() {
    const OrderEntity* found =
        firstTicket([](const OrderEntity& t) { return t->fkTable.has_value() && !t->bistroGroup; });
    return found != nullptr ? *found : sample().cards.first().orders.first();
}

QCoro::Task<void> ticketRow(SceneContext& scene) {
    stand::DashboardStand& dashboard = load(scene);
    // The key is built from the ticket's id: for id 12 it is "order_12_previous". The entry is in
    // place before the ticket is selected.
    dashboard.previousNotes.insert(QStringLiteral("order_%1_previous").arg(tableTicket()->id.value_or(0)));
    dashboard.selection.select(OrderSelectionType::order, std::nullopt, tableTicket());
    scene.settle(400);
    // Nothing is awaited in these scenes. The co_return is what makes the function a coroutine and
    // lets it return a Task.
    co_return;
}

// The table ticket's table change submitted and awaited.
stand::DashboardStand& awaitTableChange(SceneContext& scene) {
    stand::DashboardStand& dashboard = load(scene);
    // This result is created but never completed here, which keeps the table change waiting. It
    // has to be set before the menu entry is chosen below.
    dashboard.rowActions->pending = PendingActionResult::create();
    dashboard.selection.select(OrderSelectionType::order, std::nullopt, tableTicket());
    scene.settle(200);
    if (QObject* row = dashboard.controller->actionRow()) {
        // A snapshot of the row's buttons, so the loop is not disturbed if choosing an entry
        // changes the row. A button's position in the list is also the index that chooseMenuEntry
        // takes.
        const QVariantList buttons = row->property("buttons").toList();
        for (int i = 0; i < buttons.size(); ++i) {
            // Picks the button by having a menu, not by its label. A button without "menuEntries"
            // gives an empty list and is passed over.
            if (!buttons[i].toMap().value(QStringLiteral("menuEntries")).toStringList().isEmpty()) {
                // Called by name through Qt's meta-object system, so a renamed method or changed
                // parameters show up only at run time. The 0 picks the first entry of the menu.
                QMetaObject::invokeMethod(row, "chooseMenuEntry", Q_ARG(int, i), Q_ARG(int, 0));
            }
        }
    }
    return dashboard;
}

QCoro::Task<void> pendingButton(SceneContext& scene) {
    awaitTableChange(scene);
    scene.settle(400);
    co_return;
}

// While the table ticket's change is awaited, another ticket at a table is selected: its
// assignment button is free.
QCoro::Task<void> pendingOtherTicket(SceneContext& scene) {
    stand::DashboardStand& dashboard = awaitTableChange(scene);
    scene.settle(200);
    // tableTicket() is the ticket awaitTableChange() submitted, so its id is the one to avoid.
    const qint64 awaited = tableTicket()->id.value_or(0);
    for (const OrderGroupEntity& card : sample().cards) {
        // Looks at the last ticket of each card, so every card must hold at least one. Bistro
        // groups, tickets without a table and the awaited ticket are passed over; if nothing is
        // left, the awaited ticket stays selected.
        const OrderEntity& ticket = card.orders.last();
        if (!card.bistroGroupId && ticket->fkTable && ticket->id != awaited) {
            dashboard.selection.select(OrderSelectionType::order, std::nullopt, ticket);
            break;
        }
    }
    scene.settle(400);
    co_return;
}

QCoro::Task<void> itemRow(SceneContext& scene) {
    stand::DashboardStand& dashboard = load(scene);
    const OrderEntity& ticket = tableTicket();
    // The item is selected along with its ticket, and the ticket must have at least one line for
    // first() to be valid.
    dashboard.selection.select(OrderSelectionType::orderItem, std::nullopt, ticket, ticket->orderItems.first());
    scene.settle(400);
    co_return;
}

QCoro::Task<void> mergedRow(SceneContext& scene) {
    stand::DashboardStand& dashboard = load(scene);
    const OrderEntity& ticket = tableTicket();
    // A merged line is selected as a list of item and ticket pairs plus the item that stands for
    // them. One pair is enough to get this kind of row.
    dashboard.selection.selectFlatItem({OrderItemPair{ticket->orderItems.first(), ticket}}, ticket->orderItems.first());
    scene.settle(400);
    co_return;
}

QCoro::Task<void> multiRow(SceneContext& scene) {
    stand::DashboardStand& dashboard = load(scene);
    const OrderEntity& ticket = tableTicket();
    // Starts the multi-selection from one item, which is then the only one chosen.
    dashboard.selection.startMultiSelect(SelectedCategoryType::currentOrders, ticket->orderItems.first(), ticket);
    scene.settle(400);
    co_return;
}

QCoro::Task<void> groupRow(SceneContext& scene) {
    stand::DashboardStand& dashboard = load(scene);
    for (const OrderGroupEntity& card : sample().cards) {
        if (card.bistroGroupId) {
            // A group is selected by its whole card, not by a ticket. Without a bistro card on the
            // board nothing is selected.
            dashboard.selection.select(OrderSelectionType::bistroGroup, card);
            break;
        }
    }
    scene.settle(400);
    co_return;
}

QCoro::Task<void> changeTable(SceneContext& scene) {
    load(scene);
    // load() comes first because it configures ModalUtils. The callback ignores the chosen ids and
    // just answers.
    ModalUtils::showChangeTable([](std::optional<qint64>, std::optional<qint64>) { return availableTablesDone(); },
                                tableTicket(), QStringLiteral("CHANGE TABLE"));
    scene.settle(500);
    co_return;
}

QCoro::Task<void> changeTableOffline(SceneContext& scene) {
    // The flag reaches the dialog through isOffline; everything else is as in changeTable.
    load(scene, true);
    ModalUtils::showChangeTable([](std::optional<qint64>, std::optional<qint64>) { return availableTablesDone(); },
                                tableTicket(), QStringLiteral("CHANGE TABLE"));
    scene.settle(500);
    co_return;
}

QCoro::Task<void> changeStick(SceneContext& scene) {
    load(scene);
    // A copy, since sample() is shared by all scenes. withTable() returns the changed ticket, so
    // its result has to be assigned back.
    OrderEntity stick = tableTicket();
    // Id 900 lies outside the numbers tables() uses, so the stick cannot be mistaken for one of
    // the tables.
    TableEntity record = table(900, "2", QStringLiteral("TABLE STICK 12"));
    stick = stick.withTable(std::nullopt, record, {});
    ModalUtils::showChangeTableStick(
        [](std::optional<qint64>, std::optional<QString>) { return availableTablesDone(); }, stick,
        QStringLiteral("CHANGE STICK"));
    scene.settle(300);
    // The keys are pressed only after the dialog has settled, since they must exist to be clicked.
    // The two clicks enter 14.
    scene.click(QStringLiteral("stickKey:1"));
    scene.click(QStringLiteral("stickKey:4"));
    scene.settle(300);
    co_return;
}

QCoro::Task<void> addText(SceneContext& scene) {
    load(scene);
    OrderEntity ticket = tableTicket();
    // The ticket has a note before the preset one is tapped, so the picture shows a preset added
    // to existing text.
    ticket.edit().note = QStringLiteral("Birthday table");
    ModalUtils::showOrderAddText([](const QString&) {}, ticket);
    scene.settle(300);
    scene.click(QStringLiteral("noteChip:Extra hot"));
    scene.settle(300);
    co_return;
}

QCoro::Task<void> bistroAddText(SceneContext& scene) {
    load(scene);
    QList<OrderItemWithTicket> items;
    for (const OrderGroupEntity& card : sample().cards) {
        for (const OrderEntity& ticket : card.orders) {
            // Takes the first line of each ticket that has one and stops adding at four, so every
            // entry comes from a different ticket.
            if (items.size() < 4 && !ticket->orderItems.isEmpty()) {
                items.append({ticket->orderItems.first(), ticket});
            }
        }
    }
    // The second entry exists only with two or more lines. The note goes on the copy in the list,
    // not on the board's ticket.
    if (items.size() > 1) {
        items[1].first.note = QStringLiteral("No anchovies");
    }
    ModalUtils::showBistroItemsAddText(items, [](const QList<OrderItemEditTextParams>&) {});
    scene.settle(500);
    co_return;
}

// The item note dialog over two lines of one ticket: the cook typing in the second field
// taps a preset note, which lands in that field, the field keeping its focus and the caret
// after the note.
QCoro::Task<void> bistroAddTextChip(SceneContext& scene) {
    load(scene);
    const OrderEntity ticket = tableTicket();
    QList<OrderItemWithTicket> items;
    // mid(0, 2) gives at most two lines; a ticket with a single line gives one, and the note below
    // is then left out.
    for (const OrderItemEntity& line : ticket->orderItems.mid(0, 2)) {
        items.append({line, ticket});
    }
    if (items.size() > 1) {
        items[1].first.note = QStringLiteral("No anchovies");
    }
    ModalUtils::showBistroItemsAddText(items, [](const QList<OrderItemEditTextParams>&) {});
    scene.settle(300);
    // The field has to be focused before the chip is tapped, because the preset lands in the field
    // being typed in. The pause between the clicks lets the focus settle.
    scene.click(QStringLiteral("noteField:0:1"));
    scene.settle(200);
    scene.click(QStringLiteral("noteChip:Extra hot"));
    scene.settle(400);
    co_return;
}

// A ticket a quarter of an hour into its life: ordered, sent, cooking; its lines at
// different stages, one with choices and a note, one voided.
OrderEntity ticketWithHistory() {
    OrderEntity ticket = tableTicket();
    const DateTime now = sample().now;
    // All times are offsets back from the sample's "now", so the picture does not depend on the
    // clock. The stages run in order: created 14:20 ago, preparing 13:05, cooking 9:42, updated
    // 3:07.
    ticket.edit().created = now.addSecs(-14 * 60 - 20);
    ticket.edit().preparing = now.addSecs(-13 * 60 - 5);
    ticket.edit().cooking = now.addSecs(-9 * 60 - 42);
    ticket.edit().updated = now.addSecs(-3 * 60 - 7);
    ticket.edit().note = QStringLiteral("Birthday table - bring the cake out with dessert");
    ticket.edit().deviceLabel = QStringLiteral("Front till");
    TicketUserEntity clerk;
    clerk.name = QStringLiteral("Priya");
    ticket.edit().user = clerk;
    // A reference into the ticket's own list, so the changes below land in the ticket directly.
    QList<OrderItemEntity>& items = ticket.edit().orderItems;
    for (qsizetype i = 0; i < items.size(); ++i) {
        OrderItemEntity& item = items[i];
        item.preparing = ticket->preparing;
        // The stages repeat every four lines: the first is cooked and ready, the second still
        // cooking, the third ready without a cooking time, the fourth only sent. A fifth line
        // starts over as the first.
        switch (i % 4) {
        case 0:
            item.cookingAt = ticket->cooking;
            item.readyAt = now.addSecs(-2 * 60 - 30);
            break;
        case 1:
            item.cookingAt = ticket->cooking;
            break;
        case 2:
            item.readyAt = now.addSecs(-60);
            break;
        default:
            break;
        }
    }
    if (!items.isEmpty()) {
        items[0].note = QStringLiteral("No onions, sauce on the side");
        OrderItemChoiceEntity side;
        side.choiceName = QStringLiteral("Sweet potato fries");
        side.qty = 1;
        items[0].choices.append(side);
    }
    // The voided line is the last one, and only when there are several, so it is never the line
    // that carries the note and choice above.
    if (items.size() > 1) {
        items.last().isVoid = true;
        items.last().voidNoticedAt = now.addSecs(-4 * 60);
    }
    return ticket;
}

QCoro::Task<void> ticketDetail(SceneContext& scene) {
    load(scene);
    ModalUtils::showTicketDetail(ticketWithHistory());
    scene.settle(500);
    co_return;
}

QCoro::Task<void> ticketDetailEnd(SceneContext& scene) {
    load(scene);
    ModalUtils::showTicketDetail(ticketWithHistory());
    scene.settle(500);
    // Scrolls by setting contentY to the content height less the visible height: 1500 of content
    // in a body of 600 gives 900. Content shorter than the body would give a negative value, which
    // max() turns into 0. If the body is not found, the dialog stays at its top.
    if (QQuickItem* body = scene.find(QStringLiteral("ticketDetailBody"))) {
        body->setProperty("contentY", std::max(0.0, body->property("contentHeight").toReal() - body->height()));
    }
    scene.settle(300);
    co_return;
}

QCoro::Task<void> groupDetail(SceneContext& scene) {
    load(scene);
    for (const OrderGroupEntity& card : sample().cards) {
        // Takes the first bistro card that has tickets. Passing the card along with the ticket is
        // what makes this the detail of a group, where ticketDetail passes a ticket alone.
        if (card.bistroGroupId && !card.orders.isEmpty()) {
            ModalUtils::showTicketDetail(card.orders.last(), card);
            break;
        }
    }
    scene.settle(500);
    co_return;
}

}  // namespace

// The entries stand outside the unnamed namespace but in the same source, so they can still name
// the functions above. Each ties a scene name and its description to one of them.
KDS_SCREENSHOT_SCENE("dialog-ticket-detail", "the ticket detail: summary, note, timeline and item progress",
                     ticketDetail);
KDS_SCREENSHOT_SCENE("dialog-ticket-detail-end",
                     "the ticket detail scrolled to its last lines, a voided one among them", ticketDetailEnd);
KDS_SCREENSHOT_SCENE("dialog-ticket-detail-group", "the ticket detail of a bistro card, every ticket under its heading",
                     groupDetail);
KDS_SCREENSHOT_SCENE("dialog-add-text", "the ticket note dialog with a preset note added", addText);
// The four tickets come from the limit in bistroAddText; the two have to change together.
KDS_SCREENSHOT_SCENE("dialog-items-add-text", "the item note dialog over four tickets, first page", bistroAddText);
KDS_SCREENSHOT_SCENE("dialog-items-add-text-chip", "a preset note tapped into the second field, which keeps its focus",
                     bistroAddTextChip);
KDS_SCREENSHOT_SCENE("actions-ticket", "the action row of a ticket at a table, with UNDO TEXT and DETAIL", ticketRow);
KDS_SCREENSHOT_SCENE("actions-pending", "the assignment button while its table change is awaited", pendingButton);
KDS_SCREENSHOT_SCENE("actions-pending-other-ticket",
                     "another ticket's assignment button while the first one's is awaited", pendingOtherTicket);
KDS_SCREENSHOT_SCENE("actions-item", "the action row of one item line", itemRow);
KDS_SCREENSHOT_SCENE("actions-merged", "the action row of a merged item line", mergedRow);
KDS_SCREENSHOT_SCENE("actions-multi", "a multi-selection: its row and the floating pills", multiRow);
KDS_SCREENSHOT_SCENE("actions-group", "the action row of a bistro group", groupRow);
KDS_SCREENSHOT_SCENE("dialog-change-table", "the change-table dialog over the board", changeTable);
KDS_SCREENSHOT_SCENE("dialog-change-table-offline", "the change-table dialog offline, with the saved tables",
                     changeTableOffline);
KDS_SCREENSHOT_SCENE("dialog-change-stick", "the table-stick dialog with two digits entered", changeStick);
