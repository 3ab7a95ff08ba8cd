/*
 * Works out what the dialogs show and what their buttons do, from the ticket, the lists and the
 * user's input passed in, without changing any of them. Ids arrive as text in some places and as
 * integers in others, so parseIdText() brings them to one form before they are compared or
 * submitted. The apply and remove functions return a decision whose kind tells the presenter to
 * refuse, close or submit, with the fields to send. The keypad and name functions return the new
 * text, so the presenter can tell whether anything changed.
 */
#include "features/orders/presentation/widgets/table_dialog_rules.h"

namespace kds {

namespace {

// The blank at the end is part of the prefix: currentStickNumber() cuts the code off right after
// it, and stickApplyDecision() puts it before a typed name to compare.
const QString kStickPrefix = QStringLiteral("TABLE STICK ");

bool nameMatches(const QString& name, const QString& query) {
    // An empty query matches every name.
    return query.isEmpty() || name.toLower().contains(query.toLower());
}

std::optional<qint64> ticketAreaId(const OrderEntity& ticket) {
    // None both when the ticket has no table record and when the record's area id isn't a number.
    return ticket->table ? parseIdText(ticket->table->areaId) : std::nullopt;
}

}  // namespace

std::optional<qint64> parseIdText(const std::optional<QString>& text) {
    if (!text) {
        return std::nullopt;
    }
    bool ok = false;
    // " 42 " gives 42, while "12a", an empty text and a number too large for 64 bits leave ok
    // false and give none.
    const qint64 value = text->trimmed().toLongLong(&ok, 10);
    return ok ? std::optional(value) : std::nullopt;
}

std::optional<QString> initialAreaId(const OrderEntity& ticket, const QList<AreaEntity>& areas) {
    const std::optional<QString> own = ticket->table ? ticket->table->areaId : std::nullopt;
    for (const AreaEntity& area : areas) {
        // The check on own keeps a ticket without an area from matching an area without an id; it
        // falls through to the first area instead.
        if (own && area.id == own) {
            return own;
        }
    }
    return areas.isEmpty() ? std::nullopt : areas.first().id;
}

QList<TableEntity> visibleTables(const QList<TableEntity>& tables, const OrderEntity& ticket,
                                 const std::optional<QString>& selectedAreaId, const QString& query) {
    QList<TableEntity> visible;
    for (const TableEntity& table : tables) {
        // Areas are compared as text here. With no area selected, this keeps the tables that have
        // no area.
        if (table.areaId == selectedAreaId && nameMatches(table.name, query)) {
            visible.append(table);
        }
    }
    // The ticket's own table can be absent from the fetched list; adding it lets the user see and
    // deselect the current choice.
    if (ticket->table && ticket->fkTable && ticket->table->areaId == selectedAreaId
        && nameMatches(ticket->table->name, query)) {
        // Compared by number against fkTable, which is known to be set here, so a table with an
        // unreadable id never counts as the listed one.
        const bool listed = std::any_of(visible.cbegin(), visible.cend(), [&](const TableEntity& table) {
            return parseIdText(table.id) == ticket->fkTable;
        });
        if (!listed) {
            visible.append(*ticket->table);
        }
    }
    return visible;
}

QList<TableEntity> savedActiveTables(const QList<TableEntity>& saved) {
    QList<TableEntity> active;
    for (const TableEntity& table : saved) {
        if (table.active != false) {
            active.append(table);
        }
    }
    return active;
}

TableApplyDecision tableApplyDecision(const OrderEntity& ticket, std::optional<qint64> selectedTable,
                                      const QList<TableEntity>& tables) {
    // Reached when the user has switched the selected tile off. A ticket in a bistro group is
    // refused; otherwise the submit carries neither table nor area.
    if (!selectedTable) {
        if (ticket->bistroGroup) {
            return {.kind = DialogApplyKind::refuse, .message = kBistroNeedsTableMessage};
        }
        return {.kind = DialogApplyKind::submit};
    }
    // Tested before the search, so picking the ticket's current table again closes the dialog
    // without a call.
    if (selectedTable == ticket->fkTable) {
        return {.kind = DialogApplyKind::close};
    }
    std::optional<TableEntity> found;
    for (const TableEntity& table : tables) {
        if (parseIdText(table.id) == selectedTable) {
            found = table;
            break;
        }
    }
    // Falls back to the ticket's own table record, which visibleTables() may have added to the
    // tiles although the list doesn't hold it.
    if (!found && ticket->table && parseIdText(ticket->table->id) == selectedTable) {
        found = ticket->table;
    }
    // The area comes from the table found, not from the tab selected; it is none when no record
    // was found or its area id isn't a number.
    return {.kind = DialogApplyKind::submit,
            .table = selectedTable,
            .area = found ? parseIdText(found->areaId) : std::nullopt};
}

QString tableEmptyText(bool showingSaved, bool savedListEmpty, const QString& query) {
    // Comes before the query case, since with no saved list a message about the search text would
    // hide the real reason.
    if (showingSaved && savedListEmpty) {
        return QStringLiteral("No table list saved on this device yet. Use Reload data once the connection is back.");
    }
    if (!query.isEmpty()) {
        return QStringLiteral("No tables match \"%1\"").arg(query);
    }
    return QStringLiteral("No tables in this area");
}

QString stickKeypadInitial(const QString& value) {
    QString digits;
    for (const QChar c : value.trimmed()) {
        // isDigit() also accepts digits of other scripts; the limit of 128 keeps it to 0 to 9.
        // "A12b345" gives "123" after the cut to three.
        if (c.isDigit() && c.unicode() < 128) {
            digits.append(c);
        }
    }
    return digits.left(kStickCodeLength);
}

QString stickKeypadDigit(const QString& code, int digit) {
    // A full code is returned as it is: "12" and 3 give "123", and a further 4 still gives "123".
    if (code.size() >= kStickCodeLength || digit < 0 || digit > 9) {
        return code;
    }
    return code + QString::number(digit);
}

QString stickKeypadBackspace(const QString& code) {
    return code.isEmpty() ? code : code.chopped(1);
}

QList<QString> stickSlots(const QString& code) {
    QList<QString> slots;
    for (int i = 0; i < kStickCodeLength; ++i) {
        // "12" fills the slots with "1", "2" and "_".
        slots.append(i < code.size() ? QString(code[i]) : QStringLiteral("_"));
    }
    return slots;
}

QString filterStickName(const QString& text) {
    QString kept;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Letters with accents and punctuation are dropped, not replaced: "Bar-7!" becomes "Bar7".
        const bool allowed = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == ' ';
        if (allowed) {
            kept.append(c);
        }
    }
    // Cut after filtering, so dropped characters don't use up the length.
    return kept.left(kStickNameMaxLength);
}

