// The board's dialogs drawn offscreen through their openers, one render each: the change
// table, the table stick, the ticket note, the item notes and the ticket detail, each
// driven by a tap or two.

#include "features/orders/presentation/widgets/board_modal_contents.h"

#include "core/errors/result.h"
#include "core/widgets/dialog_service.h"
#include "support/printers.h"
#include "support/qml_stage.h"

#include <QPointer>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include <gtest/gtest.h>

namespace kds {
namespace {

using test::findItem;

// Opens each board dialog through ModalUtils on an offscreen stage, finds its parts by object name
// and drives them with clicks and keys. The fixture configures ModalUtils with a session of one
// area and one preset note, and loads a DialogHost for the dialogs to appear in. Dialogs live in
// the shared DialogService, so a test waits for its count to fall to zero to know that one has
// closed. Callbacks store what was submitted or saved in local variables, which are read after
// that wait. Since drawing and layout happen in the event loop, checks on changing content poll
// and do not read once.
TableEntity table(const char* id, const char* area, const char* name) {
    TableEntity t;
    t.id = QString::fromLatin1(id);
    t.areaId = QString::fromLatin1(area);
    t.name = QString::fromLatin1(name);
    return t;
}

// Offers tables 10 and 11 but not 12, the table the test ticket sits at. A tile for 12 can then
// only come from the ticket.
QCoro::Task<Result<QList<TableEntity>>> served() {
    co_return QList<TableEntity>{table("10", "1", "10"), table("11", "1", "11")};
}

// Stands for a change that was accepted; the tests that return it expect the dialog to close
// afterwards.
QCoro::Task<bool> accepted() {
    co_return true;
}

// The table entity is fixed at 12 whatever id is passed, so callers pass 12 to keep the id and the
// entity in agreement.
OrderEntity ticketAt(qint64 tableId) {
    OrderEntity ticket;
    ticket.edit().id = 5;
    // Same value as the id, so texts such as "Order #5" do not tell which of the two they were
    // made from.
    ticket.edit().dailyNumber = QStringLiteral("5");
    ticket.edit().fkTable = tableId;
    ticket.edit().table = table("12", "1", "12");
    OrderItemEntity soup;
    soup.id = 51;
    soup.quantity = 1;
    soup.menuName = QStringLiteral("Soup");
    ticket.edit().orderItems = {soup};
    return ticket;
}

class BoardDialogsUi : public ::testing::Test {
protected:
    void SetUp() override {
        UserInformationDefinedState session;
        AreaEntity main;
        // Matches the area id of the tables built above.
        main.id = QStringLiteral("1");
        main.name = QStringLiteral("Main");
        session.areas = {main};
        NoteEntity hot;
        // This preset is what the tests tap as "noteChip:Extra hot".
        hot.name = QStringLiteral("Extra hot");
        session.notes = {hot};
        // configure() hands back the dependencies that were in place, and TearDown restores them.
        // The session is captured by value because the lambda is called long after SetUp has
        // returned.
        m_previous = ModalUtils::configure(ModalUtils::Dependencies{
            .session = [session] { return UserInformationState{session}; },
            .contents = boardModalContents(TableDialogServices{
                .isOffline = [] { return false; },
                .fetchAvailableTables = [] { return served(); },
                .showRefusal = {},
            }),
        });
        ASSERT_TRUE(
            m_stage.showQml("import QtQuick\nimport Kds.Widgets\nItem { DialogHost { anchors.fill: parent } }"));
    }
    void TearDown() override {
        // A test that stops at a failed assertion leaves its dialog open in the shared service,
        // where it would spoil the next test. The top id is asked for anew on each turn, until
        // none is left. Dialogs go first, while the stage and their dependencies are still there.
        while (const std::optional<int> top = DialogService::shared().topId()) {
            DialogService::shared().close(*top);
        }
        m_stage.close();
        ModalUtils::configure(std::move(m_previous));
    }

    [[nodiscard]] QQuickItem* item(const QString& name) const { return m_stage.find(name); }
    bool waitForShown(const QString& name) {
        // The item is looked up again on each poll, since it may not exist yet when the wait
        // begins. A width above zero is needed too, because an item can count as visible before it
        // has been laid out.
        return QTest::qWaitFor([&] {
            QQuickItem* found = item(name);
            return found != nullptr && found->isVisible() && found->width() > 0;
        });
    }
    void click(const QString& name) {
        // A fatal assertion in a helper returns from the helper only; the calling test goes on and
        // meets the failure in its own next check.
        ASSERT_TRUE(waitForShown(name)) << name.toStdString();
        // Laid out before it is tapped.
        ASSERT_TRUE(m_stage.waitUntilLaidOut()) << name.toStdString();
        m_stage.click(name);
    }
    bool waitClosed() {
        return QTest::qWaitFor([] { return DialogService::shared().count() == 0; });
    }

