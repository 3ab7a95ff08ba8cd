/*
 * Turns an item's modifier choices into display text. Both public methods collect the same lines,
 * one per choice whose quantity differs from its default, and differ only in the separator.
 */
#include "features/orders/domain/entities/order_item_choice_entity.h"

#include <QStringList>

namespace kds {

QString OrderItemChoiceEntity::getConcatenatedChoicesString(const QList<OrderItemChoiceEntity>& choices) {
    return QStringList(choiceStrings(choices)).join(QStringLiteral(", "));
}

QString OrderItemChoiceEntity::getMultilineChoicesString(const QList<OrderItemChoiceEntity>& choices) {
    return QStringList(choiceStrings(choices)).join(QLatin1Char('\n'));
}

// Keeps the order of the choices and drops empty texts, so joining leaves no stray separators.
QList<QString> OrderItemChoiceEntity::choiceStrings(const QList<OrderItemChoiceEntity>& choices) {
    QList<QString> texts;
    for (const auto& choice : choices) {
        QString text = getChoiceString(choice);
        if (!text.isEmpty())
            texts.append(std::move(text));
    }
    return texts;
}

QString OrderItemChoiceEntity::getChoiceString(const OrderItemChoiceEntity& choice) {
    const qint64 defaultQty = choice.choiceDefaultQty.value_or(0);
    const qint64 qty = choice.qty;
    // The quantities come from the server unchecked; their difference may not fit in 64
    // signed bits, but its size always fits in 64 unsigned ones.
    const auto distance = [](qint64 larger, qint64 smaller) { return quint64(larger) - quint64(smaller); };
    if (qty > defaultQty) {
        if (qty == 1)
            return QStringLiteral("\u2022 ") + choice.choiceName;
        // With 3 ordered and a default of 1 this gives "2x". The count is filled in before the
        // name, so a "%1" inside a name is left as it is.
        return QStringLiteral("\u2022 %1x %2").arg(distance(qty, defaultQty)).arg(choice.choiceName);
    }
    if (qty == defaultQty)
        return {};
    return QStringLiteral("-%1x %2").arg(distance(defaultQty, qty)).arg(choice.choiceName);
}

}  // namespace kds
