#pragma once

// What the ticket detail dialog (TicketDetailDialogContent.qml) shows for one ticket or for
// every ticket of a bistro card: the header, the summary rows, the timeline of the ticket's
// stages and, per item line, the line with its progress track. A pure function of the
// ticket, the card's group and the session's settings, built once when the dialog opens
// (the dialog is not refreshed while open). Times are shown in the branch's zone; the
// durations between them are taken between the instants.
//
//     const TicketDetailView view = ticketDetailView(ticket, group, settings);
//     // view.timeline[1] == {"Cooking started", "10:04:00", "4m 0s"}
//
// Every text that comes from the server (names, notes, choices, tables) is meant for
// plain-text display.

#include "core/enums/enums.h"
#include "core/time/date_time.h"
#include "features/orders/domain/entities/order_entity.h"
#include "features/orders/domain/entities/order_group_entity.h"
#include "shared/domain/entities/course_alias_entity.h"
#include "shared/presentation/bloc/user_information_state.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QString>
#include <QTimeZone>

#include <optional>

namespace kds {

// What the dialog reads of the session and the board's view settings.
struct TicketDetailSettings {
    bool fineDining = false;
    QList<CourseAliasEntity> courseAliases{};
    OrderSortMode sortMode = OrderSortMode::defaultOrder;
    QHash<QString, qint64> categoryOrdinalById{};
    // The branch's zone name; none for the default zone.
    std::optional<QString> branchTimeZone{};

    bool operator==(const TicketDetailSettings&) const = default;
};

[[nodiscard]] TicketDetailSettings ticketDetailSettingsOf(const UserInformationState& session, OrderSortMode sortMode);

struct TicketDetailSummaryRow {
    QString label{};
    QString value{};

    bool operator==(const TicketDetailSummaryRow&) const = default;
};

struct TicketDetailTimelineRow {
    QString label{};
    // "HH:mm:ss" in the branch's zone.
    QString time{};
    // The time since the row before, without its "+"; "" on the first row.
    QString sincePrevious{};

    bool operator==(const TicketDetailTimelineRow&) const = default;
};

// One node of an item's progress track, with the connector that leads to it.
struct TicketDetailStep {
    QString label{};
    QColor color{};
    // Reached: a filled node with a check mark; else a hollow ring holding `number`.
    bool reached = false;
    int number = 1;
    // "HH:mm:ss" in the branch's zone, or "--:--".
    QString time{};
    // The connector before this node (none before the first): a solid bar in this
    // node's colour, else a dashed grey line; the duration above it, "" for none.
    bool solidConnector = false;
    QString connectorDuration{};

    bool operator==(const TicketDetailStep&) const = default;
};

enum class TicketDetailBulletKind { choice, note, information };

struct TicketDetailBullet {
    QString text{};
    // Choices and information in grey; the note semi-bold in the note colour.
    TicketDetailBulletKind kind = TicketDetailBulletKind::choice;

    bool operator==(const TicketDetailBullet&) const = default;
};

struct TicketDetailItemRow {
    // "2x"
    QString quantityText{};
    QString name{};
    // The weight pill's text; "" for none.
    QString weightText{};
    // Struck through, with the void icon after the name.
    bool voided = false;
    QList<TicketDetailBullet> bullets{};
    QList<TicketDetailStep> steps{};

    bool operator==(const TicketDetailItemRow&) const = default;
};

enum class TicketDetailEntryKind {
    // Above a ticket's items when several tickets are shown, in the primary colour.
    ticketHeading,
    // A course's name, when the ticket's items fall in more than one course.
    courseHeading,
    // "No items on this ticket", in grey.
    emptyTicket,
    item,
};

struct TicketDetailEntry {
    TicketDetailEntryKind kind = TicketDetailEntryKind::item;
    // The heading's or the grey line's text.
    QString text{};
    TicketDetailItemRow item{};

    bool operator==(const TicketDetailEntry&) const = default;
};

struct TicketDetailView {
    QString title{};
    // The service's name; "" for a ticket without a service type.
    QString serviceBadge{};
    QString subtitle{};
    QList<TicketDetailSummaryRow> summary{};
    // The trimmed note; "" for no note box.
    QString note{};
    // Earliest first; empty: emptyTimelineText is shown instead.
    QList<TicketDetailTimelineRow> timeline{};
    QString itemCountLabel{};
    QList<TicketDetailEntry> items{};

    bool operator==(const TicketDetailView&) const = default;
};

namespace TicketDetailTexts {
inline const QString emptyTimeline = QStringLiteral("No times recorded for this ticket yet");
inline const QString emptyTicket = QStringLiteral("No items on this ticket");
inline const QString pendingTime = QStringLiteral("--:--");
}  // namespace TicketDetailTexts

// The ticket alone, or every ticket of group in order when a group is given.
[[nodiscard]] TicketDetailView ticketDetailView(const OrderEntity& ticket, const std::optional<OrderGroupEntity>& group,
                                                const TicketDetailSettings& settings);

// "1h 5m", "12m 3s", "42s"; a negative duration is "0s".
[[nodiscard]] QString formatDetailDuration(Duration duration);
// "1 item", else "<n> items".
[[nodiscard]] QString detailItemCountLabel(qint64 count);

// The ticket's stages that have a time, earliest first (equal times in the table's order).
[[nodiscard]] QList<TicketDetailTimelineRow> ticketDetailTimeline(const OrderEntity& ticket, const QTimeZone& zone);

// One line per merge key of the ticket's lines, in the order the keys first occur: the
// first line with the quantities summed and each stage stamp the latest of the lines.
[[nodiscard]] QList<OrderItemEntity> mergeDetailItems(const OrderEntity& ticket, const QList<OrderItemEntity>& items);

// Placed, Cooking, Ready and the last step reached (Voided, On hold or Done); stages
// skipped before the last one reached are left out.
[[nodiscard]] QList<TicketDetailStep> itemProgressSteps(const OrderItemEntity& item, const OrderEntity& ticket,
                                                        const QTimeZone& zone);

}  // namespace kds
