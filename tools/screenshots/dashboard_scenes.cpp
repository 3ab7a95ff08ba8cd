// The board screen as a cook sees it: the loaded board with the back office's sample tickets
// (dine-in at tables, take-away, delivery, a bistro group, a set menu in courses, notes and
// choices, an overdue and a critically overdue ticket) in its paged columns and the bottom bar, the loading and failure
// bodies, the connection banner in each of its states and the sync-failure toast over the board.

#include "screenshot_scene.h"

#include "core/services/internet_connection_status_service.h"
#include "core/widgets/modal_utils.h"
#include "core/widgets/sync_failure_toast.h"
#include "features/orders/presentation/pages/customer_page_presenter.h"
#include "features/orders/presentation/widgets/board_modal_contents.h"

#include "support/dashboard_stand.h"
#include "support/long_text_tickets.h"
#include "support/sample_board_cards.h"

#include <QQuickView>

#include <algorithm>

namespace {

using kds::screenshots::SceneContext;
using namespace kds;

// The default page of load and loadChrome; scenes that need the on-screen keyboard pass
// dashboardWithKeyboard instead.
const QUrl dashboardPage(QStringLiteral("qrc:/Kds/Dashboard/DashboardPage.qml"));
// The back office's sample tickets with an overdue and a critically overdue one, at the
// sample board's instant, on the sample branch's fine-dining board.
const samples::SampleBoard& sample() {
    // Built on the first call and kept until the program ends, so the scenes share one set of
    // tickets and one now. The stamps set below are counted back from that instant, which is also
    // the one the stand is built with, so ages and clock agree.
    static const samples::SampleBoard board = samples::sampleBoard(true);
    return board;
}

QList<OrderEntity> sceneTickets() {
    return sample().tickets();
}

// The page inside the keyboard host, for the search field with its keyboard.
const QUrl dashboardWithKeyboard(QStringLiteral("qrc:/Kds/Screenshots/qml/DashboardWithKeyboard.qml"));

// The scene lives as long as the view, which outlives the picture.
stand::DashboardStand& load(SceneContext& scene, const QUrl& page = dashboardPage) {
    // The stand gets its lifetime from an empty QObject that is a child of the view: the view
    // deletes the child, and the child's destroyed signal deletes the stand. Scenes can therefore
    // go on using the returned reference after load has returned.
    auto* owner = new QObject(&scene.view());
    auto* dashboard = new stand::DashboardStand(sample().now, sample().settings);
    QObject::connect(owner, &QObject::destroyed, [dashboard] { delete dashboard; });
    // The page takes the stand's controller as its presenter, so the stand has to exist before the
    // page is loaded.
    scene.load(page, {{QStringLiteral("presenter"), QVariant::fromValue<QObject*>(dashboard->controller.get())}});
    return *dashboard;
}

QCoro::Task<void> loadedBoard(SceneContext& scene) {
    load(scene).showBoard(sceneTickets());
    scene.settle(500);
    // No scene here awaits anything; the co_return is what makes the function a coroutine, and so
    // what produces the Task it has to return.
    co_return;
}

// Sets no board state after loading, so the picture shows the state the stand starts in.
QCoro::Task<void> loading(SceneContext& scene) {
    load(scene);
    co_return;
}

QCoro::Task<void> failure(SceneContext& scene) {
    // The failure state is put on the board directly; no fetch has to run and fail first.
    load(scene).board.set(OrderFailure{});
    co_return;
}

QCoro::Task<void> offline(SceneContext& scene) {
    // This flag belongs to a shared service instance, not to the scene's stand. It is set before
    // the page loads, so the page comes up with the connection already gone.
    InternetConnectionStatusService::instance().internet().set(false);
    load(scene).showBoard(sceneTickets());
    scene.settle(500);
    co_return;
}

QCoro::Task<void> serverUnreachable(SceneContext& scene) {
    // Only the server's flag changes here and the internet flag is left as it is, which is what
    // sets this banner apart from the one in offline.
    InternetConnectionStatusService::instance().serverReachable().set(false);
    load(scene).showBoard(sceneTickets());
    scene.settle(500);
    co_return;
}

QCoro::Task<void> syncFailure(SceneContext& scene) {
    load(scene).showBoard(sceneTickets());
    // The toast is a shared object outside the stand, so it is told to report directly, once the
    // board it should lie over has been set.
    SyncFailureToast::shared().report();
    scene.settle(500);
    co_return;
}

// The pick-up display over the sample tickets, seven of them collected-ready; without a
// board, while the first one loads.
void showCustomerDisplay(SceneContext& scene, bool withBoard) {
    auto* owner = new QObject(&scene.view());
    auto* dashboard = new stand::DashboardStand(sample().now, sample().settings);
    QList<OrderEntity> ready;
    const QList<OrderEntity> tickets = sceneTickets();
    // Takes the first seven tickets, or all of them when the sample has fewer. The template
    // argument is needed because 7 is an int and size() a qsizetype, from which std::min could not
    // deduce one type.
    for (qsizetype i = 0; i < std::min<qsizetype>(7, tickets.size()); ++i) {
        OrderEntity done = tickets[i];
        done.edit().status = OrderStatus::done;
        // Each ticket was finished a minute before the one in front of it: index 0 one minute
        // before the sample's now, index 6 seven minutes before.
        done.edit().done = sample().now.addSecs(-60 * (i + 1));
        ready.append(done);
    }
    // Without a board the stand keeps its starting state, which is the waiting picture.
    // OrderLoaded takes its three lists in a fixed order, current, recent and held, so the
    // finished tickets go second; swapping two lists would still compile, as they share a type.
    if (withBoard) {
        dashboard->board.set(OrderLoaded(SelectedCategoryType::currentOrders, std::nullopt, std::nullopt, tickets,
                                         ready, {}, sample().now));
    }
    // The pick-up page has a presenter of its own instead of the stand's controller, and shares
    // only the stand's board with it. The window callbacks are stubs: it is told that it is full
    // screen, and a toggle does nothing, so the picture does not depend on the real window.
    CustomerPagePresenter::Dependencies deps;
    deps.board = &dashboard->board;
    deps.isFullscreen = [] { return true; };
    deps.toggleFullscreen = [] {};
    auto* presenter = new CustomerPagePresenter(std::move(deps), owner);
    QObject::connect(owner, &QObject::destroyed, [dashboard] { delete dashboard; });
    scene.load(QUrl(QStringLiteral("qrc:/Kds/Dashboard/CustomerPage.qml")),
               {{QStringLiteral("presenter"), QVariant::fromValue<QObject*>(presenter)}});
    scene.settle(300);
}

QCoro::Task<void> customerDisplay(SceneContext& scene) {
    showCustomerDisplay(scene, true);
    co_return;
}

QCoro::Task<void> customerDisplayWaiting(SceneContext& scene) {
    showCustomerDisplay(scene, false);
    co_return;
}

// A board with an empty ticket list, as against loading, where no board has been set at all.
QCoro::Task<void> emptyBoard(SceneContext& scene) {
    load(scene).showBoard({});
    co_return;
}

// The chrome's scenes: the sample board with a station tree and held and recent tickets, so
// the station list and every count of the mode header have something to show.
stand::DashboardStand& loadChrome(SceneContext& scene, const QUrl& page = dashboardPage) {
    stand::DashboardStand& dashboard = load(scene, page);
    // Starts from the stand's usual session and replaces just its stations, so the sample's
    // settings still apply.
    UserInformationDefinedState session = stand::standSession(sample().settings);
    CategoryKdsEntity kitchen;
    kitchen.id = QStringLiteral("1");
    kitchen.name = QStringLiteral("Kitchen");
    CategoryKdsEntity grill;
    grill.id = QStringLiteral("11");
    grill.name = QStringLiteral("Grill");
    // The grill is tied to the kitchen from both sides: by its parentId and flag here, and by the
    // kitchen's subCategories below. It is left out of the session's top-level list. Each station
    // is filled in before it is put into its parent or the session, since those take it as it is
    // at that moment.
    grill.parentId = kitchen.id;
    grill.isSubCategory = true;
    kitchen.subCategories = {grill};
    CategoryKdsEntity bar;
    bar.id = QStringLiteral("2");
    bar.name = QStringLiteral("Bar and desserts");
    session.categoriesKds = {kitchen, bar};
    dashboard.session.set(session);
    QList<OrderEntity> current = sceneTickets();
    QList<OrderEntity> hold;
    // Moves the last sample ticket from the current list to the held one, so it is in one list and
    // not both. The check matters because takeLast must not be called on an empty list; with no
    // sample tickets the held list simply stays empty.
    if (!current.isEmpty()) {
        OrderEntity held = current.takeLast();
        held.edit().status = OrderStatus::hold;
        // Lines carry a status of their own, so changing the ticket's alone would leave a held
        // ticket with lines that are not held.
        for (OrderItemEntity& item : held.edit().orderItems) {
            item.status = OrderItemStatus::hold;
        }
        hold.append(held);
    }
    dashboard.board.set(OrderLoaded(SelectedCategoryType::currentOrders, std::nullopt, std::nullopt, current, {}, hold,
                                    dashboard.clock->now()));
    scene.settle(500);
    return dashboard;
}

// The held board: part of the sample tickets put on hold a while ago, one with a note.
QList<OrderEntity> heldTickets() {
    QList<OrderEntity> held;
    const QList<OrderEntity> tickets = sceneTickets();
    // Takes every other ticket, at indexes 0, 2, 4 and so on, and stops at eight or at the end of
    // the sample. The tickets between them stay on the current board, which othersThan works out.
    for (qsizetype i = 0; i < tickets.size() && held.size() < 8; i += 2) {
        OrderEntity ticket = tickets[i];
        ticket.edit().status = OrderStatus::hold;
        ticket.edit().hold = sample().now.addSecs(-60 * (50 - 4 * i));
        // The group is optional and has its own status, which must follow the ticket's; it may be
        // dereferenced only when present.
        if (ticket->bistroGroup)
            ticket.edit().bistroGroup->status = OrderBistroGroupStatus::hold;
        for (OrderItemEntity& item : ticket.edit().orderItems) {
            // Finished lines stay finished, so a held ticket can show work that was done before it
            // was put on hold.
            if (item.status != OrderItemStatus::done)
                item.status = OrderItemStatus::hold;
        }
        held.append(ticket);
    }
    // The third held ticket is the one from sample index 4. The size check keeps a short sample
    // from being indexed past its end.
    if (held.size() > 2)
        held[2].edit().note = QStringLiteral("Customer stepped out: hold until they are back at the table");
    return held;
}

// The line and the lines of its set menu, done at this time.
void markDone(OrderItemEntity& item, const DateTime& at) {
    item.status = OrderItemStatus::done;
    item.doneAt = at;
    // A set menu nests its lines in courses, and a nested line may be a set menu itself, so the
    // function calls itself for each one. It stops at lines without a package, and the whole tree
    // gets the same stamp.
    if (item.package) {
        for (OrderItemCourseEntity& course : item.package->courses) {
            for (OrderItemEntity& child : course.items)
                markDone(child, at);
        }
    }
}

// The history: sample tickets started and done over the last two hours, one void-noticed,
// one done with no stamp of its own but its start.
QList<OrderEntity> historyTickets() {
    QList<OrderEntity> done;
    const QList<OrderEntity> tickets = sceneTickets();
    // Takes the first ten tickets in sample order, or fewer if the sample runs out.
    for (qsizetype i = 0; i < tickets.size() && done.size() < 10; ++i) {
        OrderEntity ticket = tickets[i];
        ticket.edit().status = OrderStatus::done;
        // Finish times lie nine minutes apart: index 0 is done 5 minutes before now and index 9 is
        // done 5 + 81 = 86 minutes before. The start is counted 20 minutes back from done, so done
        // must be set first; the oldest ticket then started 106 minutes ago, still inside two
        // hours.
        ticket.edit().done = sample().now.addSecs(-60 * (5 + 9 * i));
        // The history keeps the tickets started within its window.
        ticket.edit().preparing = ticket->done->addSecs(-60 * 20);
        if (ticket->bistroGroup)
            ticket.edit().bistroGroup->status = OrderBistroGroupStatus::done;
        // The lines get the ticket's own finish time, so this has to run while done is still set;
        // the special cases below clear it on two tickets.
        for (OrderItemEntity& item : ticket.edit().orderItems)
            markDone(item, *ticket->done);
        done.append(ticket);
    }
    // Indexes 1 and 3 are changed below, so at least four tickets are needed; a shorter history is
    // left entirely done.
    if (done.size() > 3) {
        done[1].edit().status = OrderStatus::voidNoticed;
        // The void notice takes the place of the finish: the stamp of 14 minutes ago is cleared
        // and voidNoticed is set to 12 minutes ago, so the ticket does not carry both.
        done[1].edit().done.reset();
        done[1].edit().voidNoticed = sample().now.addSecs(-60 * 12);
        for (OrderItemEntity& item : done[1].edit().orderItems)
            item.status = OrderItemStatus::voidNoticed;
        // This ticket keeps its done status and its start, 52 minutes ago, but loses the finish of
        // 32 minutes ago. Its lines still hold that time in doneAt.
        done[3].edit().done.reset();
    }
    return done;
}

// The sample tickets that are not among these.
QList<OrderEntity> othersThan(const QList<OrderEntity>& moved) {
    QList<OrderEntity> rest;
    for (const OrderEntity& ticket : sceneTickets()) {
        // Compared by id because the moved tickets were edited: their status and stamps no longer
        // match the sample's. Sample order is kept, and an empty moved list gives back the whole
        // sample.
        if (std::ranges::none_of(moved, [&](const OrderEntity& m) { return m->id == ticket->id; }))
            rest.append(ticket);
    }
    return rest;
}

QCoro::Task<void> holdBoard(SceneContext& scene) {
    stand::DashboardStand& dashboard = load(scene);
    const QList<OrderEntity> held = heldTickets();
    // The mode picks the list to show, while the other tickets are still supplied as current ones.
    // Leaving the held tickets out of that list keeps each ticket in one place.
    dashboard.board.set(OrderLoaded(SelectedCategoryType::hold, std::nullopt, std::nullopt, othersThan(held), {}, held,
                                    dashboard.clock->now()));
    scene.settle(500);
    co_return;
}

QCoro::Task<void> historyBoard(SceneContext& scene) {
    stand::DashboardStand& dashboard = load(scene);
    const QList<OrderEntity> done = historyTickets();
    // The same split as in holdBoard, but the finished tickets go in the recent list, one place
    // before the held one.
    dashboard.board.set(OrderLoaded(SelectedCategoryType::recentOrders, std::nullopt, std::nullopt, othersThan(done),
                                    done, {}, dashboard.clock->now()));
    scene.settle(500);
    co_return;
}

QCoro::Task<void> chromeStationMenu(SceneContext& scene) {
    loadChrome(scene);
    // The list that opens holds the stations loadChrome put in the session: the kitchen with its
    // grill, and the bar.
    scene.click(QStringLiteral("stationDropdown"));
    scene.settle(400);
    co_return;
}

QCoro::Task<void> chromeSearch(SceneContext& scene) {
    stand::DashboardStand& dashboard = loadChrome(scene, dashboardWithKeyboard);
    scene.click(QStringLiteral("searchButton"));
    scene.settle(300);
    QQuickItem* input = scene.find(QStringLiteral("searchInput"));
    // If the field is not found only this step is skipped; the search text below is still set.
    if (input != nullptr) {
        input->setProperty("text", QStringLiteral("12"));
    }
    // Setting a property is not typing, so the search itself is given the text as well. Both must
    // get the same string, or the field would show one search and the board another.
    dashboard.search.changeSearchText(QStringLiteral("12"));
    scene.settle(400);
    co_return;
}

QCoro::Task<void> chromeSortMenu(SceneContext& scene) {
    stand::DashboardStand& dashboard = loadChrome(scene);
    // Changed before the menu is opened, so that it opens with the category mode already chosen.
    dashboard.sort.changeSortMode(OrderSortMode::category);
    scene.click(QStringLiteral("sortButton"));
    scene.settle(400);
    co_return;
}

QCoro::Task<void> chromeAppMenu(SceneContext& scene) {
    loadChrome(scene);
    scene.click(QStringLiteral("appMenuButton"));
    scene.settle(400);
    co_return;
}

QCoro::Task<void> chromeAppMenuOffline(SceneContext& scene) {
    stand::DashboardStand& dashboard = loadChrome(scene);
    // Sets the stand's own flag, not the connection service that the offline scene changes, and
    // does so before the click so the menu opens in that state.
    dashboard.offline = true;
    scene.click(QStringLiteral("appMenuButton"));
    scene.settle(400);
    co_return;
}

QCoro::Task<void> chromeSettings(SceneContext& scene) {
    stand::DashboardStand& dashboard = loadChrome(scene);
    // This is the one override the picture shows, made before the dialog opens.
    dashboard.kdsSettings.setShowDetailButton(true);
    scene.click(QStringLiteral("appMenuButton"));
    scene.settle(300);
    // The settings are an entry of the app menu, so the menu has to be opened and given time to
    // appear before this click can find it.
    scene.click(QStringLiteral("appMenuEntry:settings"));
    scene.settle(400);
    co_return;
}

QCoro::Task<void> chromeReloading(SceneContext& scene) {
    stand::DashboardStand& dashboard = loadChrome(scene);
    // Only the state is set and no reload runs, so nothing moves it on and the dialog is still
    // there when the picture is taken.
    dashboard.reload.set(DataReloadInProgress{});
    scene.settle(400);
    co_return;
}

QCoro::Task<void> chromeEditMode(SceneContext& scene) {
    stand::DashboardStand& dashboard = loadChrome(scene);
    dashboard.editMode.toggle();
    dashboard.textScale.change(1.2);
    dashboard.summaryLayout.changeWidth(false, 320);
    // The totals come from the board that loadChrome has set, so they can be read only after it.
    // The second one is highlighted by its name; with fewer than two totals the highlight is left
    // out, as at(1) would be out of range.
    const QList<MenuItemTotal> totals = dashboard.pagination->allPagesMenuItemTotals();
    if (totals.size() > 1) {
        dashboard.pagination->toggleHighlight(totals.at(1).name);
    }
    scene.settle(500);
    co_return;
}

// Edit mode after a plain tap on the summary panel's grip: the panel keeps its default
// width and "Reset width" stays disabled.
QCoro::Task<void> chromeHandleTapped(SceneContext& scene) {
    stand::DashboardStand& dashboard = loadChrome(scene);
    // Unlike chromeEditMode this scene makes no changeWidth call, so a width that differs from the
    // default could come only from the tap.
    dashboard.editMode.toggle();
    scene.settle(300);
    scene.click(QStringLiteral("summaryGrip"));
    scene.settle(400);
    co_return;
}

QCoro::Task<void> chromeHoldMode(SceneContext& scene) {
    loadChrome(scene);
    // The mode is changed by clicking its tile, as a cook would, where holdBoard sets it in the
    // board state. The held list has the single ticket that loadChrome moved there.
    scene.click(QStringLiteral("modeTile:ON HOLD"));
    scene.settle(500);
    co_return;
}

QCoro::Task<void> chromeHistoryMode(SceneContext& scene) {
    loadChrome(scene);
    scene.click(QStringLiteral("modeTile:HISTORY"));
    scene.settle(500);
    co_return;
}

// The sample board with the long-text tickets first, redrawn at the largest text size with
// completed lines shown, a wider summary panel and the services named.
QCoro::Task<void> largeText(SceneContext& scene) {
    stand::DashboardStand& dashboard = load(scene);
    // The long tickets are put in front of the sample ones so that they come first on the board.
    QList<OrderEntity> tickets = samples::longTextTickets(sample().now);
    tickets.append(sceneTickets());
    dashboard.board.set(samples::boardOf(SelectedCategoryType::currentOrders, tickets, sample().now));
    // The board settles once at its starting settings before they change, so the picture shows a
    // standing board redrawn. showOnBoard goes the other way and sets the text size before the
    // board.
    scene.settle(300);
    // This is a toggle and not a setter: it shows the completed lines because they start out
    // hidden, and a second call would hide them again.
    dashboard.showCompleted.toggleGlobal();
    dashboard.textScale.change(1.5);
    dashboard.summaryLayout.changeWidth(true, 400);
    dashboard.kdsSettings.setShowService(true);
    scene.settle(500);
    co_return;
}

// Loads the page, sets the text size and then the board, so the tickets are first laid out at
// their final size. The scenes below differ only in the mode, tickets and scale they pass.
void showOnBoard(SceneContext& scene, SelectedCategoryType mode, const QList<OrderEntity>& tickets, double textScale) {
    stand::DashboardStand& dashboard = load(scene);
    dashboard.textScale.change(textScale);
    dashboard.board.set(samples::boardOf(mode, tickets, sample().now));
    scene.settle(500);
}

QCoro::Task<void> longTexts(SceneContext& scene) {
    showOnBoard(scene, SelectedCategoryType::currentOrders, samples::longTextTickets(sample().now), 1.0);
    co_return;
}

// Same tickets and scale as longTexts and longTextsHistory, so differences between the three
// pictures come from the mode alone.
QCoro::Task<void> longTextsHeld(SceneContext& scene) {
    showOnBoard(scene, SelectedCategoryType::hold, samples::longTextTickets(sample().now), 1.0);
    co_return;
}

QCoro::Task<void> longTextsHistory(SceneContext& scene) {
    showOnBoard(scene, SelectedCategoryType::recentOrders, samples::longTextTickets(sample().now), 1.0);
    co_return;
}

QCoro::Task<void> outsized(SceneContext& scene) {
    showOnBoard(scene, SelectedCategoryType::currentOrders, samples::outsizedTickets(sample().now), 1.5);
    co_return;
}

// Differs from outsized in scale as well as mode: 0.8 here against 1.5 there.
QCoro::Task<void> outsizedHistory(SceneContext& scene) {
    showOnBoard(scene, SelectedCategoryType::recentOrders, samples::outsizedTickets(sample().now), 0.8);
    co_return;
}

// The sample board at 150 % with its long tickets, where columns run taller than the board:
// page 1 scrolled to its bottom, then "next page". Page 2 opens at its top.
QCoro::Task<void> nextPageAfterScroll(SceneContext& scene) {
    stand::DashboardStand& dashboard = load(scene);
    QList<OrderEntity> tickets = samples::longTextTickets(sample().now);
    tickets.append(sceneTickets());
    dashboard.textScale.change(1.5);
    dashboard.board.set(samples::boardOf(SelectedCategoryType::currentOrders, tickets, sample().now));
    // The scroll position below is worked out from the content's height, so the columns must have
    // been laid out by then.
    scene.settle(500);
    if (QQuickItem* flick = scene.find(QStringLiteral("boardFlickable"))) {
        // The bottom is the content height less the visible height: 1400 of content in a view of
        // 900 scrolls to 500. Content of 700 would give -200, which the max turns into 0, so a
        // board that fits stays at its top.
        flick->setProperty("contentY", std::max(0.0, flick->property("contentHeight").toDouble() - flick->height()));
    }
    scene.settle(300);
    scene.click(QStringLiteral("pageNext"));
    scene.settle(500);
    co_return;
}

// A busy board (the sample tickets and as many again) with the search open: the keyboard lies
// over the board, which keeps its cards where they were.
QList<OrderEntity> busyTickets() {
    QList<OrderEntity> tickets = sceneTickets();
    // Each ticket is taken by value because it is changed before being added, and the loop runs
    // over a second list, so appending to the first does not disturb it.
    for (OrderEntity ticket : sceneTickets()) {
        // Only ticket and line ids are renumbered below, so a copied group ticket would still
        // belong to the original's group. Groups are therefore not doubled.
        if (ticket->bistroGroup) {
            continue;
        }
        // The copies need ids of their own to count as separate tickets. The daily number is read
        // after this change: ticket 12 is copied as id 5012 with the daily number 5012, not 12.
        ticket.edit().id = *ticket->id + 5000;
        ticket.edit().dailyNumber = QString::number(*ticket->id);
        for (OrderItemEntity& line : ticket.edit().orderItems) {
            // Line ids are shifted in the same way: 7 becomes 500007, and a line without an id
            // gets 500000.
            line.id = line.id.value_or(0) + 500000;
        }
        tickets.append(ticket);
    }
    return tickets;
}

QCoro::Task<void> keyboardOverBoard(SceneContext& scene) {
    stand::DashboardStand& dashboard = loadChrome(scene, dashboardWithKeyboard);
    // Replaces the board that loadChrome set but keeps its session, so the stations remain. The
    // board settles before the search opens, so the keyboard comes up over cards already in place.
    dashboard.board.set(samples::boardOf(SelectedCategoryType::currentOrders, busyTickets(), sample().now));
    scene.settle(500);
    scene.click(QStringLiteral("searchButton"));
    scene.settle(400);
    co_return;
}

// The note dialog of a ticket over that board: the dialog moves above the keyboard, the board
// stays under it.
QCoro::Task<void> keyboardNoteDialog(SceneContext& scene) {
    stand::DashboardStand& dashboard = loadChrome(scene, dashboardWithKeyboard);
    const QList<OrderEntity> tickets = busyTickets();
    dashboard.board.set(samples::boardOf(SelectedCategoryType::currentOrders, tickets, sample().now));
    // A session separate from the one loadChrome gave the stand: the three notes added to it go
    // only to the dialogs, through the callback below.
    UserInformationDefinedState session = stand::standSession(sample().settings);
    for (const char* name : {"No onions", "Extra hot", "Gluten free"}) {
        NoteEntity note;
        note.name = QString::fromLatin1(name);
        session.notes.append(note);
    }
    // The dialogs get their session and contents from this shared setup, so it must come before
    // the dialog is opened. The session is captured by value, so the callback does not depend on a
    // local of this scene.
    ModalUtils::configure(ModalUtils::Dependencies{
        .session = [session] { return UserInformationState{session}; },
        .contents = boardModalContents(TableDialogServices{}),
    });
    scene.settle(500);
    // The ticket is selected before its dialog opens, and both calls use the same one. first()
    // needs a list that is not empty.
    dashboard.selection.select(OrderSelectionType::order, std::nullopt, tickets.first());
    // The callback ignores the text it is given, since the picture needs only the open dialog.
    ModalUtils::showOrderAddText([](const QString&) {}, tickets.first());
    scene.settle(500);
    co_return;
}

}  // namespace

