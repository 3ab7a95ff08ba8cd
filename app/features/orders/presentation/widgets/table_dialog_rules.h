#pragma once

// The decisions of the change-table and the table-stick dialogs, as pure functions: the
// area they open on, the tables they list, what Apply and Remove Stick do, the stick
// keypad and the stick name filter. The dialogs' presenters (table_dialog_presenters.h)
// hold the state and call these.

#include "features/orders/domain/entities/order_entity.h"
#include "shared/domain/entities/area_entity.h"
#include "shared/domain/entities/table_entity.h"

#include <QList>
#include <QString>

#include <optional>

namespace kds {

inline const QString kBistroNeedsTableMessage = QStringLiteral("A ticket bistro must have a table assigned.");

// An id that travels as text, read as an integer: the whole text (blanks around it
// allowed) must be a decimal number; anything else reads as none.
[[nodiscard]] std::optional<qint64> parseIdText(const std::optional<QString>& text);

// The area of the ticket's table record when it is one of the areas, else the first area,
// else none.
[[nodiscard]] std::optional<QString> initialAreaId(const OrderEntity& ticket, const QList<AreaEntity>& areas);

// ---- Change table ----------------------------------------------------------------------

// The tables of the selected area whose names hold the query (both in lower case), and the
// ticket's own table at the end when it is in that area, matches and is not listed.
[[nodiscard]] QList<TableEntity> visibleTables(const QList<TableEntity>& tables, const OrderEntity& ticket,
                                               const std::optional<QString>& selectedAreaId, const QString& query);

// The saved tables the dialog shows offline: those not marked inactive, in order.
[[nodiscard]] QList<TableEntity> savedActiveTables(const QList<TableEntity>& saved);

enum class DialogApplyKind {
    // Show message (red) and stay open.
    refuse,
    // Nothing changed: close without a call.
    close,
    submit,
};

struct TableApplyDecision {
    DialogApplyKind kind = DialogApplyKind::close;
    QString message{};
    std::optional<qint64> table{};
    std::optional<qint64> area{};

    bool operator==(const TableApplyDecision&) const = default;
};

[[nodiscard]] TableApplyDecision tableApplyDecision(const OrderEntity& ticket, std::optional<qint64> selectedTable,
                                                    const QList<TableEntity>& tables);

// What the table area says when no tile is shown; empty when tiles are shown.
[[nodiscard]] QString tableEmptyText(bool showingSaved, bool savedListEmpty, const QString& query);

// ---- Table stick -----------------------------------------------------------------------

inline constexpr int kStickCodeLength = 3;
inline constexpr int kStickNameMaxLength = 20;

// The keypad's value at start: trimmed, digits only, at most three.
[[nodiscard]] QString stickKeypadInitial(const QString& value);
// A digit key: appended while there are fewer than three.
[[nodiscard]] QString stickKeypadDigit(const QString& code, int digit);
[[nodiscard]] QString stickKeypadBackspace(const QString& code);
// The three slots: the code padded with "_".
[[nodiscard]] QList<QString> stickSlots(const QString& code);
// The stick name as typed: letters, digits and blanks only, at most 20.
[[nodiscard]] QString filterStickName(const QString& text);

// The number of the ticket's stick, only when its code (the name after "TABLE STICK ") is
// made of digits alone.
[[nodiscard]] std::optional<qint64> currentStickNumber(const OrderEntity& ticket);

struct StickApplyDecision {
    DialogApplyKind kind = DialogApplyKind::close;
    QString message{};
    std::optional<qint64> area{};
    std::optional<QString> name{};

    bool operator==(const StickApplyDecision&) const = default;
};

[[nodiscard]] StickApplyDecision stickApplyDecision(const OrderEntity& ticket,
                                                    const std::optional<QString>& selectedAreaId, bool textMode,
                                                    const QString& code, const QString& name);
// Remove Stick: no area and no name for a lone ticket; refused in a bistro group.
[[nodiscard]] StickApplyDecision stickRemoveDecision(const OrderEntity& ticket);
// Remove Stick is offered to a lone ticket on a stick.
[[nodiscard]] bool offersStickRemoval(const OrderEntity& ticket);

}  // namespace kds
