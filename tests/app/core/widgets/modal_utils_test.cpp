/*
 * Checks what ModalUtils hands on when it opens a dialog: titles, the second title line, whether a
 * tap outside closes it, and the input for its content. The fixture configures ModalUtils with
 * content builders that store their input and return a dummy, so a show call can be checked from
 * both sides, through the service's roles and through the stored input. The session is fetched by
 * a callback, so a test assigns state before it shows a session dialog.
 */
#include "core/widgets/modal_utils.h"
#include "core/widgets/placeholder_dialog_presenter.h"

#include <gtest/gtest.h>

namespace kds {
namespace {

// A table without fkTable makes the ticket a table stick; with both set it is a ticket at an
// ordinary table. The note is the same for each ticket, and the note dialog's test expects it
// back.
OrderEntity ticket(const QString& dailyNumber, std::optional<TableEntity> table = std::nullopt,
                   std::optional<qint64> fkTable = std::nullopt) {
    OrderEntity order;
    order.edit().dailyNumber = dailyNumber;
    order.edit().table = std::move(table);
    order.edit().fkTable = fkTable;
    order.edit().note = QStringLiteral("no onions");
    return order;
}

TableEntity table(const QString& name) {
    TableEntity entity;
    entity.name = name;
    return entity;
}

TEST(ModalUtilsHeaders, TheChangeTableSecondLineIsTheSubtitleOrTheDailyNumber) {
    EXPECT_EQ(ModalUtils::changeTableExtraTitle(ticket(QStringLiteral("12")), std::nullopt), QStringLiteral("#12"));
    EXPECT_EQ(ModalUtils::changeTableExtraTitle(ticket(QStringLiteral("12")), QStringLiteral("B-7")),
              QStringLiteral("B-7"));
    // An empty subtitle still counts as given: nullopt alone falls back to the daily number, so a
    // caller can ask for a blank line.
    EXPECT_EQ(ModalUtils::changeTableExtraTitle(ticket(QStringLiteral("12")), QString()), QString());
}

TEST(ModalUtilsHeaders, TheTableStickTitleIsOneTrimmedLine) {
    const OrderEntity stick = ticket(QStringLiteral("3"), table(QStringLiteral("TABLE STICK 4")));
    const OrderEntity unnamedStick = ticket(QStringLiteral("3"), table(QStringLiteral("")));
    // This one has a named table too, but its key 9 makes it no stick, so the name stays out of
    // the title.
    const OrderEntity atTable = ticket(QStringLiteral("3"), table(QStringLiteral("T1")), 9);
    // A given subtitle wins over the stick's name. An empty name must leave "MOVE" without a
    // trailing blank.
    const struct {
        const char* name;
        QString title;
        OrderEntity order;
        std::optional<QString> subtitle;
        QString expected;
    } cases[] = {
        {"the subtitle given", "MOVE", stick, QStringLiteral("B-7"), "MOVE B-7"},
        {"a stick's name by default", "MOVE", stick, std::nullopt, "MOVE TABLE STICK 4"},
        {"a stick without a name", "MOVE", unnamedStick, std::nullopt, "MOVE"},
        {"a ticket at a table is no stick", "MOVE", atTable, std::nullopt, "MOVE"},
        {"blanks at the ends go", "  MOVE", stick, QStringLiteral(" "), "MOVE"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ModalUtils::changeTableStickTitle(c.title, c.order, c.subtitle), c.expected) << c.name;
    }
}

class ModalUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The session is only prepared here; state goes on saying there is none until a test
        // assigns session to it.
        session.notes = {NoteEntity{.name = QStringLiteral("Extra hot")}};
        session.areas = {AreaEntity{.id = QStringLiteral("5"), .name = QStringLiteral("Patio")}};
        ConfigEntity config;
        config.tables = {table(QStringLiteral("T1")), table(QStringLiteral("T2"))};
        session.config = config;

