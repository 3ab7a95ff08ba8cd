/*
 * Builds the whole content of the ticket detail dialog as plain values from a ticket, its optional
 * group and the session's settings. The settings are gathered first; ticketDetailView then
 * resolves the time zone, fills the heading, summary, note and timeline from the tapped ticket
 * alone, and lists the items of every ticket in the group. Item lines are sorted, split into
 * courses where the ticket is served that way, merged, and only then turned into rows with bullets
 * and progress steps. The functions share no changing state, and the entities passed in are left
 * as they are.
 */
#include "features/orders/presentation/widgets/ticket_detail_presenter.h"

#include "core/extensions/date_extension.h"
#include "core/theme/app_color.h"
#include "features/orders/domain/entities/order_item_choice_entity.h"
#include "features/orders/presentation/helpers/order_courses.h"
#include "features/orders/presentation/helpers/order_item_merge.h"
#include "features/orders/presentation/helpers/order_item_order.h"
#include "features/orders/presentation/helpers/ordered_map.h"
#include "features/orders/presentation/widgets/order_action_rows.h"
#include "features/orders/presentation/widgets/ticket_labels.h"
#include "shared/utils/data_util.h"

#include <QStringList>

#include <algorithm>

namespace kds {

// This file's own helpers, kept apart from its neighbours' when the build joins sources
// into one unit.
namespace detail::ticket_detail_presenter {

const QString bulletSign = QStringLiteral("\u2022");

// Each part is padded to two digits, so five past nine and three seconds reads 09:05:03 in the
// given zone.
QString clockTextOf(const DateTime& time, const QTimeZone& zone) {
    const ZonedDateTime shown = time.inZone(zone);
    return QStringLiteral("%1:%2:%3")
        .arg(shown.hour(), 2, 10, QLatin1Char('0'))
        .arg(shown.minute(), 2, 10, QLatin1Char('0'))
        .arg(shown.second(), 2, 10, QLatin1Char('0'));
}

// The result refers to one of the two arguments, so it must be copied before they go away; the
// callers here copy it straight into an entry or a step.
const std::optional<DateTime>& stampOr(const std::optional<DateTime>& a, const std::optional<DateTime>& b) {
    return a ? a : b;
}

// The later of the two; either may be absent.
std::optional<DateTime> laterStamp(const std::optional<DateTime>& a, const std::optional<DateTime>& b) {
    if (!a) {
        return b;
    }
    if (!b) {
        return a;
    }
    return *b > *a ? b : a;
}

// A bullet line's text: trimmed, without a bullet of its own in front.
QString bulletText(QString text) {
    text = text.trimmed();
    if (text.startsWith(bulletSign)) {
        // Trimmed a second time for the space between the bullet and the words; only one leading
        // bullet is taken off.
        text = text.mid(bulletSign.size()).trimmed();
    }
    return text;
}

QList<TicketDetailBullet> bulletsOf(const OrderItemEntity& item) {
    QList<TicketDetailBullet> bullets;
    const auto add = [&](const QString& text, TicketDetailBulletKind kind) {
        const QString shown = bulletText(text);
        // Drops blank lines and texts that were nothing but a bullet. It also covers absent
        // values: splitting an empty choices string still gives one empty line, and a missing note
        // or information arrives here as an empty string.
        if (!shown.isEmpty()) {
            bullets.append(TicketDetailBullet{.text = shown, .kind = kind});
        }
    };
    const QString choices = OrderItemChoiceEntity::getMultilineChoicesString(item.choices);
    for (const QString& line : choices.split(QLatin1Char('\n'))) {
        add(line, TicketDetailBulletKind::choice);
    }
    add(item.note.value_or(QString()), TicketDetailBulletKind::note);
    add(item.information.value_or(QString()), TicketDetailBulletKind::information);
    return bullets;
}

TicketDetailItemRow itemRowOf(const OrderItemEntity& item, const OrderEntity& ticket, const QTimeZone& zone) {
    return TicketDetailItemRow{
        .quantityText = QString::number(item.quantity) + QLatin1Char('x'),
        .name = item.menuName,
        .weightText = OrderItemWeightLabel::pillText(item).value_or(QString()),
        .voided = isPairVoided(item, ticket),
        .bullets = bulletsOf(item),
        .steps = itemProgressSteps(item, ticket, zone),
    };
}

// Merging comes before the rows are built, so the quantity and the step times of a row stand for
// all the lines merged into it.
void appendItemRows(QList<TicketDetailEntry>& entries, const OrderEntity& ticket, const QList<OrderItemEntity>& items,
                    const QTimeZone& zone) {
    for (const OrderItemEntity& merged : mergeDetailItems(ticket, items)) {
        entries.append(TicketDetailEntry{.kind = TicketDetailEntryKind::item, .item = itemRowOf(merged, ticket, zone)});
    }
}

// The ticket's heading when several tickets are shown.
QString headingOf(const OrderEntity& ticket, qsizetype position) {
    return ticket->bistroGroup ? ticket.getBistroCustomerName(position) : ticket.getUniqueIndentifier();
}

void appendTicketItems(QList<TicketDetailEntry>& entries, const OrderEntity& ticket,
                       const TicketDetailSettings& settings, const QTimeZone& zone) {
    // Without this entry a ticket with no lines would leave nothing under its heading in a group.
    if (ticket->orderItems.isEmpty()) {
        entries.append(
            TicketDetailEntry{.kind = TicketDetailEntryKind::emptyTicket, .text = TicketDetailTexts::emptyTicket});
        return;
    }
    // Sorted as a copy, since the ticket is shared with the caller and must keep its own order.
    QList<OrderItemEntity> sorted = ticket->orderItems;
    OrderHelper::courseThenItemComparatorOf(settings.sortMode, settings.categoryOrdinalById).sort(sorted);
    // A ticket without a type compares unequal to both order types, so it gets the flat list
    // unless it belongs to a bistro group.
    const bool byCourse =
        settings.fineDining
        && (ticket->bistroGroup || ticket->type == OrderType::dinein || ticket->type == OrderType::tableOrder);
    if (!byCourse) {
        // The flat list merges over the whole ticket, while the course branch below merges within
        // one course at a time, so a dish ordered in two courses keeps a row in each.
        appendItemRows(entries, ticket, sorted, zone);
        return;
    }
    const ItemOrder itemOrder = OrderHelper::itemComparatorOf(settings.sortMode, settings.categoryOrdinalById);
    const QList<CourseEntry> courses = OrderHelper::getCourseItemsMapping(sorted, settings.courseAliases, &itemOrder,
                                                                          OrderHelper::getOrderActiveStartTime(ticket));
    for (const CourseEntry& course : courses) {
        // A single course gets no heading, as there is nothing to tell it apart from.
        if (courses.size() > 1) {
            entries.append(TicketDetailEntry{.kind = TicketDetailEntryKind::courseHeading, .text = course.name});
        }
        appendItemRows(entries, ticket, course.items, zone);
    }
}

// Rows appear only for what the ticket has, in the order of the steps below. The person index is
// the ticket's zero-based place in its bistro group; when it is absent, the customer name is used
// instead.
QList<TicketDetailSummaryRow> summaryOf(const OrderEntity& ticket, const std::optional<qsizetype>& personIndex) {
    QList<TicketDetailSummaryRow> rows;
    const auto add = [&](const char* label, const QString& value) {
        rows.append(TicketDetailSummaryRow{.label = QString::fromLatin1(label), .value = value});
    };
    if (const QString tables = ticket.getTicketTableNamesLabel(); !tables.isEmpty()) {
        add("Table", tables);
    }
    if (personIndex) {
        // An empty person name leaves the row out and does not fall back to the customer name,
        // because that branch is tied to the index being absent.
        if (const QString person = ticket.getBistroCustomerName(*personIndex); !person.isEmpty()) {
            add("Person", person);
        }
    } else if (const QString customer = ticket.getCustomerName(); !customer.isEmpty()) {
        add("Customer", customer);
    }
    if (const std::optional<QString> clerk = ticket.handledByName()) {
        add("Clerk", *clerk);
    }
    if (const std::optional<QString> device = ticket.deviceLabelName()) {
        add("Device", *device);
    }
    // As the card headers show it: the server's hour and minute, not converted.
    if (ticket->eta) {
        add("ETA", DateExtension::formatTime(*ticket->eta));
    }
    if (ticket->bistroGroup) {
        add("Group", ticket->bistroGroup->code);
    }
    return rows;
}

}  // namespace detail::ticket_detail_presenter

TicketDetailSettings ticketDetailSettingsOf(const UserInformationState& session, OrderSortMode sortMode) {
    TicketDetailSettings settings{
        .fineDining = DataUtil::isEnvFineDining(session),
        .courseAliases = DataUtil::getCourseAlias(session).value_or(QList<CourseAliasEntity>{}),
        .sortMode = sortMode,
    };
    // Without a defined session the category order and the time zone keep their defaults. An empty
    // zone name counts as none, so that ticketDetailView can put the default zone in its place.
    if (const UserInformationDefinedState* defined = definedSession(session)) {
        settings.categoryOrdinalById = defined->categoryOrdinalById();
        if (defined->branch && !defined->branch->timezone.isEmpty()) {
            settings.branchTimeZone = defined->branch->timezone;
        }
    }
    return settings;
}

// Shows at most two units and drops the rest: 59 seconds give "59s", 125 give "2m 5s", and 3725
// give "1h 2m" without the last 5 seconds. Fractions of a second are cut off. A negative span,
// which stamps out of order can produce, shows as "0s".
QString formatDetailDuration(Duration duration) {
    const qint64 seconds = std::max<qint64>(0, std::chrono::duration_cast<std::chrono::seconds>(duration).count());
    const qint64 minutes = seconds / 60;
    const qint64 hours = minutes / 60;
    if (hours > 0) {
        return QStringLiteral("%1h %2m").arg(hours).arg(minutes - 60 * hours);
    }
    if (minutes < 1) {
        return QStringLiteral("%1s").arg(seconds);
    }
    return QStringLiteral("%1m %2s").arg(minutes).arg(seconds - 60 * minutes);
}

QString detailItemCountLabel(qint64 count) {
    return count == 1 ? QStringLiteral("1 item") : QStringLiteral("%1 items").arg(count);
}

// Collects the stamps the ticket has, sorts them by time and gives each row the span since the row
// before it. A bistro ticket that lacks its own created, preparing or done stamp borrows the
// group's.
QList<TicketDetailTimelineRow> ticketDetailTimeline(const OrderEntity& ticket, const QTimeZone& zone) {
    using namespace detail::ticket_detail_presenter;
    // A named empty value lets the conditionals below choose between two stamps of the same type
    // when there is no group.
    static const std::optional<DateTime> none;
    const std::optional<OrderBistroGroupEntity>& group = ticket->bistroGroup;
    struct Entry {
        std::optional<DateTime> at;
        const char* label;
    };
    QList<Entry> entries{
        {stampOr(ticket->created, group ? group->created : none), "Ordered"},
        {stampOr(ticket->preparing, group ? group->preparing : none), "Sent to kitchen"},
        {ticket->cooking, "Cooking started"},
        {ticket->ready, "Ready"},
        {ticket->hold, "On hold"},
        {stampOr(ticket->done, group ? group->done : none), "Done"},
        {ticket->voidNoticed, "Void noticed"},
        {ticket->updated, "Last update"},
    };
    // Must come before the sort and the loop, which both read the stamps without checking them.
    entries.removeIf([](const Entry& entry) { return !entry.at; });
    // Stable, so equal times keep the order of the list above: a ticket last updated at the moment
    // it was done shows "Done" first, then "Last update" with "0s".
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return *a.at < *b.at; });
    QList<TicketDetailTimelineRow> rows;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        rows.append(TicketDetailTimelineRow{
            .label = QString::fromLatin1(entries[i].label),
            .time = clockTextOf(*entries[i].at, zone),
            .sincePrevious = i == 0 ? QString() : formatDetailDuration(*entries[i].at - *entries[i - 1].at),
        });
    }
    return rows;
}

