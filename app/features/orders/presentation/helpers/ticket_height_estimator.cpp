#include "features/orders/presentation/helpers/ticket_height_estimator.h"

#include "core/extensions/order_extension.h"
#include "features/orders/presentation/helpers/order_courses.h"
#include "features/orders/presentation/helpers/order_item_merge.h"
#include "features/orders/presentation/helpers/ticket_pick_up_details.h"

#include <QVarLengthArray>

#include <algorithm>
#include <cmath>

namespace kds {

namespace {

// The line height of the cards' text styles, as a multiple of the font's line box.
constexpr double kTicketTextStyleHeight = 1.15;

bool isSetMenuParent(const OrderItemEntity& item) {
    return item.menuPackage == 2 || item.menuPackage == 3;
}

bool isResolvedCardLine(const OrderItemEntity& item) {
    return item.status == OrderItemStatus::done || item.status == OrderItemStatus::voidNoticed;
}

qsizetype quantityDigitCount(qint64 value) {
    qsizetype digits = value < 0 ? 2 : 1;
    for (quint64 rest = value < 0 ? 0 - quint64(value) : quint64(value); rest >= 10; rest /= 10)
        ++digits;
    return digits;
}

// One estimate: the sizes derived from the options, and the parts of the card.
class TicketCardEstimate {
public:
    TicketCardEstimate(const TicketEstimateOptions& options, const TicketTextMetrics& metrics, const DateTime& now)
        : m_options(options), m_metrics(metrics), m_now(now), m_t(options.textScale),
          m_s(options.uiScale * options.textScale), m_fontSize(10 * m_s), m_line(lineOf(m_fontSize)),
          m_innerWidth(options.width - 5), m_rowWidth(m_innerWidth - 4 - 4 * m_t) {}

    [[nodiscard]] double lineOf(double fontSize) const {
        return fontSize * m_metrics.lineBoxPerEm * kTicketTextStyleHeight;
    }
    [[nodiscard]] double textHeight(const QString& text, double fontSize, double width,
                                    std::optional<int> maxLines = std::nullopt) const {
        return TicketHeightEstimator::lineCount(text, maxLines, fontSize, width, m_metrics) * lineOf(fontSize);
    }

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
        // Without a user, an alias or a device label there is no sender line, and no need to build it.
        const bool mayHaveLabel = ticket->userAlias || ticket->user || ticket->deviceLabel;
        const bool senderLine = mayHaveLabel && ticket.handledByAndDeviceLabel();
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
        const bool toggleRow = someHidden && variant != TicketCardVariant::recentOrders;
        return height + d + std::max(m_line, toggleRow ? 16 * m_s : 0.0);
    }

    [[nodiscard]] double mergedRows(bool bistroCard, const QList<OrderItemEntity>& items,
                                    const QList<OrderItemEntity>& parents) const {
        const bool withParent = !bistroCard;
        const bool withVoid = m_options.variant != TicketCardVariant::hold;
        // The first line of each merged row; a card holds a handful, so a linear look suffices.
        QVarLengthArray<const OrderItemEntity*, 16> rows;
        double height = 0;
        for (const OrderItemEntity& item : items) {
            const bool merged = std::any_of(rows.cbegin(), rows.cend(), [&](const OrderItemEntity* first) {
                return OrderHelper::itemMergePartsEqual(*first, item, withParent, withVoid);
            });
            if (merged)
                continue;
            rows.append(&item);
            height += row(item, parents);
        }
        return height;
    }

