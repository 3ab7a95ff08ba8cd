#pragma once

// What a ticket card shows (of the current orders, the held tickets or the history) and what its taps act on, derived
// afresh from its tickets (buildTicketCard in ticket_card_builder.h). QML draws these values
// and calls back; it decides nothing. Every text that comes from the server (names, notes,
// customers, tables) is meant for plain-text display.
//
// The values fall in two parts: what follows from the tickets, the settings and the
// selection, and what runs against time (the header clock and colours, the course
// stopwatches, the marks of preparing lines, the pick-up day). The second part is filled by
// applyTicketCardTime from the timing inputs kept beside it, so the board's one-second tick
// recomputes only that.

#include "core/enums/enums.h"
#include "core/time/date_time.h"
#include "features/orders/domain/entities/order_entity.h"
#include "features/orders/domain/entities/order_group_entity.h"
#include "features/orders/presentation/helpers/order_item_pair.h"
#include "features/orders/presentation/helpers/ticket_height_estimator.h"
#include "features/orders/presentation/widgets/ticket_card_traits.h"
#include "features/orders/presentation/widgets/selection_command.h"
#include "shared/domain/entities/category_kds_entity.h"
#include "shared/domain/entities/course_alias_entity.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kds {

// The board-wide inputs of every card besides the selection and the show-completed choices.
struct TicketCardSettings {
    bool fineDining = false;
    bool showServiceName = false;
    bool onlineOrderTracking = true;
    // The overdue and critical thresholds of the kitchen configuration, in minutes.
    qint64 overtimeMinutes = 15;
    qint64 warningOvertimeMinutes = 30;
    QList<CourseAliasEntity> courseAliases{};
    OrderSortMode sortMode = OrderSortMode::defaultOrder;
    QHash<QString, qint64> categoryOrdinalById{};
    // The station shown (rows of other sub-categories are greyed).
    std::optional<CategoryKdsEntity> selectedCategoryKds{};
    // The menu item the summary panel highlights.
    std::optional<QString> highlightedMenuItemName{};
    // The board's mode, the tab a multi-selection starts on; none without a shown board.
    std::optional<SelectedCategoryType> tab{};
    // The branch's time zone name; none for the default zone.
    std::optional<QString> branchTimeZone{};
    // The board's card kind (ticketCardTraits).
    TicketCardVariant variant = TicketCardVariant::currentOrders;
    // The ticket-level DETAIL button, and the pick-up stage's automatic steps: whether the
    // history card's header offers a double tap.
    bool showTicketDetailButton = false;
    bool pickUpAutoUpdate = false;

    bool operator==(const TicketCardSettings&) const = default;
};

// The card's border and what its taps may do.
struct TicketCardFrame {
    // The card is the single selection: its border is in the selected colour.
    bool selected = false;
    // A tap anywhere on the card (outside its rows and course headers) does something.
    bool tapEnabled = true;
    // The header tells a double tap from a single one (and so delays the single one).
    bool doubleTapEnabled = true;
    // The thin line under the header: the last ticket has items.
    bool lineUnderHeader = false;

    bool operator==(const TicketCardFrame&) const = default;
};

struct TicketCardHeader {
    // The service chip, with the trailing mark at the row's far end.
    bool chipVisible = false;
    QString chipTitle{};
    // An icon file of assets/icons; empty for none.
    QString serviceIcon{};
    // The pick-up block of an online take-away: its time ("" for none) and its stage marker.
    bool pickUpVisible = false;
    QString pickUpTime{};
    bool stageMarkerVisible = false;
    QString stageMarker{};
    // Who sent the ticket and from where; "" draws nothing.
    QString sender{};
    QString identifier{};
    // The eye that shows or hides the done lines of finished courses; while they are shown
    // it is crossed out.
    bool eyeVisible = false;
    bool completedShown = false;
    // The trailing mark: the void icon, else the running clock when there is one; on the
    // history card the time group: the clock icon, the time the ticket was finished at
    // ("HH:mm" in the branch's zone, "" for none) and the void icon.
    bool voidMark = false;
    bool clockVisible = false;
    bool timeVisible = false;
    QString timeText{};

    // Against time.
    QString clockText{};
    QColor background{};
    QColor identifierColor{};

    bool operator==(const TicketCardHeader&) const = default;
};

enum class TicketCardRowKind { item, courseHeader, divider };