// The first line of each key is the base: its name, choices and note stay, and later lines add
// only their quantity and stamps. Two lines of 2 and 1 that were ready at 12:05 and 12:07 become
// one of 3, ready at 12:07.
QList<OrderItemEntity> mergeDetailItems(const OrderEntity& ticket, const QList<OrderItemEntity>& items) {
    using namespace detail::ticket_detail_presenter;
    OrderedMap<QString, OrderItemEntity> byKey;
    for (const OrderItemEntity& item : items) {
        const QString key = OrderHelper::menuRowMergeKey(ticket, item);
        OrderItemEntity* merged = byKey.find(key);
        if (merged == nullptr) {
            byKey.insertOrAssign(key, item);
            continue;
        }
        merged->quantity += item.quantity;
        // Each stage keeps its latest time, and a stamp that only one of the lines has is taken
        // over as it is.
        merged->preparing = laterStamp(merged->preparing, item.preparing);
        merged->cookingAt = laterStamp(merged->cookingAt, item.cookingAt);
        merged->readyAt = laterStamp(merged->readyAt, item.readyAt);
        merged->holdAt = laterStamp(merged->holdAt, item.holdAt);
        merged->doneAt = laterStamp(merged->doneAt, item.doneAt);
        merged->voidNoticedAt = laterStamp(merged->voidNoticedAt, item.voidNoticedAt);
    }
    return std::move(byKey).values();
}