        // Starting from the placeholders keeps a builder in place for the dialogs not replaced
        // below.
        ModalContents contents = ModalContents::placeholders();
        contents.addText = [this](AddTextDialogInput input) {
            addText = std::move(input);
            return placeholder();
        };
        contents.changeTable = [this](ChangeTableDialogInput input) {
            changeTable = std::move(input);
            return placeholder();
        };
        contents.changeTableStick = [this](ChangeTableStickDialogInput input) {
            changeTableStick = std::move(input);
            return placeholder();
        };
        contents.ticketDetail = [this](TicketDetailDialogInput input) {
            ticketDetail = std::move(input);
            return placeholder();
        };
        // The configuration is shared by all tests in the process, and this one points into the
        // fixture through &dialogs and the captured this. The dependencies it replaces are
        // therefore kept and put back in TearDown; otherwise later callers would reach a destroyed
        // fixture. The callback reads state at the time of the call, so changes made after SetUp
        // are seen.
        previous = ModalUtils::configure({.dialogs = &dialogs,
                                          .session = [this] { return state; },
                                          .sortMode = [] { return OrderSortMode::category; },
                                          .contents = contents});
    }
    void TearDown() override { ModalUtils::configure(std::move(previous)); }

    static DialogContent placeholder() { return {QUrl(QStringLiteral("qrc:/P.qml")), std::make_shared<QObject>()}; }
    // Reads row 0, so it is meant for moments when a single dialog is open.
    [[nodiscard]] QVariant role(DialogService::Role r) const { return dialogs.data(dialogs.index(0), r); }

    UserInformationDefinedState session;
    UserInformationState state = UserInformationNotDefinedState{};
    // Must stay above dialogs, which is constructed from it: members are initialised in the order
    // of declaration.
    NavigationService navigation;
    DialogService dialogs{navigation};
    ModalUtils::Dependencies previous;
    // These stay empty until the matching builder runs, so a test can first assert that the
    // content was really asked for.
    std::optional<AddTextDialogInput> addText;
    std::optional<ChangeTableDialogInput> changeTable;
    std::optional<ChangeTableStickDialogInput> changeTableStick;
    std::optional<TicketDetailDialogInput> ticketDetail;
};

TEST_F(ModalUtilsTest, TheNoteDialogGetsTheSessionsNotesAndTheTicketsNote) {
    state = session;
    QString saved;
    ModalUtils::showOrderAddText([&](const QString& text) { saved = text; }, ticket(QStringLiteral("12")));

    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_EQ(role(DialogService::TitleRole).toString(), QStringLiteral("ADD TEXT"));
    EXPECT_TRUE(role(DialogService::ClosesOnOutsideTapRole).toBool());
    ASSERT_TRUE(addText);
    EXPECT_EQ(addText->presetNotes, session.notes);
    EXPECT_EQ(addText->initialText, QStringLiteral("no onions"));
    // Plays the dialog's part: the text must travel through the stored input back to the callback
    // given to showOrderAddText.
    addText->onSave(QStringLiteral("well done"));
    EXPECT_EQ(saved, QStringLiteral("well done"));
}

TEST_F(ModalUtilsTest, TheTableDialogsStayOpenOnATapOutside) {
    state = session;
    ModalUtils::showChangeTable({}, ticket(QStringLiteral("12")), QStringLiteral("CHANGE TABLE"));
    EXPECT_FALSE(role(DialogService::ClosesOnOutsideTapRole).toBool());
    EXPECT_EQ(role(DialogService::ExtraTitleRole).toString(), QStringLiteral("#12"));
    ASSERT_TRUE(changeTable);
    EXPECT_EQ(changeTable->areas, session.areas);
    EXPECT_EQ(changeTable->tables, session.config->tables);
    // The first dialog has to go before the next is shown, because role looks at row 0.
    dialogs.pop();

    ModalUtils::showChangeTableStick({}, ticket(QStringLiteral("3"), table(QStringLiteral("TABLE STICK 4"))),
                                     QStringLiteral("CHANGE TABLE STICK"));
    EXPECT_FALSE(role(DialogService::ClosesOnOutsideTapRole).toBool());
    // The stick's own name, "TABLE STICK 4", is added to the title, hence the repeated words; the
    // second line then stays empty.
    EXPECT_EQ(role(DialogService::TitleRole).toString(), QStringLiteral("CHANGE TABLE STICK TABLE STICK 4"));
    EXPECT_EQ(role(DialogService::ExtraTitleRole).toString(), QString());
    ASSERT_TRUE(changeTableStick);
    EXPECT_EQ(changeTableStick->areas, session.areas);
}