// One drawn line of a card's body: an item row, a course header, or the divider between two
// courses.
struct TicketCardRow {
    TicketCardRowKind kind = TicketCardRowKind::item;
    // Unique within the card and kept while the line stays, so a model keeps its delegate.
    QString key{};

    // Item rows.
    QString quantityText{};
    QString nameText{};
    // The weight pill's text; "" for no pill.
    QString weightText{};
    bool struckThrough = false;
    bool highlighted = false;
    // One choice a line.
    QStringList choices{};
    QString note{};
    // The 2-pixel border in the selected colour.
    bool selectedBorder = false;
    bool voidMark = false;
    // The tick of a line in the running multi-selection.
    bool checkMark = false;

    // Course headers.
    QString courseName{};
    // The most lines the course name takes before it is cut.
    int courseNameLines = 2;
    // Every line of the course is in the multi-selection.
    bool courseTinted = false;
    // The finished course's duration; "" for none.
    QString doneClockText{};
    bool stopwatchVisible = false;

    // Against time.
    QColor background{Qt::transparent};
    bool closeToServe = false;
    bool overtime = false;
    QString stopwatchText{};

    bool operator==(const TicketCardRow&) const = default;
};

// What a tap on a row or a course header acts on.
struct TicketCardRowTap {
    // Item rows (the inputs of _buildMainTile).
    OrderEntity ticket{};
    OrderItemEntity item{};
    std::optional<QList<OrderItemPair>> bistroConstituents{};
    std::optional<qint64> bistroGroupId{};
    std::optional<QList<OrderItemPair>> flatConstituents{};
    // What the body makes a tap on a voided or void-noticed line do instead of a single
    // selection.
    std::optional<SelectionCommand> onTapOverride{};
    // A void-noticed ticket is taken as a voided one: a tap selects the whole ticket.
    bool voidNoticedAsVoided = false;

    // Course headers.
    bool bistroCourse = false;
    QList<OrderItemPair> courseConstituents{};

    // A bistro row: a line of a bistro card, acting on the lines of its tickets merged into it.
    [[nodiscard]] bool isBistroRow() const { return bistroConstituents && bistroGroupId; }
    // The lines the row stands for: bistroConstituents on a bistro row, else flatConstituents
    // (none for a row of one line).
    [[nodiscard]] const std::optional<QList<OrderItemPair>>& members() const {
        return isBistroRow() ? bistroConstituents : flatConstituents;
    }
    // The line is void, or the ticket of the line or of one of its members is voided.
    [[nodiscard]] bool isVoidedRow() const;
    // Voided, or void-noticed (the line or its ticket): a tap selects it rather than adding it
    // to a multi-selection.
    [[nodiscard]] bool isInert() const;
};

// The inputs of what runs against time, for one row.
struct TicketCardRowTiming {
    // An item row whose marks and colour follow the clock (its line is preparing).
    bool ticks = false;
    OrderItemEntity item{};
    OrderEntity ticket{};
    bool voidedRow = false;
    // A course header's stopwatch start.
    std::optional<DateTime> stopwatchStart{};
};

struct TicketCardTiming {
    // The running clock's start (the trailing mark).
    std::optional<DateTime> clockStart{};
    // What the overdue colours are measured from; a different time from the clock's.
    std::optional<DateTime> headerElapsedStart{};
    // The promised pick-up time shown in the header.
    std::optional<DateTime> pickUpAt{};
    std::optional<QString> branchTimeZone{};
    qint64 overtimeMinutes = 15;
    qint64 warningOvertimeMinutes = 30;
    std::optional<CategoryKdsEntity> selectedCategoryKds{};
    // A void line not yet noticed stays white (ticketCardTraits).
    bool unnoticedVoidRowsWhite = true;
    // One for each row, in the rows' order.
    QList<TicketCardRowTiming> rows{};
};

struct TicketCard {
    TicketCardFrame frame{};
    TicketCardHeader header{};
    QList<TicketCardRow> rows{};
    // One for each row, in the rows' order.
    QList<TicketCardRowTap> rowTaps{};
    // The last ticket's note, on a lone card only; "" for none.
    QString note{};
    TicketCardTiming timing{};
    // The card's kind, as the QML lays it out (paddings, line limits, the note's block).
    TicketCardTraits traits{};

    // Whether anything on the card runs against time, so the board's tick matters to it.
    [[nodiscard]] bool ticks() const;
};

}  // namespace kds