    ModalUtils::Dependencies m_previous;
    test::QmlStage m_stage;
};

TEST_F(BoardDialogsUi, ChangeTableListsTheServersTablesAndTheTicketsOwn) {
    std::optional<std::pair<std::optional<qint64>, std::optional<qint64>>> submitted;
    ModalUtils::showChangeTable(
        [&](std::optional<qint64> t, std::optional<qint64> a) {
            // Runs while the test waits below, so the captured local has to outlive the dialog.
            submitted = std::pair(t, a);
            return accepted();
        },
        ticketAt(12), QStringLiteral("CHANGE TABLE"));
    ASSERT_TRUE(waitForShown(QStringLiteral("tableTile:12")));
    EXPECT_TRUE(waitForShown(QStringLiteral("tableTile:10")));
    click(QStringLiteral("tableTile:10"));
    click(QStringLiteral("changeTableApply"));
    ASSERT_TRUE(waitClosed());
    ASSERT_TRUE(submitted);
    // The table and area ids are texts in the entity, "10" and "1", and are submitted as numbers.
    EXPECT_EQ(submitted->first, 10);
    EXPECT_EQ(submitted->second, 1);
}

TEST_F(BoardDialogsUi, TheStickKeypadFillsTheSlotsAndApplies) {
    std::optional<QString> name;
    OrderEntity ticket = ticketAt(12);
    // Gives the ticket a stick of its own; the test then waits for the remove button before it
    // types.
    ticket = ticket.withTable(std::nullopt, table("900", "1", "TABLE STICK 7"), {});
    ModalUtils::showChangeTableStick(
        [&](std::optional<qint64>, std::optional<QString> n) {
            name = n;
            return accepted();
        },
        ticket, QStringLiteral("CHANGE STICK"));
    ASSERT_TRUE(waitForShown(QStringLiteral("stickRemove")));
    click(QStringLiteral("stickKey:1"));
    click(QStringLiteral("stickKey:2"));
    // Slots count from zero: key 1 fills slot 0 and key 2 fills slot 1, while slot 2 still shows
    // its "_".
    EXPECT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("stickSlot:1"))->property("text") == "2"; }));
    EXPECT_EQ(item(QStringLiteral("stickSlot:2"))->property("text").toString(), QStringLiteral("_"));
    click(QStringLiteral("stickApply"));
    ASSERT_TRUE(waitClosed());
    // Only the typed digits are handed over; the "_" of the unfilled slot is not part of the name.
    EXPECT_EQ(name, QStringLiteral("12"));
}

TEST_F(BoardDialogsUi, TheTicketNoteTakesAChipAndSaves) {
    std::optional<QString> saved;
    OrderEntity ticket = ticketAt(12);
    ticket.edit().note = QStringLiteral("No salt");
    ModalUtils::showOrderAddText([&](const QString& text) { saved = text; }, ticket);
    // No separate wait is needed after opening: click() itself waits until the chip is shown and
    // laid out.
    click(QStringLiteral("noteChip:Extra hot"));
    click(QStringLiteral("addTextSave"));
    ASSERT_TRUE(waitClosed());
    EXPECT_EQ(saved, QStringLiteral("No salt\nExtra hot"));
}

TEST_F(BoardDialogsUi, TheItemNotesPageThroughTheirTickets) {
    QList<OrderItemWithTicket> items;
    for (qint64 id = 1; id <= 4; ++id) {
        OrderEntity ticket = ticketAt(12);
        // All four tickets keep the daily number "5", so the card names "#3" and "#4" below come
        // from this id.
        ticket.edit().id = id;
        ticket.edit().orderItems[0].id = id * 10;
        items.append({ticket->orderItems[0], ticket});
    }
    std::optional<QList<OrderItemEditTextParams>> saved;
    ModalUtils::showBistroItemsAddText(items, [&](const QList<OrderItemEditTextParams>& c) { saved = c; });
    // The third card is the last one on the first page; ticket 4 needs a page turn.
    ASSERT_TRUE(waitForShown(QStringLiteral("noteCard:#3")));
    EXPECT_TRUE(waitForShown(QStringLiteral("pasteAll")));
    click(QStringLiteral("notePageForward"));
    ASSERT_TRUE(waitForShown(QStringLiteral("noteCard:#4")));
    // No field was tapped on this page, so the chip goes to its first field, item 40.
    click(QStringLiteral("noteChip:Extra hot"));
    click(QStringLiteral("bistroAddTextSave"));
    ASSERT_TRUE(waitClosed());
    ASSERT_TRUE(saved);
    // The three items on the first page were not edited and are not reported.
    ASSERT_EQ(saved->size(), 1);
    EXPECT_EQ(saved->at(0).item.id, 40);
    EXPECT_EQ(saved->at(0).text, QStringLiteral("Extra hot"));
}

