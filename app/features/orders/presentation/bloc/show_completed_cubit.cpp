/*
 * Keeps one global rule and a set of exceptions for each of its two settings; every change is
 * emitted as a whole new state.
 */
#include "features/orders/presentation/bloc/show_completed_cubit.h"

namespace kds {

bool ShowCompletedState::isShown(const QString& cardId) const {
    return globalShowCompleted ? !hiddenCardIds.contains(cardId) : shownCardIds.contains(cardId);
}

ShowCompletedCubit::ShowCompletedCubit(QObject* parent) : Cubit(ShowCompletedState{}, parent) {}

// Without a bistro group id, tickets 7 and 9 give "order:9"; with no id at all the result is
// "order:".
QString ShowCompletedCubit::orderGroupCardId(const OrderGroupEntity& group) {
    std::optional<qint64> id = group.bistroGroupId;
    if (!id && !group.orders.isEmpty())
        id = group.orders.last()->id;
    return QStringLiteral("order:") + (id ? QString::number(*id) : QString());
}

void ShowCompletedCubit::toggle(const QString& cardId) {
    ShowCompletedState next = state();
    QSet<QString>& exceptions = next.globalShowCompleted ? next.hiddenCardIds : next.shownCardIds;
    // A failed remove means the card followed the global rule, so it becomes an exception.
    if (!exceptions.remove(cardId))
        exceptions.insert(cardId);
    emit(std::move(next));
}

void ShowCompletedCubit::toggleGlobal() {
    emit(ShowCompletedState{.globalShowCompleted = !state().globalShowCompleted});
}

}  // namespace kds
