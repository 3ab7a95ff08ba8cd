// Which item lines the cards draw as one row.

#include "features/orders/presentation/helpers/order_item_merge.h"

#include "board_fixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace kds {
namespace {

using test::lineItem;
using test::ticketOf;

// Both sides of each merge case start from this line, so the case's change is their one
// difference. Note, course, parent and weight all hold values here, which lets a case replace one
// or, as with the weight, clear it.
OrderItemEntity plainLine() {
    OrderItemEntity item = lineItem(1, QStringLiteral("Burger"));
    item.note = QStringLiteral("no onion");
    item.course = 1;
    item.parentId = 40;
    item.weight = 1.5;
    return item;
}

// The two include flags go to both the key and the direct comparison, and merges is the answer
// expected from each of them.
struct MergeCase {
    const char* name;
    std::function<void(OrderItemEntity&)> change;
    bool includeParentId;
    bool includeVoidState;
    bool merges;
};

TEST(ItemMergeKey, MergesExactlyTheLinesWhoseIncludedPartsAreEqual) {
    const std::vector<MergeCase> cases = {
        {"another id and quantity",
         [](OrderItemEntity& i) {
             // Id and quantity change together and the lines still merge, so neither may become
             // part of the key.
             i.id = 2;
             i.quantity = 3;
         },
         true, true, true},
        {"another note", [](OrderItemEntity& i) { i.note = QStringLiteral("extra cheese"); }, true, true, false},
        {"another course", [](OrderItemEntity& i) { i.course = 2; }, true, true, false},
        {"another status", [](OrderItemEntity& i) { i.status = OrderItemStatus::cook; }, true, true, false},
        {"another weight", [](OrderItemEntity& i) { i.weight = 2.0; }, true, true, false},
        {"no weight", [](OrderItemEntity& i) { i.weight.reset(); }, true, true, false},
        {"a choice",
         [](OrderItemEntity& i) {
             // This choice gives no default quantity, so its quantity of 1 counts as a difference.
             // With a default of 1 it would merge, as the next test shows.
             i.choices = {OrderItemChoiceEntity{.choiceName = QStringLiteral("Cheese"), .qty = 1}};
         },
         true, true, false},
        {"another parent", [](OrderItemEntity& i) { i.parentId = 41; }, true, true, false},
        {"another parent, parent left out", [](OrderItemEntity& i) { i.parentId = 41; }, false, true, true},
        {"void", [](OrderItemEntity& i) { i.isVoid = true; }, true, true, false},
        {"void, voided flag left out", [](OrderItemEntity& i) { i.isVoid = true; }, true, false, true},
        {"ticket voided, voided flag left out", [](OrderItemEntity& i) { i.isOrderVoided = true; }, true, false, true},
    };
    for (const MergeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const OrderItemEntity a = plainLine();
        OrderItemEntity b = plainLine();
        c.change(b);
        const QString keyA = OrderHelper::itemMergeKey(a, c.includeParentId, c.includeVoidState);
        const QString keyB = OrderHelper::itemMergeKey(b, c.includeParentId, c.includeVoidState);
        // Comparing the equality with the expected answer lets one check cover merging and
        // non-merging cases. Both keys are printed on a failure.
        EXPECT_EQ(keyA == keyB, c.merges) << keyA.toStdString() << " / " << keyB.toStdString();
        // The comparison without keys has to give the same answer as the keys under the same
        // flags, or two ways of grouping lines would disagree.
        EXPECT_EQ(OrderHelper::itemMergePartsEqual(a, b, c.includeParentId, c.includeVoidState), c.merges);
    }
}

TEST(ItemMergeKey, NameAndCourseCannotBeConfusedThroughABar) {
    // "A|1" in course 2 with note "x" against "A" in course 1 with note "2|x": joined plainly
    // both would read A|1|2|x.
    OrderItemEntity a = lineItem(1, QStringLiteral("A|1"));
    a.course = 2;
    a.note = QStringLiteral("x");
    OrderItemEntity b = lineItem(2, QStringLiteral("A"));
    b.course = 1;
    b.note = QStringLiteral("2|x");
    EXPECT_NE(OrderHelper::itemMergeKey(a), OrderHelper::itemMergeKey(b));
    // Both lines sit under ticket 7, so the row keys can differ only through the item parts.
    EXPECT_NE(OrderHelper::menuRowMergeKey(ticketOf(7, {}), a), OrderHelper::menuRowMergeKey(ticketOf(7, {}), b));

    // No note and an empty note are the same part.
    OrderItemEntity noNote = lineItem(1, QStringLiteral("A"));
    // The copy keeps every other part equal, so the note alone is under test.
    OrderItemEntity emptyNote = noNote;
    emptyNote.note = QString();
    EXPECT_EQ(OrderHelper::itemMergeKey(noNote), OrderHelper::itemMergeKey(emptyNote));
    EXPECT_TRUE(OrderHelper::itemMergePartsEqual(noNote, emptyNote, true, true));
    // Choices at their default quantity show no text, so they merge with none.
    OrderItemEntity defaultChoice = noNote;
    // The quantity of 1 equals the default of 1. The choice is in the list, but it adds nothing to
    // the key.
    defaultChoice.choices = {
        OrderItemChoiceEntity{.choiceName = QStringLiteral("Regular"), .choiceDefaultQty = 1, .qty = 1}};
    EXPECT_EQ(OrderHelper::itemMergeKey(noNote), OrderHelper::itemMergeKey(defaultChoice));
    EXPECT_TRUE(OrderHelper::itemMergePartsEqual(noNote, defaultChoice, true, true));
}

TEST(MenuRowMergeKey, MergesWithinOneTicketOnlyAndSeesTheTicketsVoid) {
    const OrderItemEntity item = plainLine();
    OrderItemEntity otherParent = item;
    // The parent goes from 40 to 41, a change that keeps two lines apart in itemMergeKey when the
    // parent is included.
    otherParent.parentId = 41;
    const OrderEntity ticket = ticketOf(7, {item});
    // The row key leaves the parent out, so lines under parents 40 and 41 share a row.
    EXPECT_EQ(OrderHelper::menuRowMergeKey(ticket, item), OrderHelper::menuRowMergeKey(ticket, otherParent));
    // The same line under tickets 7 and 8 gets two keys, which keeps rows from joining across
    // tickets.
    EXPECT_NE(OrderHelper::menuRowMergeKey(ticket, item), OrderHelper::menuRowMergeKey(ticketOf(8, {item}), item));
    // The line is not void itself. Only the ticket's status differs, so the key has to read the
    // ticket as well as the line.
    EXPECT_NE(OrderHelper::menuRowMergeKey(ticket, item),
              OrderHelper::menuRowMergeKey(ticketOf(7, {item}, OrderStatus::voided), item));
    // A ticket without an id still gets a key.
    EXPECT_FALSE(OrderHelper::menuRowMergeKey(ticketOf(std::nullopt, {item}), item).isEmpty());
}

}  // namespace
}  // namespace kds