    [[nodiscard]] double courseHeader(const QString& name, double timerWidth, bool canHide) const {
        const double nameHeight = TicketHeightEstimator::lineCount(name, 2, 8 * m_s,
                                                                   m_innerWidth - 8 * m_t - timerWidth, m_metrics)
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
    [[nodiscard]] double row(const OrderItemEntity& item, const QList<OrderItemEntity>& parents) const {
        const int icons = int(OrderItemExtension::isCloseToServe(item, m_now))
                          + int(OrderItemExtension::isOvertime(item, m_now)) + int(item.isVoid || item.isOrderVoided);
        const double quantityWidth = double(quantityDigitCount(item.quantity) + 1) * m_fontSize * m_metrics.advancePerEm;
        const double nameWidth = m_rowWidth - quantityWidth - 6 * m_t - icons * (15 * m_s + 6 * m_t);
        const double padding = m_options.variant == TicketCardVariant::currentOrders ? 0 : 4 * m_t;
        double height = padding + 4 + textHeight(nameText(item, parents), m_fontSize, nameWidth);
        if (!item.choices.isEmpty()) {
            const double choicesPadding = (m_options.variant == TicketCardVariant::currentOrders ? 3 : 5) * m_t;
            height += choicesPadding + double(item.choices.size()) * m_line;
        }
        if (item.note && !item.note->isEmpty())
            height += textHeight(*item.note, m_fontSize, m_rowWidth - 8 * m_s - 10 * m_t);
        return height;
    }

    [[nodiscard]] static QString nameText(const OrderItemEntity& item, const QList<OrderItemEntity>& parents) {
        QString name = item.menuName;
        if (item.parentId) {
            const auto parent = std::find_if(parents.crbegin(), parents.crend(),
                                             [&](const OrderItemEntity& p) { return p.id == item.parentId; });
            if (parent != parents.crend() && isSetMenuParent(*parent))
                name += QStringLiteral(" (") + parent->menuName + u')';
        }
        if (const std::optional<QString> weight = item.formattedWeight())
            name += u' ' + *weight + u' ' + item.menuWeightUnit.value_or(QString()) + QStringLiteral("   ");
        return name;
    }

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

} // namespace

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

TicketHeightEstimator::TicketHeightEstimator(HideFinishedCourses hideFinishedCourses, ClockPtr clock,
                                             TicketTextMetrics metrics)
    : m_hideFinishedCourses(std::move(hideFinishedCourses)), m_clock(std::move(clock)), m_metrics(metrics) {}

int TicketHeightEstimator::lineCount(const QString& text, std::optional<int> maxLines, double fontSize, double width,
                                     const TicketTextMetrics& metrics) {
    if (text.isEmpty())
        return 0;
    if (!std::isfinite(width) || width <= 0)
        return 1;
    const double characterWidth = fontSize * metrics.advancePerEm;
    qint64 lines = 0;
    qsizetype start = 0;
    while (true) {
        const qsizetype end = text.indexOf(u'\n', start);
        const qsizetype length = (end < 0 ? text.size() : end) - start;
        if (length == 0) {
            ++lines;
        } else {
            const double wrapped = std::ceil(double(length) * characterWidth / width);
            // A huge count (text far wider than a tiny width) is capped well before it could overflow.
            lines += std::max<qint64>(1, qint64(std::min(wrapped, 1e9)));
        }
        if (end < 0)
            break;
        start = end + 1;
    }
    if (maxLines)
        lines = std::min<qint64>(lines, *maxLines);
    return int(std::min<qint64>(lines, 1'000'000'000));
}

double TicketHeightEstimator::estimateOrderGroup(const QList<CourseAliasEntity>& courseAliases,
                                                 const OrderGroupEntity& group,
                                                 const TicketEstimateOptions& options) const {
    if (group.orders.isEmpty())
        return 0;
    const OrderEntity& last = group.orders.last();
    const bool bistroCard = last->bistroGroup.has_value();
    QList<OrderItemEntity> items;
    if (bistroCard) {
        for (const OrderEntity& ticket : group.orders)
            items.append(ticket->orderItems);
    } else {
        items = last->orderItems;
    }

    const TicketCardEstimate card(options, m_metrics, m_clock ? m_clock->now() : DateTime());
    const double t = options.textScale;
    const bool canHide = options.variant != TicketCardVariant::recentOrders;
    const QList<OrderItemEntity> visible = canHide && m_hideFinishedCourses ? m_hideFinishedCourses(items) : items;
    const bool someHidden = visible.size() < items.size();
    const bool hideDone = !options.showCompleted && canHide;

    double height = 4 * t + 5 + card.header(last, someHidden) + (items.isEmpty() ? 0 : 1);

    const bool courseLayout = options.fineDining
                              && (bistroCard || last->type == OrderType::dinein || last->type == OrderType::tableOrder);
    if (courseLayout) {
        const QList<CourseEntry> courses = OrderHelper::getCourseItemsMapping(items, courseAliases);
        const double s = card.scale();
        const double timerWidth = canHide ? card.fontSize() * 7 * m_metrics.advancePerEm + 11 * s + 3 : 0.0;
        for (const CourseEntry& course : courses) {
            if (hideDone && std::ranges::all_of(course.items, isResolvedCardLine))
                continue;
            if (courses.size() > 1)
                height += card.courseHeader(course.name, timerWidth, canHide);
            const QList<OrderItemEntity> courseItems =
                hideDone && m_hideFinishedCourses ? m_hideFinishedCourses(course.items) : course.items;
            height += card.mergedRows(bistroCard, courseItems, items);
        }
    } else {
        height += card.mergedRows(bistroCard, options.showCompleted ? items : visible, items);
    }

    if (!bistroCard && last->note && !last->note->isEmpty())
        height += card.note(*last->note);
    return height;
}

} // namespace kds
