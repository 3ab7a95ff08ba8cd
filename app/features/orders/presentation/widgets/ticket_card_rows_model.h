#pragma once

// The body of one ticket card as a list model: its item rows, course headers and the
// dividers between courses, keyed so that a change to one line (a status, the clock marks of
// a preparing line, a course stopwatch) changes that row alone. Filled from TicketCard::rows
// by its card's presenter.
//
// Roles, one per line (all rows carry all roles; those of another kind are empty):
//   kind             Kind: Item, CourseHeader or Divider
//   rowKey           unique within the card
//   quantityText     "2x"
//   nameText         the menu name, "child (set menu)" for a set menu's course line (plain text)
//   weightText       the weight pill, "" for none
//   struckThrough    the line is done
//   highlighted      the summary panel highlights its menu name
//   choices          list of text, one choice a line (plain text)
//   note             the line's note, "" for none (plain text)
//   selectedBorder   the 2-pixel border in the selected colour
//   voidMark         the void icon
//   checkMark        the tick of a line in the multi-selection
//   closeToServe     the blinking alarm icon
//   overtime         the warning icon
//   rowBackground    the line's status colour
//   courseName       a course header's name (plain text)
//   courseNameLines  the lines it may take before it is cut
//   courseTinted     every line of the course is in the multi-selection
//   doneClockText    the finished course's duration, "" for none
//   stopwatchVisible the course's stopwatch runs
//   stopwatchText    what it shows

#include "features/orders/presentation/widgets/keyed_list_model.h"
#include "features/orders/presentation/widgets/ticket_card.h"

namespace kds {

// Not final: QML's registration of a class it could make derives from it.
class TicketCardRowsModel : public KeyedListModel<TicketCardRow> {
    Q_OBJECT

public:
    enum class Kind { Item, CourseHeader, Divider };
    Q_ENUM(Kind)

    enum Role {
        KindRole = Qt::UserRole + 1,
        RowKeyRole,
        QuantityTextRole,
        NameTextRole,
        WeightTextRole,
        StruckThroughRole,
        HighlightedRole,
        ChoicesRole,
        NoteRole,
        SelectedBorderRole,
        VoidMarkRole,
        CheckMarkRole,
        CloseToServeRole,
        OvertimeRole,
        RowBackgroundRole,
        CourseNameRole,
        CourseNameLinesRole,
        CourseTintedRole,
        DoneClockTextRole,
        StopwatchVisibleRole,
        StopwatchTextRole,
    };

    using KeyedListModel::KeyedListModel;

    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    // Makes the rows these, signalling only what differs.
    void setRows(const QList<TicketCardRow>& rows);
    // The index of the row with this key; -1 for none.
    [[nodiscard]] qsizetype indexOfKey(const QString& key) const;

    // The roles whose values differ between the two rows.
    [[nodiscard]] static QList<int> changedRoles(const TicketCardRow& before, const TicketCardRow& after);
};

}  // namespace kds