// Each registration joins a scene name and a description to a function. The functions are in the
// unnamed namespace above, so they can be registered only in this file, after their definitions.
KDS_SCREENSHOT_SCENE("board-large-text",
                     "the sample board at 150 % with completed lines, a wider panel, services named", largeText);
KDS_SCREENSHOT_SCENE("board-long-texts", "a long modifier, a long guest name and 40 tables on the current board",
                     longTexts);
KDS_SCREENSHOT_SCENE("board-long-texts-held", "the long texts on the held board", longTextsHeld);
KDS_SCREENSHOT_SCENE("board-long-texts-history", "the long texts on the history board, identifiers wrapping",
                     longTextsHistory);
KDS_SCREENSHOT_SCENE("board-outsized", "outsized input at 150 %: a 500-character modifier, 40-line notes, 160 tables",
                     outsized);
KDS_SCREENSHOT_SCENE("board-outsized-history", "the outsized input on the history board at 80 %", outsizedHistory);
KDS_SCREENSHOT_SCENE("chrome-station-menu", "the top bar's station drop-down open", chromeStationMenu);
KDS_SCREENSHOT_SCENE("chrome-search", "the top bar's search open with a ticket number", chromeSearch);
KDS_SCREENSHOT_SCENE("chrome-sort-menu", "the sort menu on the category mode", chromeSortMenu);
KDS_SCREENSHOT_SCENE("chrome-app-menu", "the app menu", chromeAppMenu);
KDS_SCREENSHOT_SCENE("chrome-app-menu-offline", "the app menu while offline", chromeAppMenuOffline);
KDS_SCREENSHOT_SCENE("chrome-settings", "the settings dialog with one override", chromeSettings);
KDS_SCREENSHOT_SCENE("chrome-reloading", "the loading dialog of a data reload", chromeReloading);
KDS_SCREENSHOT_SCENE("chrome-edit-mode", "edit mode: the edit bar, the summary panel and its handle", chromeEditMode);
KDS_SCREENSHOT_SCENE("chrome-edit-mode-grip-tapped", "edit mode after a tap on the panel's grip: no width stored",
                     chromeHandleTapped);
