/*
 * Adds up the height of a ticket card from its parts without laying anything out.
 * estimateOrderGroup gathers pointers to the card's lines, applies the hiding rule, and sums a
 * header, the item rows (by course or in one run) and the note. TicketCardEstimate holds the sizes
 * derived from one set of options and prices each part, and WrappedLines counts the lines a text
 * wraps to. The read-ahead functions only ask the memory for fields and never affect a result.
 * Lines are passed by address throughout, so the lists that own them must outlive the pointers and
 * stay unmodified meanwhile.
 */
#include "features/orders/presentation/helpers/ticket_height_estimator.h"

#include "core/extensions/order_extension.h"
#include "features/orders/presentation/helpers/order_courses.h"
#include "features/orders/presentation/helpers/order_item_merge.h"
#include "features/orders/presentation/helpers/ticket_pick_up_details.h"

#include <QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <span>

#if defined(_MSC_VER) && !defined(__clang__) && (defined(_M_X64) || defined(_M_IX86))
#include <xmmintrin.h>
#endif

namespace kds {

namespace {

// The line height of the cards' text styles, as a multiple of the font's line box.
constexpr double kTicketTextStyleHeight = 1.15;

// Only a parent of these two kinds lends its name, in brackets, to the rows of its children.
bool isSetMenuParent(const OrderItemEntity& item) {
    return item.menuPackage == 2 || item.menuPackage == 3;
}

// Any other status, preparing included, keeps the line's course on a card that hides completed
// items.
bool isResolvedCardLine(const OrderItemEntity& item) {
    return item.status == OrderItemStatus::done || item.status == OrderItemStatus::voidNoticed;
}

// Characters the number takes, a minus sign included: 0 gives 1, 250 gives 3, and -12 starts at 2
// for the sign and first digit and ends at 3.
qsizetype quantityDigitCount(qint64 value) {
    qsizetype digits = value < 0 ? 2 : 1;
    // Negating as unsigned keeps the smallest qint64 defined, whose positive counterpart does not
    // fit the signed type.
    for (quint64 rest = value < 0 ? 0 - quint64(value) : quint64(value); rest >= 10; rest /= 10)
        ++digits;
    return digits;
}

// A card's lines by address: the card's tickets (or a list the estimate holds) keep them.
using LineRefs = QVarLengthArray<const OrderItemEntity*, 16>;

// Appends addresses, not copies: a temporary list, or one changed afterwards, would leave the
// pointers dangling.
void addRefs(const QList<OrderItemEntity>& lines, LineRefs& refs) {
    for (const OrderItemEntity& line : lines)
        refs.append(&line);
}

// The first estimate of a large board waits on memory more than it computes: the fields it reads
// lie apart in each ticket and line, far from the cache after the board was read. Asked for all
// at once, their loads overlap instead of following one another. Inlined where used: GCC drops a
// call to a function that only prefetches as one without effects. The Windows build may be
// MSVC's, which has neither GCC's attribute nor its builtin.
#if defined(_MSC_VER) && !defined(__clang__)
#define KDS_PREFETCH_INLINE __forceinline
#else
#define KDS_PREFETCH_INLINE [[gnu::always_inline]] inline
#endif

// A prefetch is a hint that changes no value, so on a processor without a branch here doing
// nothing is correct, just slower.
KDS_PREFETCH_INLINE void prefetchAt(const char* address) {
#if defined(_MSC_VER) && !defined(__clang__)
#if defined(_M_X64) || defined(_M_IX86)
    _mm_prefetch(address, _MM_HINT_T0);
#else
    (void)address;
#endif
#else
    __builtin_prefetch(address);
#endif
}

template <typename T>
KDS_PREFETCH_INLINE void prefetch(const T& field) {
    // Asking for the first and the last byte covers a field that straddles two cache lines.
    const char* const start = reinterpret_cast<const char*>(&field);
    prefetchAt(start);
    prefetchAt(start + sizeof(T) - 1);
}

// Follows the ticket fields that the header and the note read. A field left out costs a wait, not
// a wrong height.
KDS_PREFETCH_INLINE void prefetchHeader(const OrderEntity& ticket) {
    prefetch(ticket->bistroGroup);
    prefetch(ticket->note);
    prefetch(ticket->type);
    prefetch(ticket->status);
    prefetch(ticket->pickUpPreparingAt);
    prefetch(ticket->pickupAt);
    prefetch(ticket->userAlias);
    prefetch(ticket->user);
    prefetch(ticket->deviceLabel);
}

// The same for the fields a row reads; extend it when a row starts to depend on another one.
KDS_PREFETCH_INLINE void prefetchLine(const OrderItemEntity& line) {
    prefetch(line.quantity);
    prefetch(line.note);
    prefetch(line.menuName);
    prefetch(line.status);
    prefetch(line.menuPackage);
    prefetch(line.parentId);
    prefetch(line.choices);
    prefetch(line.package);
    prefetch(line.estimatedCookTime);
    prefetch(line.weight);
    prefetch(line.menuWeightUnit);
}

// Whether the text keeps anything once trimmed.
bool hasNonSpace(QStringView text) {
    return std::ranges::any_of(text, [](QChar c) { return !c.isSpace(); });
}

// Whether the ticket names a sender (handledByAndDeviceLabel has a value), without building it.
bool hasSenderLabel(const OrderEntity& ticket) {
    // The alias replaces the user as a whole: an alias with a blank name does not fall back to the
    // user's name, only to the device label.
    const std::optional<TicketUserEntity>& handler = ticket->userAlias ? ticket->userAlias : ticket->user;
    return (handler && hasNonSpace(handler->name)) || (ticket->deviceLabel && hasNonSpace(*ticket->deviceLabel));
}

// The lines a text takes, counted as TicketHeightEstimator::lineCount counts them; the text
// may come in pieces, counted as if joined, so that a text made of parts is never built.
class WrappedLines {
public:
    WrappedLines(double fontSize, double width, const TicketTextMetrics& metrics)
        : m_characterWidth(fontSize * metrics.advancePerEm),
          m_width(width),
          m_wraps(std::isfinite(width) && width > 0) {}

