/*
 * Serves a card's rows to QML by role and narrows an update to the roles that differ. valueOf() is
 * the one mapping from role to row field: data() reads through it for the view and changedRoles()
 * compares through it, so a role reported as changed is one whose readable value changed.
 * setRows() gives the base class the row keys and the update step that uses this comparison.
 */
#include "features/orders/presentation/widgets/ticket_card_rows_model.h"

namespace kds {

// This file's own helpers, kept apart from its neighbours' when the build joins sources
// into one unit.
namespace detail::ticket_card_rows_model {

TicketCardRowsModel::Kind kindOf(TicketCardRowKind kind) {
    switch (kind) {
    case TicketCardRowKind::item:
        return TicketCardRowsModel::Kind::Item;
    case TicketCardRowKind::courseHeader:
        return TicketCardRowsModel::Kind::CourseHeader;
    case TicketCardRowKind::divider:
        return TicketCardRowsModel::Kind::Divider;
    }
    // Reached only by a value outside the enumerators, which is then treated as an item.
    return TicketCardRowsModel::Kind::Item;
}

QVariant valueOf(const TicketCardRow& row, int role) {
    using R = TicketCardRowsModel::Role;
    switch (role) {
    case R::KindRole:
        // A scoped enum does not convert to QVariant by itself, so it is wrapped explicitly.
        return QVariant::fromValue(kindOf(row.kind));
    case R::RowKeyRole:
        return row.key;
    case R::QuantityTextRole:
        return row.quantityText;
    case R::NameTextRole:
        return row.nameText;
    case R::WeightTextRole:
        return row.weightText;
    case R::StruckThroughRole:
        return row.struckThrough;
    case R::HighlightedRole:
        return row.highlighted;
    case R::ChoicesRole:
        return row.choices;
    case R::NoteRole:
        return row.note;
    case R::SelectedBorderRole:
        return row.selectedBorder;
    case R::VoidMarkRole:
        return row.voidMark;
    case R::CheckMarkRole:
        return row.checkMark;
    case R::CloseToServeRole:
        return row.closeToServe;
    case R::OvertimeRole:
        return row.overtime;
    case R::RowBackgroundRole:
        return row.background;
    case R::CourseNameRole:
        return row.courseName;
    case R::CourseNameLinesRole:
        return row.courseNameLines;
    case R::CourseTintedRole:
        return row.courseTinted;
    case R::DoneClockTextRole:
        return row.doneClockText;
    case R::StopwatchVisibleRole:
        return row.stopwatchVisible;
    case R::StopwatchTextRole:
        return row.stopwatchText;
    // Roles outside the list, such as Qt::DisplayRole, give an invalid QVariant.
    default:
        return {};
    }
}

// changedRoles() walks from the first constant to the last, so the enum has to stay contiguous. A
// role added after StopwatchTextRole needs kLastRole moved, or its changes are not reported.
constexpr int kFirstRole = TicketCardRowsModel::KindRole;
constexpr int kLastRole = TicketCardRowsModel::StopwatchTextRole;

}  // namespace detail::ticket_card_rows_model

QVariant TicketCardRowsModel::data(const QModelIndex& index, int role) const {
    // isValid() already refuses negative rows, which leaves the upper bound to test.
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    return detail::ticket_card_rows_model::valueOf(m_rows[index.row()], role);
}

QHash<int, QByteArray> TicketCardRowsModel::roleNames() const {
    return {
        {KindRole, "kind"},
        {RowKeyRole, "rowKey"},
        {QuantityTextRole, "quantityText"},
        {NameTextRole, "nameText"},
        {WeightTextRole, "weightText"},
        {StruckThroughRole, "struckThrough"},
        {HighlightedRole, "highlighted"},
        {ChoicesRole, "choices"},
        {NoteRole, "note"},
        {SelectedBorderRole, "selectedBorder"},
        {VoidMarkRole, "voidMark"},
        {CheckMarkRole, "checkMark"},
        {CloseToServeRole, "closeToServe"},
        {OvertimeRole, "overtime"},
        {RowBackgroundRole, "rowBackground"},
        {CourseNameRole, "courseName"},
        {CourseNameLinesRole, "courseNameLines"},
        {CourseTintedRole, "courseTinted"},
        {DoneClockTextRole, "doneClockText"},
        {StopwatchVisibleRole, "stopwatchVisible"},
        {StopwatchTextRole, "stopwatchText"},
    };
}

QList<int> TicketCardRowsModel::changedRoles(const TicketCardRow& before, const TicketCardRow& after) {
    using namespace detail::ticket_card_rows_model;
    QList<int> roles;
    // Equal rows return before any of their fields is turned into a QVariant.
    if (before == after)
        return roles;
    for (int role = kFirstRole; role <= kLastRole; ++role) {
        // If only stopwatchText differs, the result is StopwatchTextRole alone. A field without a
        // role would not show up here, even though the rows compare as different.
        if (valueOf(before, role) != valueOf(after, role))
            roles.append(role);
    }
    return roles;
}

void TicketCardRowsModel::setRows(const QList<TicketCardRow>& rows) {
    replaceRows(
        rows, [](const TicketCardRow& row) { return row.key; }, [](const TicketCardRow& row) { return row.key; },
        [](const TicketCardRow& row) { return row; },
        [](TicketCardRow& row, const TicketCardRow& next) {
            // The roles are worked out before the assignment; after it, the row would be compared
            // with its own new value and nothing would be reported.
            QList<int> roles = changedRoles(row, next);
            row = next;
            return roles;
        });
}

qsizetype TicketCardRowsModel::indexOfKey(const QString& key) const {
    // A linear search that returns the first match, so it depends on keys being unique within the
    // card.
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].key == key)
            return i;
    }
    return -1;
}

}  // namespace kds
