#pragma once

// How tall a ticket card will be, worked out before any card is laid out, so the pagination
// can pack cards into columns. Plain arithmetic mirroring the cards' layout: a header, one row
// per merged item line, a header per course on fine-dining cards, and the ticket note. It only
// decides which column and page a card goes to; a card that comes out taller than estimated
// makes its column scroll, nothing worse.
//
// Sizes: s = u × t (UI scale times ticket text scale), the font size F = 10 × s, a line of a
// font of size f is f × lineBox × 1.15 high and a character f × advance wide. Paddings are
// constants or multiples of t alone.

#include <QList>
#include <QString>

#include <functional>
#include <optional>

#include "core/enums/enums.h"
#include "core/time/scheduler.h"
#include "features/orders/domain/entities/order_group_entity.h"
#include "features/orders/presentation/helpers/ticket_text_metrics.h"
#include "shared/domain/entities/course_alias_entity.h"

namespace kds {

// The card kind whose layout is estimated.
enum class TicketCardVariant { currentOrders, hold, recentOrders };

// The card of a board mode: held cards for hold, history cards for recentOrders, ticket cards
// otherwise.
[[nodiscard]] TicketCardVariant ticketCardVariantOf(SelectedCategoryType mode);

// The inputs of one estimate besides the card and the course aliases.
struct TicketEstimateOptions {
    bool fineDining = false;
    bool onlineOrderTracking = true;
    // Whether this card shows its completed items.
    bool showCompleted = false;
    bool showServiceName = false;
    // The column width W, the UI scale u and the ticket text scale t.
    double width = 0;
    double uiScale = 1;
    double textScale = 1;
    TicketCardVariant variant = TicketCardVariant::currentOrders;

    bool operator==(const TicketEstimateOptions&) const = default;
};

class TicketHeightEstimator {
public:
    // The board rule that hides the done items of finished courses (visibleItems with completed
    // items not shown).
    using HideFinishedCourses = std::function<QList<OrderItemEntity>(const QList<OrderItemEntity>& items)>;

    // The clock decides which items show the close-to-serve and overtime icons, which narrow
    // their names.
    TicketHeightEstimator(HideFinishedCourses hideFinishedCourses, ClockPtr clock,
                          TicketTextMetrics metrics = TicketTextMetrics::reference());

    // Height of the card in logical pixels. A group without tickets has no card: 0.
    [[nodiscard]] double estimateOrderGroup(const QList<CourseAliasEntity>& courseAliases,
                                            const OrderGroupEntity& group, const TicketEstimateOptions& options) const;

    // Lines that text of font size f takes in the width: 0 for no text; 1 when the width is not
    // a number above 0; else per line-feed-separated piece ceil(characters × f × advance / width),
    // at least 1; capped at maxLines when given.
    [[nodiscard]] static int lineCount(const QString& text, std::optional<int> maxLines, double fontSize, double width,
                                       const TicketTextMetrics& metrics);

    // Ask the memory for what estimating the card reads, reading and changing nothing. A large
    // board's first estimate waits on memory more than it computes; asked for a few cards ahead,
    // while earlier cards are estimated, the fields arrive in time. Two steps, as a ticket's
    // fields lead to its lines: the tickets for a farther card, the lines for a nearer one.
    static void readAheadTickets(const OrderGroupEntity& card);
    static void readAheadLines(const OrderGroupEntity& card);

    [[nodiscard]] const TicketTextMetrics& metrics() const { return m_metrics; }

private:
    HideFinishedCourses m_hideFinishedCourses;
    ClockPtr m_clock;
    TicketTextMetrics m_metrics;
};

}  // namespace kds