    void add(QStringView piece) {
        if (piece.isEmpty())
            return;
        // Set before the width is looked at, so that lines() can tell no text (0) from text in an
        // unusable width (1).
        m_empty = false;
        if (!m_wraps)
            return;
        qsizetype start = 0;
        // Each line feed closes a line, while the tail stays open in m_length for the next piece
        // to continue. "ab\nc" followed by "d" makes two lines of two characters each.
        while (true) {
            const qsizetype end = piece.indexOf(u'\n', start);
            if (end < 0) {
                m_length += piece.size() - start;
                return;
            }
            m_length += end - start;
            endLine();
            start = end + 1;
        }
    }

    // The count so far; the text ends here.
    [[nodiscard]] int lines(std::optional<int> maxLines = std::nullopt) {
        if (m_empty)
            return 0;
        if (!m_wraps)
            return 1;
        // Closes the line still open, so text ending in a line feed counts an empty last line:
        // "ab\n" gives 2. It also changes the count, so lines() is to be called once per object.
        endLine();
        qint64 lines = m_lines;
        if (maxLines)
            lines = std::min<qint64>(lines, *maxLines);
        // The sum over many long lines can pass the range of int, so it is capped before
        // narrowing.
        return int(std::min<qint64>(lines, 1'000'000'000));
    }

private:
    void endLine() {
        if (m_length == 0) {
            ++m_lines;
        } else {
            // With font size 10, an advance of 0.55 and a width of 100, 30 characters take 165 and
            // 1.65 rounds up to 2 lines.
            const double wrapped = std::ceil(double(m_length) * m_characterWidth / m_width);
            // A huge count (text far wider than a tiny width) is capped well before it could overflow.
            m_lines += std::max<qint64>(1, qint64(std::min(wrapped, 1e9)));
        }
        m_length = 0;
    }

    double m_characterWidth;
    double m_width;
    bool m_wraps;
    bool m_empty = true;
    qsizetype m_length = 0;
    qint64 m_lines = 0;
};

// One estimate: the sizes derived from the options, and the parts of the card.
class TicketCardEstimate {
public:
    // Members are initialised in the order they are declared, and these build on each other: m_s
    // needs m_t, m_line needs m_metrics and m_fontSize, m_rowWidth needs m_innerWidth. Keep the
    // declarations in that order. A width of 205 with t = 1 gives an inner width of 200 and a row
    // width of 192.
    TicketCardEstimate(const TicketEstimateOptions& options, const TicketTextMetrics& metrics, const DateTime& now)
        : m_options(options),
          m_metrics(metrics),
          m_now(now),
          m_t(options.textScale),
          m_s(options.uiScale * options.textScale),
          m_fontSize(10 * m_s),
          m_line(lineOf(m_fontSize)),
          m_innerWidth(options.width - 5),
          m_rowWidth(m_innerWidth - 4 - 4 * m_t) {}

    [[nodiscard]] double lineOf(double fontSize) const {
        return fontSize * m_metrics.lineBoxPerEm * kTicketTextStyleHeight;
    }
    [[nodiscard]] double textHeight(const QString& text, double fontSize, double width,
                                    std::optional<int> maxLines = std::nullopt) const {
        return TicketHeightEstimator::lineCount(text, maxLines, fontSize, width, m_metrics) * lineOf(fontSize);
    }

    // Stacks up to four rows: sender, service chip, pick-up block, and the closing row that can
    // hold the toggle. Parts that stand side by side count by the taller one, stacked parts by
    // their sum.
    [[nodiscard]] double header(const OrderEntity& ticket, bool someHidden) const {
        const TicketCardVariant variant = m_options.variant;
        const double d = variant == TicketCardVariant::currentOrders ? 0 : 4 * m_t;
        const bool voidStatus = ticket->status == OrderStatus::voidNoticed || ticket->status == OrderStatus::voided;
        double statusLine = 0;
        switch (variant) {
        case TicketCardVariant::currentOrders:
            statusLine = voidStatus ? 15 * m_s : m_line;
            break;
        case TicketCardVariant::hold:
            statusLine = voidStatus ? 15 * m_s : 0;
            break;
        case TicketCardVariant::recentOrders:
            statusLine = std::max(15 * m_s, lineOf(12 * m_s));
            break;
        }
        const double smallLine = lineOf(8 * m_s);
        const bool chip = m_options.showServiceName && ticket->type.has_value();
        const bool senderLine = hasSenderLabel(ticket);
        // Without a chip the status shares the sender's row; with one it moves to the chip's row
        // below and must not be counted here as well.
        double height = std::max(senderLine ? smallLine : 0.0, chip ? 0.0 : statusLine);
        if (chip) {
            const double chipHeight = std::max(10 * m_s, smallLine) + 12;
            height += std::max(chipHeight, statusLine) + d;
        }
        if (m_options.showServiceName && TicketPickUpDetails::hasContent(ticket, m_options.onlineOrderTracking)) {
            const double stage = TicketPickUpDetails::showsStageMarker(ticket, m_options.onlineOrderTracking)
                                     ? std::max(smallLine, 10 * m_s) + 2 * m_t
                                     : 0.0;
            height += std::max(std::max(smallLine, 12 * m_s), stage) + d;
        }
        // The toggle needs a row of at least 16 × s, but only where lines are hidden; history
        // cards hide none.
        const bool toggleRow = someHidden && variant != TicketCardVariant::recentOrders;
        return height + d + std::max(m_line, toggleRow ? 16 * m_s : 0.0);
    }

    // Lines that merge share one row, priced by the first of them: A, B, A with equal As gives two
    // rows. The parents are the card's full list, not just the rows shown, so a child still finds
    // the name of a parent that is hidden.
    [[nodiscard]] double mergedRows(bool bistroCard, std::span<const OrderItemEntity* const> items,
                                    std::span<const OrderItemEntity* const> parents) const {
        const bool withParent = !bistroCard;
        const bool withVoid = m_options.variant != TicketCardVariant::hold;
        // The first line of each merged row; a card holds a handful, so a linear look suffices.
        LineRefs rows;
        double height = 0;
        for (const OrderItemEntity* item : items) {
            const bool merged = std::any_of(rows.cbegin(), rows.cend(), [&](const OrderItemEntity* first) {
                return OrderHelper::itemMergePartsEqual(*first, *item, withParent, withVoid);
            });
            if (merged)
                continue;
            rows.append(item);
            height += row(*item, parents);
        }
        return height;
    }

    // The timer narrows the name, which is cut at two lines; where a course can be hidden, the
    // header is at least one normal text line high.
    [[nodiscard]] double courseHeader(const QString& name, double timerWidth, bool canHide) const {
        const double nameHeight =
            TicketHeightEstimator::lineCount(name, 2, 8 * m_s, m_innerWidth - 8 * m_t - timerWidth, m_metrics)
            * lineOf(8 * m_s);
        return std::max(nameHeight, canHide ? m_line : 0.0) + 8 * m_t;
    }

    [[nodiscard]] double note(const QString& text) const {
        const double padding = (m_options.variant == TicketCardVariant::hold ? 28 : 4) * m_t + 1;
        return padding + textHeight(text, m_fontSize, m_innerWidth - 8 * m_s - 10 * m_t);
    }

    [[nodiscard]] double fontSize() const { return m_fontSize; }
    [[nodiscard]] double scale() const { return m_s; }

private:
    // The name gets what the quantity and icons leave of the row, so either can push it onto
    // another line. Choices count one line each, unwrapped, while the item's note wraps in its own
    // narrower width.
    [[nodiscard]] double row(const OrderItemEntity& item, std::span<const OrderItemEntity* const> parents) const {
        // Only a preparing line with a cook time ever shows the clock's icons.
        const bool timed = item.estimatedCookTime && item.status == OrderItemStatus::preparing;
        const int icons = (timed ? int(OrderItemExtension::isCloseToServe(item, m_now))
                                       + int(OrderItemExtension::isOvertime(item, m_now))
                                 : 0)
                          + int(item.isVoid || item.isOrderVoided);
        // One character more than the digits: quantity 12 at scale 1 takes 3 × 10 × 0.55 = 16.5.
        const double quantityWidth =
            double(quantityDigitCount(item.quantity) + 1) * m_fontSize * m_metrics.advancePerEm;
        // At scales of 1 each icon takes 15 + 6 = 21 from the name.
        const double nameWidth = m_rowWidth - quantityWidth - 6 * m_t - icons * (15 * m_s + 6 * m_t);
        const double padding = m_options.variant == TicketCardVariant::currentOrders ? 0 : 4 * m_t;
        double height = padding + 4 + nameLines(item, parents, nameWidth) * m_line;
        if (!item.choices.isEmpty()) {
            const double choicesPadding = (m_options.variant == TicketCardVariant::currentOrders ? 3 : 5) * m_t;
            height += choicesPadding + double(item.choices.size()) * m_line;
        }
        if (item.note && !item.note->isEmpty())
            height += textHeight(*item.note, m_fontSize, m_rowWidth - 8 * m_s - 10 * m_t);
        return height;
    }

    // The lines of the row's name: the menu name, its set menu's in brackets, and the weight
    // with its unit and three spaces, counted part by part.
    [[nodiscard]] int nameLines(const OrderItemEntity& item, std::span<const OrderItemEntity* const> parents,
                                double width) const {
        WrappedLines lines(m_fontSize, width, m_metrics);
        lines.add(item.menuName);
        if (item.parentId) {
            // Searched from the end, so the last line wins if several carry the same id.
            const auto parent = std::find_if(parents.rbegin(), parents.rend(),
                                             [&](const OrderItemEntity* p) { return p->id == item.parentId; });
            if (parent != parents.rend() && isSetMenuParent(**parent)) {
                lines.add(u" (");
                lines.add((*parent)->menuName);
                lines.add(u")");
            }
        }
        // All pieces join into one running text, such as "Tea (Lunch) 200 g" plus the trailing
        // spaces, and wrap together; counting each piece by itself would round up too often.
        if (const std::optional<QString> weight = item.formattedWeight()) {
            lines.add(u" ");
            lines.add(*weight);
            lines.add(u" ");
            if (item.menuWeightUnit)
                lines.add(*item.menuWeightUnit);
            lines.add(u"   ");
        }
        return lines.lines();
    }

    // References, not copies: the options and metrics must outlive the estimate, which lives
    // within a single call.
    const TicketEstimateOptions& m_options;
    const TicketTextMetrics& m_metrics;
    DateTime m_now;
    double m_t;
    double m_s;
    double m_fontSize;
    double m_line;
    double m_innerWidth;
    double m_rowWidth;
};

}  // namespace

// Having no default lets the compiler warn when a mode is added without a card being chosen for
// it.
TicketCardVariant ticketCardVariantOf(SelectedCategoryType mode) {
    switch (mode) {
    case SelectedCategoryType::hold:
        return TicketCardVariant::hold;
    case SelectedCategoryType::recentOrders:
        return TicketCardVariant::recentOrders;
    case SelectedCategoryType::currentOrders:
    case SelectedCategoryType::menu:
        break;
    }
    return TicketCardVariant::currentOrders;
}

// Both the rule and the clock may be empty: without the rule nothing is hidden, without the clock
// the estimate uses a default-constructed DateTime.
TicketHeightEstimator::TicketHeightEstimator(HideFinishedCourses hideFinishedCourses, ClockPtr clock,
                                             TicketTextMetrics metrics)
    : m_hideFinishedCourses(std::move(hideFinishedCourses)), m_clock(std::move(clock)), m_metrics(metrics) {}

// Only the last ticket's header is drawn, but every ticket's line list is needed to reach the
// lines in the next step.
void TicketHeightEstimator::readAheadTickets(const OrderGroupEntity& card) {
    if (card.orders.isEmpty())
        return;
    prefetchHeader(card.orders.last());
    for (const OrderEntity& ticket : card.orders)
        prefetch(ticket->orderItems);
}

// Walks the line lists that readAheadTickets asked for, so calling it first would wait on those
// very loads. It takes the same lines as the estimate: all tickets of a bistro card, else the last
// ticket alone.
void TicketHeightEstimator::readAheadLines(const OrderGroupEntity& card) {
    if (card.orders.isEmpty())
        return;
    const OrderEntity& last = card.orders.last();
    const auto lines = [](const OrderEntity& ticket) {
        for (const OrderItemEntity& line : ticket->orderItems)
            prefetchLine(line);
    };
    if (last->bistroGroup)
        std::ranges::for_each(card.orders, lines);
    else
        lines(last);
}

int TicketHeightEstimator::lineCount(const QString& text, std::optional<int> maxLines, double fontSize, double width,
                                     const TicketTextMetrics& metrics) {
    WrappedLines lines(fontSize, width, metrics);
    lines.add(text);
    return lines.lines(maxLines);
}

double TicketHeightEstimator::estimateOrderGroup(const QList<CourseAliasEntity>& courseAliases,
                                                 const OrderGroupEntity& group,
                                                 const TicketEstimateOptions& options) const {
    if (group.orders.isEmpty())
        return 0;
    // The last ticket stands for the card: it decides the header, the bistro question, the course
    // layout and the note.
    const OrderEntity& last = group.orders.last();
    prefetchHeader(last);
    const bool bistroCard = last->bistroGroup.has_value();
    // The card's lines are read where its tickets keep them; only the board rule that hides lines
    // is given a list, on the cards that can hide any.
    LineRefs items;
    if (bistroCard) {
        for (const OrderEntity& ticket : group.orders)
            addRefs(ticket->orderItems, items);
    } else {
        addRefs(last->orderItems, items);
    }
    // A separate pass before any line is read, so that the loads overlap.
    for (const OrderItemEntity* line : items)
        prefetchLine(*line);

    // The clock is read once, so all rows are judged at the same moment.
    const TicketCardEstimate card(options, m_metrics, m_clock ? m_clock->now() : DateTime());
    const double t = options.textScale;
    const bool canHide = options.variant != TicketCardVariant::recentOrders;
    const bool hides = canHide && m_hideFinishedCourses;
    // Declared out here because visible points into it until the rows are summed.
    QList<OrderItemEntity> shownLines;
    LineRefs visible;
    if (hides) {
        QList<OrderItemEntity> lines;
        if (bistroCard) {
            for (const OrderEntity& ticket : group.orders)
                lines.append(ticket->orderItems);
        } else {
            lines = last->orderItems;
        }
        shownLines = m_hideFinishedCourses(lines);
        addRefs(shownLines, visible);
    }
    // Compared even when completed items are shown, so the header keeps its toggle row while there
    // is something to hide.
    const bool someHidden = hides && visible.size() < items.size();
    const bool hideDone = !options.showCompleted && canHide;

    double height = 4 * t + 5 + card.header(last, someHidden) + (items.isEmpty() ? 0 : 1);

    // Bistro cards get courses whatever the type of their last ticket; lone ones need a dine-in or
    // table order.
    const bool courseLayout =
        options.fineDining && (bistroCard || last->type == OrderType::dinein || last->type == OrderType::tableOrder);
    if (courseLayout) {
        const CourseLineRefList courses = OrderHelper::getCourseLineRefs(items, courseAliases);
        const double s = card.scale();
        const double timerWidth = canHide ? card.fontSize() * 7 * m_metrics.advancePerEm + 11 * s + 3 : 0.0;
        for (const CourseLineRefs& course : courses) {
            // True for a course without lines too, so an empty course is skipped along with the
            // finished ones.
            if (hideDone && std::ranges::all_of(course.items, [](const OrderItemEntity* line) {
                    return isResolvedCardLine(*line);
                }))
                continue;
            // Skipped courses still count here: if one of two is finished and hidden, the other
            // keeps its header.
            if (courses.size() > 1)
                height += card.courseHeader(course.name, timerWidth, canHide);
            // The rule is given one course at a time. Its result is held in kept, since keptRefs
            // points into it while the rows are summed.
            if (hideDone && m_hideFinishedCourses) {
                QList<OrderItemEntity> lines;
                lines.reserve(course.items.size());
                for (const OrderItemEntity* line : course.items)
                    lines.append(*line);
                const QList<OrderItemEntity> kept = m_hideFinishedCourses(lines);
                LineRefs keptRefs;
                addRefs(kept, keptRefs);
                height += card.mergedRows(bistroCard, keptRefs, items);
            } else {
                height += card.mergedRows(bistroCard, course.items, items);
            }
        }
    } else {
        // The visible list is filled only when hides is true, so without hiding the full list must
        // be used or the card would come out with no rows.
        height += card.mergedRows(bistroCard, options.showCompleted || !hides ? items : visible, items);
    }

    // A bistro card's last note belongs to one ticket of several and adds no height.
    if (!bistroCard && last->note && !last->note->isEmpty())
        height += card.note(*last->note);
    return height;
}

}  // namespace kds
