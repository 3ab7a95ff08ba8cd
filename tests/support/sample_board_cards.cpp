/*
 * Fills a ticket store with the first sample branch's tickets and two long-waiting ones, then
 * takes them through JSON, the parser and the order mapper into sorted, grouped cards. The store's
 * clock and the board's instant are the same constant, so a ticket's age does not depend on when
 * the code runs. The late tickets go in before the store is serialised, or the cards would lack
 * them. describeCard needs none of this and works on a card alone.
 */
#include "support/sample_board_cards.h"

#include "core/extensions/order_extension.h"
#include "core/json/json.h"
#include "features/orders/data/mappers/order_mapper.h"
#include "features/orders/presentation/helpers/order_board_rules.h"

#include "sample_branch.h"
#include "ticket_samples.h"
#include "ticket_store.h"

namespace kds::samples {

namespace {

// 1 May 2024, 19:30 in Sydney: the middle of a dinner service.
constexpr qint64 kSampleNowMs = 1714555800000;
constexpr qint64 kSampleMinute = 60'000;

// The cooking stamp defaults to none, so a line given a single stamp has a preparing time and no
// cooking time.
backoffice::StoredItem sampleLine(const char* name, int qty, std::optional<int> cookMinutes,
                                  std::optional<qint64> preparing, std::optional<qint64> cooking = std::nullopt) {
    backoffice::StoredItem item;
    item.menuName = QString::fromUtf8(name);
    item.qty = qty;
    item.estimatedCookTime = cookMinutes;
    item.stamps.preparing = preparing;
    item.stamps.cooking = cooking;
    return item;
}

// Two tickets that have waited: one past the overdue threshold and one past the critical one,
// this one with a line close to its cook time and one past it.
void addOverdueTickets(backoffice::TicketStore& store) {
    const qint64 now = store.now();
    const auto ago = [now](double minutes) { return now - qint64(minutes * kSampleMinute); };
    // Created 15 and started 14 minutes ago: by either stamp its age lies between the 12 and 20
    // minutes that sampleBoard sets as thresholds.
    backoffice::StoredTicket amber;
    amber.service = QStringLiteral("DINE IN");
    amber.tableId = store.tableIdByName(QStringLiteral("T2"));
    amber.created = ago(15);
    amber.stamps.preparing = ago(14);
    amber.stamps.cooking = ago(14);
    amber.items = {sampleLine("Salt &amp; Pepper Calamari", 2, 8, ago(14), ago(14)),
                   sampleLine("Caesar Salad", 1, 6, ago(14), ago(13))};
    store.add(std::move(amber));

    backoffice::StoredTicket red;
    red.service = QStringLiteral("ONLINE ORDER - TAKE AWAY");
    red.customer = backoffice::StoredCustomer{9401, QStringLiteral("Mr"), QStringLiteral("Sam"),
                                              QStringLiteral("Okafor"), QStringLiteral("0400 555 401")};
    red.created = ago(27);
    red.stamps.preparing = ago(26);
    red.pickupAt = now + 5 * kSampleMinute;
    red.pickUpPreparingAt = ago(26);
    // Minutes since preparing against cook time: the fish has 26 of 12, the fries 4.6 of 5, the
    // burger 2 of 9.
    red.items = {sampleLine("Beer-battered Fish &amp; Chips", 1, 12, ago(26)),
                 sampleLine("Shoestring Fries", 1, 5, ago(4.6)), sampleLine("Kids Burger", 1, 9, ago(2))};
    store.add(std::move(red));
}

}  // namespace

SampleBoard sampleBoard(bool fineDining) {
    const backoffice::SampleBranch branch = backoffice::sampleBranches().first();
    backoffice::TicketStore store(branch, [] { return kSampleNowMs; });
    backoffice::addSampleTickets(store);
    addOverdueTickets(store);

    SampleBoard board;
    board.now = *DateTime::fromMsSinceEpoch(kSampleNowMs);
    // Held in a variable because the view handed to the parser does not own its bytes.
    const QByteArray json = store.currentJson();
    const auto document = parseJson(QByteArrayView(json));
    QList<OrderEntity> tickets;
    // A failed parse is silent: the list stays empty and the board comes out without cards.
    if (document) {
        // Skip reports are dropped, so a ticket the mapper skips is simply missing from the board.
        const OrderMapper mapper([](const TicketSkipReport&) {});
        for (const OrderModel& model : mapper.parseOrders(document->root()))
            tickets.append(model);
    }
    board.cards = OrderHelper::getGroupedOrders(OrderListExtension::sortByPreparing(tickets));
    board.settings = TicketCardSettings{
        .fineDining = fineDining,
        .showServiceName = true,
        .onlineOrderTracking = true,
        .overtimeMinutes = 12,
        .warningOvertimeMinutes = 20,
        // The branch's course aliases, as its reference data names them.
        .courseAliases = {CourseAliasEntity{.id = 1, .courseNumber = 1, .alias = QStringLiteral("Entr\u00e9e")},
                          CourseAliasEntity{.id = 2, .courseNumber = 2, .alias = QStringLiteral("Main")},
                          CourseAliasEntity{.id = 3, .courseNumber = 3, .alias = QStringLiteral("Dessert")}},
        .tab = SelectedCategoryType::currentOrders,
        .branchTimeZone = branch.timezone,
    };
    return board;
}

// A bistro group's id takes precedence over the ticket's own; the rest of the text comes from the
// card's last ticket. An empty card gives an empty string, and a ticket without an id reads
// order-0.
QString describeCard(const OrderGroupEntity& card) {
    if (card.orders.isEmpty())
        return QString();
    const OrderEntity& last = card.orders.last();
    QString text = card.bistroGroupId ? QStringLiteral("bistro-%1").arg(*card.bistroGroupId)
                                      : QStringLiteral("order-%1").arg(last->id.value_or(0));
    text += u' ' + last.getUniqueIndentifier();
    if (last->type)
        text += QStringLiteral(" (") + enumName(*last->type) + u')';
    return text;
}

}  // namespace kds::samples