TEST_F(ModalUtilsTest, WithoutAConfigurationTheTableListIsEmpty) {
    // Only the config goes, the session stays defined, so the dialog still opens and gets an empty
    // list.
    session.config.reset();
    state = session;
    ModalUtils::showChangeTable({}, ticket(QStringLiteral("12")), QStringLiteral("CHANGE TABLE"),
                                QStringLiteral("B-7"));
    ASSERT_TRUE(changeTable);
    EXPECT_TRUE(changeTable->tables.isEmpty());
    EXPECT_EQ(role(DialogService::ExtraTitleRole).toString(), QStringLiteral("B-7"));
}

TEST_F(ModalUtilsTest, TheTicketDetailIsAPanelThatATapOutsideCloses) {
    state = session;
    const OrderEntity order = ticket(QStringLiteral("12"));
    const OrderGroupEntity group{.bistroGroupId = 4, .orders = {order}};
    ModalUtils::showTicketDetail(order, group);
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_EQ(role(DialogService::KindRole).value<DialogService::Kind>(), DialogService::Kind::Panel);
    EXPECT_TRUE(role(DialogService::ClosesOnOutsideTapRole).toBool());
    EXPECT_EQ(role(DialogService::PanelMarginXRole).toReal(), 40);
    EXPECT_EQ(role(DialogService::PanelMarginYRole).toReal(), 32);
    // The caller passes just the ticket and its group; session and sort mode come from the
    // callbacks given to configure.
    ASSERT_TRUE(ticketDetail);
    EXPECT_EQ(ticketDetail->ticket, order);
    EXPECT_EQ(ticketDetail->group, group);
    EXPECT_EQ(ticketDetail->session, session);
    EXPECT_EQ(ticketDetail->sortMode, OrderSortMode::category);
}

// Here state keeps its initial not-defined value, and each of these calls has to return without
// opening anything.
TEST_F(ModalUtilsTest, WithoutASessionTheSessionDialogsDoNotOpen) {
    ModalUtils::showOrderAddText({}, ticket(QStringLiteral("12")));
    ModalUtils::showBistroItemsAddText({}, {});
    ModalUtils::showChangeTable({}, ticket(QStringLiteral("12")), QStringLiteral("CHANGE TABLE"));
    ModalUtils::showChangeTableStick({}, ticket(QStringLiteral("12")), QStringLiteral("CHANGE TABLE STICK"));
    ModalUtils::showTicketDetail(ticket(QStringLiteral("12")));
    EXPECT_EQ(dialogs.count(), 0);
}

TEST_F(ModalUtilsTest, TheExpiredSessionDialogOnlyClosesOnOkThenReturnsToLogin) {
    int calls = 0;
    // Unlike the session dialogs, this one opens although state holds no session.
    ModalUtils::showExpiredTokenModal([&] { ++calls; });
    EXPECT_EQ(role(DialogService::KindRole).value<DialogService::Kind>(), DialogService::Kind::Message);
    EXPECT_EQ(role(DialogService::TitleRole).toString(), QStringLiteral("Your session has expired"));
    EXPECT_EQ(role(DialogService::MessageRole).toString(), QStringLiteral("Please login again!"));
    dialogs.ok(*dialogs.topId());
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(dialogs.count(), 0);
}

TEST(ModalContents, ThePlaceholdersSayTheDialogIsNotAvailable) {
    const DialogContent content = ModalContents::placeholders().addText({});
    EXPECT_EQ(content.component, QUrl(QStringLiteral("qrc:/Kds/Widgets/PlaceholderDialogContent.qml")));
    // A plain pointer is enough, as content owns the presenter until the test ends.
    auto* presenter = qobject_cast<PlaceholderDialogPresenter*>(content.presenter.get());
    ASSERT_NE(presenter, nullptr);
    EXPECT_EQ(presenter->text(), QStringLiteral("This dialog is not available yet."));
}

}  // namespace
}  // namespace kds
