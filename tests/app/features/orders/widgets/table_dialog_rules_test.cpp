// The change-table and table-stick dialogs' decisions as tables, and what their presenters
// do with them.

#include "features/orders/presentation/widgets/table_dialog_presenters.h"
#include "features/orders/presentation/widgets/table_dialog_rules.h"
#include "support/gate.h"

#include <gtest/gtest.h>

#include <memory>

namespace kds {
namespace {

// Checks the choices behind two dialogs, one moving a ticket to another table and one giving it
// another stick, first as plain functions and then through their presenters. The rule tests feed
// tickets, areas and entered text to the functions and compare the returned decision, which is to
// submit, close or refuse with a message. The presenter tests drive the same outcomes by calls,
// count close requests, and record what reaches the opener. The opener's answer is held back by a
// gate, so the busy state between a submit and its answer can be inspected. The small builders
// here supply the entities for both halves.
TableEntity table(const char* id, const char* area, const char* name, std::optional<bool> active = std::nullopt) {
    TableEntity t;
    t.id = QString::fromLatin1(id);
    t.areaId = area != nullptr ? std::optional(QString::fromLatin1(area)) : std::nullopt;
    t.name = QString::fromLatin1(name);
    t.active = active;
    return t;
}

AreaEntity area(const char* id, const char* name) {
    AreaEntity a;
    a.id = QString::fromLatin1(id);
    a.name = QString::fromLatin1(name);
    return a;
}

// One number serves as the ticket's table key, the table's id and the table's name, so atTable(12,
// "A") is a ticket on a table called "12". The ticket's own id is fixed at 1. The temporary byte
// arrays live until the full expression ends, long enough for table() to copy their text.
OrderEntity atTable(qint64 id, const char* areaId) {
    OrderEntity ticket;
    ticket.edit().id = 1;
    ticket.edit().fkTable = id;
    ticket.edit().table = table(QByteArray::number(id).constData(), areaId, QByteArray::number(id).constData());
    return ticket;
}

// Unlike atTable, this sets no fkTable. The stick is recognised by the table's name, so callers
// pass the whole text such as "TABLE STICK 12".
OrderEntity onStick(const char* name, const char* areaId) {
    OrderEntity ticket;
    ticket.edit().id = 1;
    ticket.edit().table = table("900", areaId, name);
    return ticket;
}

// Reducing the result to names keeps its order, so comparisons against this list check the
// sequence of the tables as well as which ones are present.
QList<QString> names(const QList<TableEntity>& tables) {
    QList<QString> result;
    for (const TableEntity& t : tables) {
        result.append(t.name);
    }
    return result;
}

TEST(TableDialogRules, IdsAndTheInitialArea) {
    // Surrounding blanks are tolerated but the whole remainder must be a number: " 7 " gives 7,
    // while "12a" gives nothing rather than 12. A null string and an absent optional end the same
    // way.
    EXPECT_EQ(parseIdText(QStringLiteral("12")), 12);
    EXPECT_EQ(parseIdText(QStringLiteral(" 7 ")), 7);
    EXPECT_EQ(parseIdText(QStringLiteral("12a")), std::nullopt);
    EXPECT_EQ(parseIdText(QString()), std::nullopt);
    EXPECT_EQ(parseIdText(std::nullopt), std::nullopt);

    const QList<AreaEntity> areas = {area("1", "Main"), area("2", "Terrace")};
    // The ticket's own area wins when it is in the list. Area "9" is not, so the first area is
    // taken, as it is for a ticket without a table. With no areas there is nothing to choose, even
    // though the ticket names area "2".
    EXPECT_EQ(initialAreaId(atTable(12, "2"), areas), QStringLiteral("2"));
    EXPECT_EQ(initialAreaId(atTable(12, "9"), areas), QStringLiteral("1"));
    EXPECT_EQ(initialAreaId(OrderEntity{}, areas), QStringLiteral("1"));
    EXPECT_EQ(initialAreaId(atTable(12, "2"), {}), std::nullopt);
}

TEST(TableDialogRules, VisibleTables) {
    const QList<TableEntity> served = {table("10", "A", "10"), table("11", "A", "Bar 11"), table("20", "B", "20"),
                                       table("30", nullptr, "Patio")};
    // The ticket's own table 12 is not in the server's list: it is offered at the end.
    const OrderEntity ticket = atTable(12, "A");
    EXPECT_EQ(names(visibleTables(served, ticket, QStringLiteral("A"), {})), (QList<QString>{"10", "Bar 11", "12"}));
    // The search ignores case, so "bar" finds "Bar 11". It also applies to the ticket's own table,
    // whose name "12" does not match and is therefore not added.
    EXPECT_EQ(names(visibleTables(served, ticket, QStringLiteral("A"), QStringLiteral("bar"))),
              QList<QString>{"Bar 11"});
    // Table 12 belongs to area A, so it is not appended while area B is shown.
    EXPECT_EQ(names(visibleTables(served, ticket, QStringLiteral("B"), {})), QList<QString>{"20"});
    // No areas: the tables without one.
    EXPECT_EQ(names(visibleTables(served, OrderEntity{}, std::nullopt, {})), QList<QString>{"Patio"});
    // Listed already: not twice.
    EXPECT_EQ(names(visibleTables(served, atTable(10, "A"), QStringLiteral("A"), {})),
              (QList<QString>{"10", "Bar 11"}));

    // Just an explicit false removes a table. Table 2 carries no active value and is kept like
    // table 3, which is marked true.
    EXPECT_EQ(names(savedActiveTables({table("1", "A", "1", false), table("2", "A", "2"), table("3", "A", "3", true)})),
              (QList<QString>{"2", "3"}));
    EXPECT_EQ(tableEmptyText(false, false, QStringLiteral("x")), QStringLiteral("No tables match \"x\""));
    EXPECT_EQ(tableEmptyText(false, false, {}), QStringLiteral("No tables in this area"));
    EXPECT_EQ(tableEmptyText(true, true, {}),
              QStringLiteral("No table list saved on this device yet. Use Reload data once the connection is back."));
}

TEST(TableDialogRules, ApplyDecisions) {
    const QList<TableEntity> tables = {table("10", "4", "10"), table("11", "x", "11")};
    OrderEntity lone = atTable(12, "3");
    // The grouped ticket starts as a copy, and editing it leaves lone ungrouped. The two differ in
    // the group alone, which is what turns the same empty selection from a submit into a refusal.
    OrderEntity bistro = lone;
    bistro.edit().bistroGroup = OrderBistroGroupEntity{.id = 7};
    struct Case {
        const char* name;
        OrderEntity ticket;
        std::optional<qint64> selected;
        TableApplyDecision expected;
    };
    // Table 12 is missing from the list above and still closes the dialog, so the current table is
    // recognised from the ticket. Fields left out of an expected value keep their defaults, which
    // means the last row also demands that no area is sent: "x" cannot be read as a number, but
    // table 11 is submitted all the same.
    const QList<Case> cases = {
        {"nothing selected, lone", lone, std::nullopt, {.kind = DialogApplyKind::submit}},
        {"nothing selected, bistro",
         bistro,
         std::nullopt,
         {.kind = DialogApplyKind::refuse, .message = "A ticket bistro must have a table assigned."}},
        {"the current table", lone, 12, {.kind = DialogApplyKind::close}},
        {"another table", lone, 10, {.kind = DialogApplyKind::submit, .table = 10, .area = 4}},
        {"a table whose area is no number", lone, 11, {.kind = DialogApplyKind::submit, .table = 11}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tableApplyDecision(c.ticket, c.selected, tables), c.expected) << c.name;
    }
}

TEST(StickDialogRules, Keypad) {
    QString code;
    // The code holds three digits at most, so the 4 is dropped and "123" remains.
    for (int digit : {1, 2, 3, 4}) {
        code = stickKeypadDigit(code, digit);
    }
    EXPECT_EQ(code, QStringLiteral("123"));
    code = stickKeypadBackspace(code);
    // After the backspace the code is "12"; the slots are padded with underscores to three, so an
    // empty code shows three of them.
    EXPECT_EQ(stickSlots(code), (QList<QString>{"1", "2", "_"}));
    EXPECT_EQ(stickSlots({}), (QList<QString>{"_", "_", "_"}));
    EXPECT_EQ(stickKeypadBackspace({}), QString());
    // Letters and blanks are skipped, leaving 1, 2, 3, 4, and the result is then cut to the first
    // three digits.
    EXPECT_EQ(stickKeypadInitial(QStringLiteral(" A1b2 34 ")), QStringLiteral("123"));
    // Letters, digits and the inner blank survive, while punctuation and the accented letter go.
    // The next check shows the length limit: 25 letters are cut to 20.
    EXPECT_EQ(filterStickName(QStringLiteral("VIP 1!#é")), QStringLiteral("VIP 1"));
    EXPECT_EQ(filterStickName(QString(25, QLatin1Char('a'))).size(), 20);
}

TEST(StickDialogRules, ApplyDecisions) {
    const OrderEntity stick12 = onStick("TABLE STICK 12", "3");
    const OrderEntity vip = onStick("TABLE STICK VIP 1", "3");
    const OrderEntity oneA = onStick("TABLE STICK 1A", "3");
    const QString three = QStringLiteral("3");
    const QString four = QStringLiteral("4");
    // The textMode flag decides which entry counts: code from the keypad or text from the free
    // field. Each row leaves the other one empty.
    struct Case {
        const char* name;
        OrderEntity ticket;
        QString area;
        bool textMode;
        QString code;
        QString text;
        StickApplyDecision expected;
    };
    const QString empty = QStringLiteral("Stick code can't be empty");
    // Keypad entries are compared and sent as numbers: "000" is zero and refused, "012" equals
    // stick 12 and closes, "007" is submitted as "7". An unchanged stick closes only if the area
    // is unchanged too, which is why area 4 with the same 12 is a submit.
    const QList<Case> cases = {
        {"nothing entered", stick12, three, false, "", "", {.kind = DialogApplyKind::refuse, .message = empty}},
        {"zero",
         stick12,
         three,
         false,
         "000",
         "",
         {.kind = DialogApplyKind::refuse,
          .message = "Stick number must be greater than 0. Please enter a valid number."}},
        {"unchanged", stick12, three, false, "12", "", {.kind = DialogApplyKind::close}},
        {"leading zero is the same number", stick12, three, false, "012", "", {.kind = DialogApplyKind::close}},
        {"another area", stick12, four, false, "12", "", {.kind = DialogApplyKind::submit, .area = 4, .name = "12"}},
        {"another number without leading zeros",
         stick12,
         three,
         false,
         "007",
         "",
         {.kind = DialogApplyKind::submit, .area = 3, .name = "7"}},
        // A stick whose code is not made of digits alone is never taken for a number.
        {"text stick VIP 1, keypad 1",
         vip,
         three,
         false,
         "1",
         "",
         {.kind = DialogApplyKind::submit, .area = 3, .name = "1"}},
        {"text stick 1A, keypad 1",
         oneA,
         three,
         false,
         "1",
         "",
         {.kind = DialogApplyKind::submit, .area = 3, .name = "1"}},
        {"text mode, trimmed",
         stick12,
         three,
         true,
         "",
         "  VIP 1 ",
         {.kind = DialogApplyKind::submit, .area = 3, .name = "VIP 1"}},
        {"text mode, unchanged", vip, three, true, "", "VIP 1", {.kind = DialogApplyKind::close}},
        {"text mode, empty", vip, three, true, "", "   ", {.kind = DialogApplyKind::refuse, .message = empty}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(stickApplyDecision(c.ticket, c.area, c.textMode, c.code, c.text), c.expected) << c.name;
    }
    EXPECT_EQ(currentStickNumber(stick12), 12);
    EXPECT_EQ(currentStickNumber(vip), std::nullopt);

    // Remove Stick: offered to a lone stick ticket only, and refused in a bistro group.
    OrderEntity bistro = stick12;
    // Membership in a group is the sole difference from stick12, so the checks below show that it
    // alone withdraws the removal.
    bistro.edit().bistroGroup = OrderBistroGroupEntity{.id = 7};
    EXPECT_TRUE(offersStickRemoval(stick12));
    EXPECT_FALSE(offersStickRemoval(bistro));
    // This ticket's table is named plain "12", without the stick prefix, so there is no stick to
    // remove.
    EXPECT_FALSE(offersStickRemoval(atTable(12, "3")));
    // A removal is a submit that carries neither area nor name. The presenter test below sees the
    // same two empty values arrive at the opener.
    EXPECT_EQ(stickRemoveDecision(stick12), (StickApplyDecision{.kind = DialogApplyKind::submit}));
    EXPECT_EQ(stickRemoveDecision(bistro).kind, DialogApplyKind::refuse);
}

// The opener's answer, given when the test opens the gate.
QCoro::Task<bool> answerAt(test::Gate<bool>* gate) {
    // The coroutine suspends here until the gate opens and then passes the gate's value on. It
    // keeps a bare pointer, so the gate must outlive every task still waiting on it.
    const bool applied = co_await gate->wait();
    co_return applied;
}

TEST(TableDialogPresenters, ApplyRefusesClosesOrWaitsForTheOpenersAnswer) {
    // Declared before the dialog, the gate and the recorders are destroyed after it, so the
    // references captured by the callbacks stay valid for the dialog's whole life.
    test::Gate<bool> answer;
    QList<std::pair<std::optional<qint64>, std::optional<qint64>>> calls;
    QList<QString> refusals;
    OrderEntity bistro = atTable(12, "3");
    bistro.edit().bistroGroup = OrderBistroGroupEntity{.id = 7};
    ChangeTableDialogPresenter dialog(
        ChangeTableDialogInput{.order = bistro,
                               .areas = {area("3", "Main")},
                               .onSubmit =
                                   [&](std::optional<qint64> table, std::optional<qint64> at) {
                                       calls.append({table, at});
                                       return answerAt(&answer);
                                   },
                               .tables = {table("10", "3", "10")}},
        TableDialogServices{.isOffline = [] { return true; },
                            .showRefusal = [&](const QString& message) { refusals.append(message); }});
    int closed = 0;
    QObject::connect(&dialog, &ChangeTableDialogPresenter::closeRequested, [&] { ++closed; });
    // The given list is enough to show tiles although the services report offline. The tile
    // indexes used below depend on this, hence an assertion that stops the test.
    ASSERT_EQ(dialog.tableArea(), ChangeTableDialogPresenter::TableArea::Tiles);

    // The ticket's own table: nothing changed, closed without a call.
    dialog.apply();
    EXPECT_EQ(closed, 1);
    // No table for a bistro ticket: refused, and the dialog stays.
    dialog.toggleTable(1);
    // Index 1 is the ticket's own table 12, placed after the listed table 10. It was selected from
    // the start, so toggling it cleared the selection.
    dialog.apply();
    EXPECT_EQ(refusals, QList<QString>{kBistroNeedsTableMessage});
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(calls.isEmpty());

    // A change: busy until the opener answers; a second Apply meanwhile is ignored.
    dialog.toggleTable(0);
    // Tile 0 is table 10, in area 3, which is the pair the opener must receive.
    dialog.apply();
    dialog.apply();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0], std::pair(std::optional<qint64>(10), std::optional<qint64>(3)));
    EXPECT_EQ(dialog.applyLabel(), QStringLiteral("Updating..."));
    // Refused by the opener: ready again, still open.
    answer.open(false);
    // No event loop runs between opening the gate and this check, so the opener's answer has to
    // reach the presenter directly.
    EXPECT_FALSE(dialog.submitting());
    EXPECT_EQ(closed, 1);
    // The gate is closed again first, so that the next Apply waits for a fresh answer. The
    // selection survived the refusal, and the same change can be sent without another tap.
    answer.reset();
    dialog.apply();
    answer.open(true);
    EXPECT_EQ(calls.size(), 2);
    EXPECT_EQ(closed, 2);
}

TEST(TableDialogPresenters, RemoveStickIsBusyOnItsOwnAndAGoneDialogIgnoresTheAnswer) {
    test::Gate<bool> answer;
    QList<std::pair<std::optional<qint64>, std::optional<QString>>> calls;
    QList<QString> refusals;
    // Held by a unique_ptr because the test destroys the dialog while the opener is still working.
    auto dialog = std::make_unique<ChangeTableStickDialogPresenter>(
        ChangeTableStickDialogInput{.order = onStick("TABLE STICK 12", "3"),
                                    .areas = {area("3", "Main")},
                                    .onSubmit =
                                        [&](std::optional<qint64> at, std::optional<QString> name) {
                                            calls.append({at, name});
                                            return answerAt(&answer);
                                        }},
        TableDialogServices{.showRefusal = [&](const QString& message) { refusals.append(message); }});
    int closed = 0;
    QObject::connect(dialog.get(), &ChangeTableStickDialogPresenter::closeRequested, [&] { ++closed; });

    // The keypad starts empty even though the ticket already sits on stick 12, so an immediate
    // Apply is refused.
    dialog->apply();
    EXPECT_EQ(refusals, QList<QString>{QStringLiteral("Stick code can't be empty")});
    dialog->digit(1);
    dialog->digit(2);
    // The entry is now 12 in the ticket's own area, which is no change: the dialog closes and the
    // opener is not called.
    dialog->apply();
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(calls.isEmpty());

    dialog->remove();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0], std::pair(std::optional<qint64>(), std::optional<QString>()));
    EXPECT_TRUE(dialog->removing());
    EXPECT_FALSE(dialog->submitting());
    EXPECT_EQ(dialog->removeLabel(), QStringLiteral("Removing..."));
    EXPECT_EQ(dialog->applyLabel(), QStringLiteral("Apply"));
    // Apply is ignored during a removal. The entry is still the unchanged 12, so an Apply let
    // through would raise the close count, which is checked to be 1 at the end.
    dialog->apply();
    EXPECT_EQ(calls.size(), 1);
    answer.open(false);
    EXPECT_FALSE(dialog->removing());

    // Closed while the opener still works: its answer finds no dialog.
    answer.reset();
    dialog->remove();
    // This reset belongs to the unique_ptr and destroys the presenter, while the opener's task is
    // still suspended at the gate. Opening the gate afterwards resumes that task, and the close
    // count must not move.
    dialog.reset();
    answer.open(true);
    EXPECT_EQ(calls.size(), 2);
    EXPECT_EQ(closed, 1);
}

}  // namespace
}  // namespace kds