// A chip on the one item's note keeps the field the cook types in, the caret after the note.
TEST_F(BoardDialogsUi, AChipOnTheItemNoteLeavesTheCaretAtTheEnd) {
    OrderEntity ticket = ticketAt(12);
    ticket.edit().orderItems[0].note = QStringLiteral("No salt");
    std::optional<QList<OrderItemEditTextParams>> saved;
    ModalUtils::showBistroItemsAddText({{ticket->orderItems[0], ticket}},
                                       [&](const QList<OrderItemEditTextParams>& c) { saved = c; });
    ASSERT_TRUE(waitForShown(QStringLiteral("noteField:0:0")));
    // A QPointer turns null when its item is destroyed. If the chip caused the field to be built
    // again, the wait below would fail even though a new field showed the right text.
    const QPointer<QQuickItem> input = findItem(item(QStringLiteral("noteField:0:0")), QStringLiteral("noteTextInput"));
    ASSERT_TRUE(input);
    // The field takes the focus on opening, without a tap.
    ASSERT_TRUE(QTest::qWaitFor([&] { return input->hasActiveFocus(); }));

    click(QStringLiteral("noteChip:Extra hot"));
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return input && input->property("text") == QStringLiteral("No salt\nExtra hot");
    })) << "the field was made anew";
    // Sent to the window and not to the field, so the letter arrives only if the field still has
    // the focus. It lands after "hot" only if the caret stands at the end, which gives "hotx".
    QTest::keyClick(m_stage.view(), 'x');
    click(QStringLiteral("bistroAddTextSave"));
    ASSERT_TRUE(waitClosed());
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->size(), 1);
    EXPECT_EQ(saved->at(0).text, QStringLiteral("No salt\nExtra hotx"));
}

// With several items, a chip, "Paste All" and "Delete All" change the fields in place: the
// field being typed in keeps its focus (and with it the on-screen keyboard).
TEST_F(BoardDialogsUi, TheItemNoteFieldsStayAsTheControlsChangeThem) {
    OrderEntity ticket = ticketAt(12);
    ticket.edit().orderItems[0].menuName = QStringLiteral("Salt & Pepper Calamari");
    // Copied from the first item and then given its own id and name. Both lines belong to the same
    // ticket, so they share card 0 as fields 0:0 and 0:1.
    OrderItemEntity oysters = ticket->orderItems[0];
    oysters.id = 52;
    oysters.menuName = QStringLiteral("Sydney Rock Oysters (half dozen)");
    ticket.edit().orderItems.append(oysters);
    // Nothing is saved in this test; the dialog stays open at the end and TearDown closes it.
    ModalUtils::showBistroItemsAddText({{ticket->orderItems[0], ticket}, {oysters, ticket}},
                                       [](const QList<OrderItemEditTextParams>&) {});
    ASSERT_TRUE(waitForShown(QStringLiteral("noteField:0:1")));
    // The text input has the same name in every field, so it is searched for inside its own field
    // and not from the root.
    const QPointer<QQuickItem> first = findItem(item(QStringLiteral("noteField:0:0")), QStringLiteral("noteTextInput"));
    const QPointer<QQuickItem> second =
        findItem(item(QStringLiteral("noteField:0:1")), QStringLiteral("noteTextInput"));
    ASSERT_TRUE(first && second);
    // Moves the focus to the second field, so that the chip tapped later has to go there and not
    // to the first.
    click(QStringLiteral("noteField:0:1"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return second->hasActiveFocus(); }));
    // The two lines stand one below the other.
    const auto bottomOf = [&](const char* name) {
        // Scene coordinates make items with different parents comparable; y grows downwards.
        QQuickItem* at = item(QString::fromLatin1(name));
        return at->mapToScene(QPointF(0, at->height())).y();
    };
    const auto topOf = [&](const char* name) { return item(QString::fromLatin1(name))->mapToScene(QPointF(0, 0)).y(); };
    EXPECT_LE(bottomOf("noteTitle:0:0"), topOf("noteField:0:0"));
    EXPECT_LE(bottomOf("noteField:0:0"), topOf("noteTitle:0:1"));
    EXPECT_LE(bottomOf("noteTitle:0:1"), topOf("noteField:0:1"));

    // Compares the inputs found now with the ones remembered at the start. A field that was built
    // again is a different object, and its remembered pointer would be null.
    const auto fieldsKept = [&](const char* step) {
        EXPECT_EQ(findItem(item(QStringLiteral("noteField:0:0")), QStringLiteral("noteTextInput")), first.data())
            << step;
        EXPECT_EQ(findItem(item(QStringLiteral("noteField:0:1")), QStringLiteral("noteTextInput")), second.data())
            << step;
        EXPECT_TRUE(second && second->hasActiveFocus()) << step << ": the field lost its focus";
    };
    click(QStringLiteral("noteChip:Extra hot"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return second && second->property("text") == QStringLiteral("Extra hot"); }));
    fieldsKept("chip");
    // "Extra hot" has nine characters, so 9 is the position right after the note.
    EXPECT_EQ(second->property("cursorPosition").toInt(), 9);

    click(QStringLiteral("noteCopy:0:1"));
    click(QStringLiteral("pasteAll"));
    // Waits on the first field, because the second already held this text before the paste and
    // would end the wait too early.
    ASSERT_TRUE(QTest::qWaitFor([&] { return first && first->property("text") == QStringLiteral("Extra hot"); }));
    fieldsKept("paste all");

    click(QStringLiteral("deleteAll"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return second && second->property("text").toString().isEmpty(); }));
    EXPECT_TRUE(first->property("text").toString().isEmpty());
    fieldsKept("delete all");
}