std::optional<qint64> currentStickNumber(const OrderEntity& ticket) {
    // The stick test comes first; the table's name is read on the strength of it.
    if (!ticket.isTableStick() || !ticket->table->name.startsWith(kStickPrefix)) {
        return std::nullopt;
    }
    const QString code = ticket->table->name.mid(kStickPrefix.size());
    // all_of is true for an empty range, so the empty code needs its own test. The digit test also
    // turns down signs and blanks, which parseIdText() would accept.
    if (code.isEmpty() || !std::all_of(code.cbegin(), code.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; })) {
        return std::nullopt;
    }
    return parseIdText(code);
}

StickApplyDecision stickApplyDecision(const OrderEntity& ticket, const std::optional<QString>& selectedAreaId,
                                      bool textMode, const QString& code, const QString& name) {
    const std::optional<qint64> area = parseIdText(selectedAreaId);
    // Two missing areas count as the same, so a ticket without an area and no area selected is no
    // change.
    const bool sameArea = area == ticketAreaId(ticket);
    if (textMode) {
        // The filter lets blanks through, so a name of blanks alone is caught here and refused as
        // empty.
        const QString text = name.trimmed();
        if (text.isEmpty()) {
            return {.kind = DialogApplyKind::refuse, .message = QStringLiteral("Stick code can't be empty")};
        }
        // The ticket's table name carries the prefix and the typed text doesn't: "Bar 7" is
        // unchanged when the table is called "TABLE STICK Bar 7". The comparison is
        // case-sensitive, and a change of area alone still submits.
        if (ticket.isTableStick() && ticket->table->name == kStickPrefix + text && sameArea) {
            return {.kind = DialogApplyKind::close};
        }
        return {.kind = DialogApplyKind::submit, .area = area, .name = text};
    }
    const std::optional<qint64> number = parseIdText(code.isEmpty() ? std::nullopt : std::optional(code));
    if (!number) {
        return {.kind = DialogApplyKind::refuse, .message = QStringLiteral("Stick code can't be empty")};
    }
    // Catches "0", "00" and "000" alike, as the code has been read as a number.
    if (*number == 0) {
        return {.kind = DialogApplyKind::refuse,
                .message = QStringLiteral("Stick number must be greater than 0. Please enter a valid number.")};
    }
    // Compared as numbers, so typing "7" on a ticket whose table is "TABLE STICK 007" is no change
    // in the same area.
    if (currentStickNumber(ticket) == number && sameArea) {
        return {.kind = DialogApplyKind::close};
    }
    // Written back from the number, which drops leading zeros: the code "012" is submitted as
    // "12". The prefix is not included.
    return {.kind = DialogApplyKind::submit, .area = area, .name = QString::number(*number)};
}

StickApplyDecision stickRemoveDecision(const OrderEntity& ticket) {
    // Repeats the bistro test of offersStickRemoval(), so the rule holds even if removal is called
    // while the button isn't offered.
    if (ticket->bistroGroup) {
        return {.kind = DialogApplyKind::refuse, .message = kBistroNeedsTableMessage};
    }
    return {.kind = DialogApplyKind::submit};
}

bool offersStickRemoval(const OrderEntity& ticket) {
    return !ticket->bistroGroup && ticket.isTableStick();
}

}  // namespace kds