KDS_SCREENSHOT_SCENE("chrome-hold-mode", "the mode header on the held tickets", chromeHoldMode);
KDS_SCREENSHOT_SCENE("chrome-history-mode", "the mode header on the history", chromeHistoryMode);
KDS_SCREENSHOT_SCENE("dashboard", "the board with the sample tickets, first page", loadedBoard);
KDS_SCREENSHOT_SCENE("dashboard-next-page-after-scroll",
                     "page 2 of a board at 150 %, opened from the bottom of a scrolled page 1", nextPageAfterScroll);
KDS_SCREENSHOT_SCENE("dashboard-keyboard-search", "the keyboard of the search over a busy board", keyboardOverBoard);
KDS_SCREENSHOT_SCENE("dashboard-keyboard-note", "a ticket's note dialog above the keyboard, the busy board under it",
                     keyboardNoteDialog);
KDS_SCREENSHOT_SCENE("dashboard-hold", "the held tickets' board: quiet headers, a void-noticed ticket, a held note",
                     holdBoard);
KDS_SCREENSHOT_SCENE("dashboard-history", "the history board: finish times in the branch's zone, a void-noticed ticket",
                     historyBoard);
KDS_SCREENSHOT_SCENE("dashboard-empty", "the board with no open tickets", emptyBoard);
KDS_SCREENSHOT_SCENE("dashboard-loading", "the board while its first fetch runs", loading);
KDS_SCREENSHOT_SCENE("dashboard-failure", "the board when its fetch failed", failure);
// This and the next picture differ in which flag of the connection service is false: the
// internet's here, the server's there.
KDS_SCREENSHOT_SCENE("dashboard-offline", "the connection banner without internet", offline);
KDS_SCREENSHOT_SCENE("dashboard-server-unreachable", "the connection banner when the server cannot be reached",
                     serverUnreachable);
KDS_SCREENSHOT_SCENE("customer-display", "the customer pick-up display over the sample tickets", customerDisplay);
// Uses the same helper as customer-display, with withBoard false.
KDS_SCREENSHOT_SCENE("customer-display-waiting", "the customer pick-up display before the first board has loaded",
                     customerDisplayWaiting);
KDS_SCREENSHOT_SCENE("dashboard-sync-failure", "the sync-failure toast over the board", syncFailure);