TEST_F(BoardDialogsUi, TheTicketDetailShowsItsTimelineAndItemsAndCloses) {
    OrderEntity ticket = ticketAt(12);
    ticket.edit().type = OrderType::dinein;
    ticket.edit().created = DateTime::utc(2024, 5, 1, 9, 0, 0);
    ticket.edit().cooking = DateTime::utc(2024, 5, 1, 9, 4, 0);
    ticket.edit().note = QStringLiteral("<b>Birthday</b>");
    // The item started cooking together with its ticket, which gives its row the "Cooking" step
    // checked below.
    ticket.edit().orderItems[0].cookingAt = ticket->cooking;
    ModalUtils::showTicketDetail(ticket);
    ASSERT_TRUE(waitForShown(QStringLiteral("ticketDetailContent")));
    EXPECT_EQ(item(QStringLiteral("ticketDetailBadge"))->property("text").toString(), QStringLiteral("Dine In"));
    // The count is in the singular for a single item.
    EXPECT_EQ(item(QStringLiteral("ticketDetailSubtitle"))->property("text").toString(),
              QStringLiteral("Order #5 \u2022 1 item"));
    // Server text stays plain.
    EXPECT_EQ(item(QStringLiteral("ticketDetailNote"))->property("text").toString(), QStringLiteral("<b>Birthday</b>"));
    // With plain text the tags are drawn as letters; left to detect the format itself, a QML Text
    // could take them for markup.
    EXPECT_EQ(item(QStringLiteral("ticketDetailNote"))->property("textFormat").toInt(), int(Qt::PlainText));
    ASSERT_TRUE(waitForShown(QStringLiteral("detailTimeline:1")));
    EXPECT_TRUE(waitForShown(QStringLiteral("detailItem:0")));
    QQuickItem* row = item(QStringLiteral("detailItem:0"));
    // Looked up inside the row, because the part names carry no row number.
    EXPECT_EQ(findItem(row, QStringLiteral("detailItemName"))->property("text").toString(), QStringLiteral("Soup"));
    EXPECT_EQ(findItem(row, QStringLiteral("detailStep:2"))->property("text").toString(), QStringLiteral("Cooking"));
    // It fills the window but for its margins.
    QQuickItem* panel = item(QStringLiteral("ticketDetailContent"));
    const QPointF topLeft = panel->mapToScene(QPointF(0, 0));
    EXPECT_GE(topLeft.x(), 40);
    EXPECT_LE(topLeft.x() + panel->width(), 1280 - 40);
    // With a 1280 wide window the panel must be wider than 1280 - 80 - 48 - 1 = 1151, while its
    // right edge may not pass 1240.
    EXPECT_GT(panel->width(), 1280 - 2 * 40 - 2 * 24 - 1);
    click(QStringLiteral("ticketDetailClose"));
    EXPECT_TRUE(waitClosed());
}

}  // namespace
}  // namespace kds
