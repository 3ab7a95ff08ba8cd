/*
 * Decides when two item lines are drawn as one row, either by building a text key per line or by
 * comparing two lines part by part. itemMergeKey and itemMergePartsEqual agree only while they
 * read the same parts of a line, so a part added to one belongs in the other as well, under the
 * same flag. menuRowMergeKey is a separate key that starts with the ticket id. The helpers turn
 * free text, weights and flags into parts that a bar can join without ambiguity.
 */
#include "features/orders/presentation/helpers/order_item_merge.h"

#include <QStringBuilder>

namespace kds::OrderHelper {

// This file's own helpers, kept apart from its neighbours' when the build joins sources
// into one unit.
namespace detail::order_item_merge {

// "\" and "|" inside a text part are written "\\" and "\|", so the joined key can be split back
// into its parts and two different lists of parts never give the same key.
QString escapedPart(const QString& text) {
    if (!text.contains(u'|') && !text.contains(u'\\'))
        return text;
    QString escaped;
    escaped.reserve(text.size() + 4);
    for (const QChar c : text) {
        if (c == u'|' || c == u'\\')
            escaped.append(u'\\');
        escaped.append(c);
    }
    return escaped;
}

// Seventeen significant digits tell any two unequal finite doubles apart: 0.1 + 0.2 gives
// 0.30000000000000004 and 0.3 gives 0.29999999999999999. An absent weight gives empty text, so it
// differs from a weight of 0.
QString weightText(const std::optional<double>& weight) {
    return weight ? QString::number(*weight, 'g', 17) : QString();
}

QString flagText(bool flag) {
    return flag ? QStringLiteral("1") : QStringLiteral("0");
}

}  // namespace detail::order_item_merge

QString itemMergeKey(const OrderItemEntity& item, bool includeParentId, bool includeVoidState) {
    using namespace detail::order_item_merge;
    const QChar bar = u'|';
    QString key = escapedPart(item.menuName) % bar % QString::number(item.course) % bar
                  % escapedPart(item.note.value_or(QString())) % bar
                  % escapedPart(OrderItemChoiceEntity::getConcatenatedChoicesString(item.choices)) % bar
                  % QString::number(item.menuPackage);
    // Leaving the part out shortens the key, so keys are comparable only when built with the same
    // two flags.
    if (includeParentId)
        key += bar % (item.parentId ? QString::number(*item.parentId) : QString());
    key += bar % enumName(item.status);
    if (includeVoidState)
        key += bar % flagText(item.isVoid || item.isOrderVoided);
    key += bar % weightText(item.weight);
    return key;
}

bool itemMergePartsEqual(const OrderItemEntity& a, const OrderItemEntity& b, bool includeParentId,
                         bool includeVoidState) {
    // An absent note and an empty one compare equal here, as both give an empty part in the key.
    const auto noteOf = [](const OrderItemEntity& i) { return i.note ? QStringView(*i.note) : QStringView(); };
    if (a.menuName != b.menuName || a.course != b.course || noteOf(a) != noteOf(b) || a.menuPackage != b.menuPackage
        || a.status != b.status || a.weight != b.weight)
        return false;
    if (includeParentId && a.parentId != b.parentId)
        return false;
    if (includeVoidState && (a.isVoid || a.isOrderVoided) != (b.isVoid || b.isOrderVoided))
        return false;
    if (a.choices.isEmpty() && b.choices.isEmpty())
        return true;
    return OrderItemChoiceEntity::getConcatenatedChoicesString(a.choices)
           == OrderItemChoiceEntity::getConcatenatedChoicesString(b.choices);
}

QString menuRowMergeKey(const OrderEntity& ticket, const OrderItemEntity& item) {
    using namespace detail::order_item_merge;
    const QChar bar = u'|';
    // A voided ticket marks all its lines as voided, whatever their own flags say.
    const bool voided = item.isVoid || item.isOrderVoided || ticket->status == OrderStatus::voided;
    return (ticket->id ? QString::number(*ticket->id) : QString()) % bar % escapedPart(item.menuName) % bar
           % QString::number(item.course) % bar % escapedPart(item.note.value_or(QString())) % bar
           % escapedPart(OrderItemChoiceEntity::getConcatenatedChoicesString(item.choices)) % bar
           % enumName(item.status) % bar % flagText(voided) % bar % weightText(item.weight);
}

}  // namespace kds::OrderHelper
