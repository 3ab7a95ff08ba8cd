#include "support/long_text_tickets.h"

namespace kds::samples {

namespace {

OrderItemChoiceEntity choiceOf(const QString& name) {
    OrderItemChoiceEntity choice;
    choice.choiceName = name;
    choice.qty = 1;
    return choice;
}

}  // namespace

QString longModifier() {
    return QStringLiteral("Gluten free bun, no onion, no pickles, allergy: sesame seeds");
}

OrderEntity openTicket(qint64 id, QList<OrderItemEntity> lines, const DateTime& now) {
    OrderEntity ticket;
    ticket.edit().id = id;
    ticket.edit().dailyNumber = QString::number(id);
    ticket.edit().type = OrderType::takeaway;
    ticket.edit().status = OrderStatus::process;
    ticket.edit().preparing = now.addSecs(-240);
    ticket.edit().orderItems = std::move(lines);
    return ticket;
}

OrderItemEntity kitchenLine(qint64 id, const QString& name) {
    OrderItemEntity line;
    line.id = id;
    line.quantity = 1;
    line.menuName = name;
    line.status = OrderItemStatus::notdone;
    return line;
}

void seatAt(OrderEntity& ticket, int count) {
    ticket.edit().type = OrderType::dinein;
    ticket.edit().fkTable = 1;
    ticket.edit().table = TableEntity{.id = QStringLiteral("1"), .name = QStringLiteral("Table 1")};
    ticket.edit().ticketTables.clear();
    for (int i = 1; i <= count; ++i) {
        ticket.edit().ticketTables.append(TicketTableEntity{.id = i, .name = QStringLiteral("Table %1").arg(i)});
    }
}

QList<OrderEntity> longTextTickets(const DateTime& now) {
    OrderItemEntity burger = kitchenLine(9111, QStringLiteral("Cheeseburger"));
    burger.choices = {choiceOf(longModifier()), choiceOf(QStringLiteral("Extra pickles"))};
    OrderEntity modifier = openTicket(9101, {burger, kitchenLine(9112, QStringLiteral("Shoestring Fries"))}, now);
    modifier.edit().note = QStringLiteral("Allergy at this table: sesame. Change gloves and use the separate fryer.");
    OrderEntity guest = openTicket(9102, {kitchenLine(9121, QStringLiteral("Pan-fried Barramundi"))}, now);
    guest.edit().guest = QStringLiteral("Wolfgang Amadeus Montgomery-Whitaker and the birthday party of twelve");
    OrderEntity tables = openTicket(
        9103, {kitchenLine(9131, QStringLiteral("Lamb Rump")), kitchenLine(9132, QStringLiteral("Caesar Salad"))}, now);
    seatAt(tables, 40);
    return {modifier, guest, tables};
}

QList<OrderEntity> outsizedTickets(const DateTime& now) {
    QStringList lines;
    for (int i = 1; i <= 40; ++i) {
        lines.append(QStringLiteral("Note line %1").arg(i));
    }
    const QString note = lines.join(u'\n');
    // 500 characters with two blanks, so that it breaks at words and within them.
    QString choice(500, u'x');
    choice[40] = u' ';
    choice[250] = u' ';
    OrderItemEntity burger = kitchenLine(9211, QStringLiteral("Cheeseburger"));
    burger.choices = {choiceOf(choice)};
    burger.note = note;
    OrderEntity first = openTicket(9201, {burger}, now);
    first.edit().note = note;
    OrderEntity guest = openTicket(
        9202,
        {kitchenLine(9221,
                     QString::fromUtf8("\u05E9\u05E0\u05D9\u05E6\u05DC \u05E2\u05D5\u05E3 \u0645\u0634\u0648\u064A "
                                       "\u0645\u0639 \u0627\u0644\u0623\u0631\u0632")),
         kitchenLine(
             9222, QString::fromUtf8("Cre\u0300me bru\u0302le\u0301e a\u0300 la Z\u0361a\u0301l\u0327g\u030Co\u0308"))},
        now);
    guest.edit().guest = QString(200, u'G');
    OrderEntity tables = openTicket(9203, {kitchenLine(9231, QStringLiteral("Lamb Rump"))}, now);
    seatAt(tables, 160);
    return {first, guest, tables};
}

OrderLoaded boardOf(SelectedCategoryType mode, const QList<OrderEntity>& tickets, const DateTime& now) {
    QList<OrderEntity> current;
    QList<OrderEntity> recent;
    QList<OrderEntity> held;
    for (OrderEntity ticket : tickets) {
        if (mode == SelectedCategoryType::hold) {
            ticket.edit().status = OrderStatus::hold;
            ticket.edit().hold = now.addSecs(-120);
            for (OrderItemEntity& line : ticket.edit().orderItems) {
                line.status = OrderItemStatus::hold;
            }
            held.append(ticket);
        } else if (mode == SelectedCategoryType::recentOrders) {
            ticket.edit().status = OrderStatus::done;
            ticket.edit().done = now.addSecs(-60);
            for (OrderItemEntity& line : ticket.edit().orderItems) {
                line.status = OrderItemStatus::done;
            }
            recent.append(ticket);
        } else {
            current.append(ticket);
        }
    }
    return OrderLoaded(mode, std::nullopt, std::nullopt, current, recent, held, now);
}

}  // namespace kds::samples