// Makes the chain of stages for one item line in a fixed order, not sorted by time. For a line
// placed at 12:00 and ready at 12:10 with no cooking stamp, Cooking is left out and the chain is
// Placed 1, Ready 2 with "10m 0s" on its connector, and Done 3 still pending.
QList<TicketDetailStep> itemProgressSteps(const OrderItemEntity& item, const OrderEntity& ticket,
                                          const QTimeZone& zone) {
    using namespace detail::ticket_detail_presenter;
    struct Step {
        std::optional<DateTime> at;
        QColor color;
        const char* label;
    };
    QList<Step> steps{
        {stampOr(item.preparing, stampOr(ticket->preparing, ticket->created)), AppColor::brightGreyColor(), "Placed"},
        {item.cookingAt, AppColor::cookStatusColor(), "Cooking"},
        {item.readyAt, AppColor::readyStatusColor(), "Ready"},
    };
    // The chain has one closing stage. A noticed void wins over the rest, even over a done stamp;
    // a hold shows only while the line is not done, so a held line that was finished ends in
    // "Done".
    if (item.voidNoticedAt) {
        steps.append({item.voidNoticedAt, AppColor::voidNoticeStatusColor(), "Voided"});
    } else if (item.holdAt && !item.doneAt) {
        steps.append({item.holdAt, AppColor::holdStatusColor(), "On hold"});
    } else {
        steps.append({item.doneAt, AppColor::primaryColor(), "Done"});
    }
    const auto lastReached = [](const QList<Step>& list) {
        // Gives -1 when no stage has a stamp; the filter below then keeps all the stages as still
        // to come.
        qsizetype last = -1;
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (list[i].at) {
                last = i;
            }
        }
        return last;
    };
    // A stage skipped on the way to a later one is left out; the stages still to come stay.
    const qsizetype beforeTrim = lastReached(steps);
    QList<Step> kept;
    for (qsizetype i = 0; i < steps.size(); ++i) {
        if (steps[i].at || i > beforeTrim) {
            kept.append(steps[i]);
        }
    }
    // Counted again because leaving out stages shifts the positions: in the example above Ready
    // moves from index 2 to index 1.
    const qsizetype reachedUpTo = lastReached(kept);
    QList<TicketDetailStep> shown;
    for (qsizetype i = 0; i < kept.size(); ++i) {
        const Step& step = kept[i];
        TicketDetailStep node{
            .label = QString::fromLatin1(step.label),
            .color = step.color,
            .reached = step.at.has_value(),
            .number = static_cast<int>(i + 1),
            .time = step.at ? clockTextOf(*step.at, zone) : TicketDetailTexts::pendingTime,
        };
        if (i > 0) {
            // The connector belongs to the step it leads to, so the first step has none. It is
            // solid up to the last reached stage, and no unreached stage is left before that one.
            node.solidConnector = i <= reachedUpTo;
            if (step.at && kept[i - 1].at) {
                node.connectorDuration = formatDetailDuration(*step.at - *kept[i - 1].at);
            }
        }
        shown.append(std::move(node));
    }
    return shown;
}

// With a group, the items section and the item count cover all of its tickets; title, badge,
// summary, note and timeline still describe only the given ticket.
TicketDetailView ticketDetailView(const OrderEntity& ticket, const std::optional<OrderGroupEntity>& group,
                                  const TicketDetailSettings& settings) {
    using namespace detail::ticket_detail_presenter;
    const QTimeZone zone = DateExtension::branchTimeZone(
        settings.branchTimeZone.value_or(QString::fromLatin1(DateExtension::kDefaultBranchTimeZone)));
    const QList<OrderEntity> tickets = group ? group->orders : QList<OrderEntity>{ticket};

    std::optional<qsizetype> personIndex;
    if (ticket->bistroGroup && group) {
        // Matched by id, as the group holds its own entities. If the ticket is not among them the
        // index stays absent and the summary shows the customer.
        const auto found = std::ranges::find_if(tickets, [&](const OrderEntity& t) { return t->id == ticket->id; });
        if (found != tickets.end()) {
            personIndex = found - tickets.begin();
        }
    }
    qint64 itemCount = 0;
    for (const OrderEntity& shown : tickets) {
        for (const OrderItemEntity& item : shown->orderItems) {
            // Counts portions, not lines, and includes voided ones: a line of 2 and a line of 1
            // give "3 items".
            itemCount += item.quantity;
        }
    }

    TicketDetailView view;
    view.title = ticket.getUniqueIndentifier();
    if (ticket->type) {
        view.serviceBadge = OrderTypeString::getOrderTypeLongString(*ticket->type);
    }
    view.itemCountLabel = detailItemCountLabel(itemCount);
    QStringList subtitle;
    const QString daily = ticket->dailyNumber.trimmed();
    // The number is left out when the title already says it: with daily number 12 and the title
    // "#12" the subtitle holds only the item count.
    if (!daily.isEmpty() && view.title != QLatin1Char('#') + daily) {
        subtitle.append(QStringLiteral("Order #") + daily);
    }
    subtitle.append(view.itemCountLabel);
    view.subtitle = subtitle.join(QStringLiteral(" \u2022 "));
    view.summary = summaryOf(ticket, personIndex);
    view.note = ticket->note.value_or(QString()).trimmed();
    view.timeline = ticketDetailTimeline(ticket, zone);
    for (qsizetype i = 0; i < tickets.size(); ++i) {
        // The index also serves as the person's position in headingOf, so it must run over the
        // same list that personIndex was looked up in.
        if (tickets.size() > 1) {
            view.items.append(
                TicketDetailEntry{.kind = TicketDetailEntryKind::ticketHeading, .text = headingOf(tickets[i], i)});
        }
        appendTicketItems(view.items, tickets[i], settings, zone);
    }
    return view;
}

}  // namespace kds
