/*
 * Keeps what the user has picked or typed in the two dialogs and rebuilds the lists for the view
 * from it on each read. A tap changes a field and emits changed(), which makes QML read the
 * properties again. Apply and Remove Stick take a decision from the rules and hand it to
 * followDecision, which refuses, closes or submits; a submit continues in awaitAnswer until the
 * opener answers. Loading the tables is asynchronous too, so both coroutines hold the presenter
 * through a QPointer and check it after waiting, since the dialog may be gone by then.
 */
#include "features/orders/presentation/widgets/table_dialog_presenters.h"

#include <QVariantMap>

namespace kds {

namespace table_dialog_detail {

// The opener's answer to a change: true closes the dialog, false makes it ready again.
template <typename Presenter, typename Submit, typename SetBusy, typename... Fields>
QCoro::Task<void> awaitAnswer(QPointer<Presenter> dialog, Submit submit, SetBusy setBusy, Fields... fields) {
    // The callback and the fields are parameters taken by value, so they live in the coroutine's
    // frame and outlast the presenter, whose input held the callback.
    const bool applied = co_await submit(fields...);
    // The dialog closed meanwhile: its presenter is gone.
    if (!dialog) {
        co_return;
    }
    // The busy flag stays set on this path, so a further tap on Apply is still ignored while the
    // view closes.
    if (applied) {
        Q_EMIT dialog->closeRequested();
        co_return;
    }
    setBusy(*dialog, false);
    Q_EMIT dialog->changed();
}

// Apply in both dialogs, and Remove Stick: a refusal shows its message in the red snack bar
// and the dialog stays open; nothing changed closes it without a call; a change goes to the
// opener's submit callback with the decision's fields (nothing happens when it gave none),
// the dialog busy until the callback answers. setBusy(dialog, busy) sets its busy flags.
template <typename Presenter, typename Decision, typename Submit, typename SetBusy, typename... Fields>
void followDecision(Presenter& dialog, const Decision& decision, const TableDialogServices& services,
                    const Submit& submit, SetBusy setBusy, Fields... fields) {
    switch (decision.kind) {
    case DialogApplyKind::refuse:
        // The callback is optional; without it the refusal has no message, but the dialog still
        // stays open.
        if (services.showRefusal) {
            services.showRefusal(decision.message);
        }
        return;
    case DialogApplyKind::close:
        Q_EMIT dialog.closeRequested();
        return;
    case DialogApplyKind::submit:
        break;
    }
    if (!submit) {
        return;
    }
    // Must come before awaitAnswer: the coroutine starts running at once, and a callback that
    // answers without waiting would clear the flag first, leaving the dialog busy for good if it
    // were set afterwards.
    setBusy(dialog, true);
    Q_EMIT dialog.changed();
    // The returned task is dropped on purpose of the flow: a QCoro task keeps running when its
    // handle goes, and awaitAnswer reports back through the dialog's signals.
    awaitAnswer(QPointer<Presenter>(&dialog), submit, std::move(setBusy), std::move(fields)...);
}

}  // namespace table_dialog_detail

QVariantList areaTabs(const QList<AreaEntity>& areas, const std::optional<QString>& selected) {
    QVariantList tabs;
    for (const AreaEntity& area : areas) {
        // With nothing selected, no tab is marked, even for an area whose own id is none.
        tabs.append(QVariantMap{{QStringLiteral("name"), area.name},
                                {QStringLiteral("selected"), selected && area.id == selected}});
    }
    return tabs;
}

ChangeTableDialogPresenter::ChangeTableDialogPresenter(ChangeTableDialogInput input, TableDialogServices services,
                                                       QObject* parent)
    : QObject(parent), m_input(std::move(input)), m_services(std::move(services)) {
    // Both selections are set before load(), which may already emit changed() from inside the
    // constructor.
    m_selectedArea = initialAreaId(m_input.order, m_input.areas);
    m_selectedTable = m_input.order->fkTable;
    load();
}

QVariantList ChangeTableDialogPresenter::areas() const {
    return areaTabs(m_input.areas, m_selectedArea);
}

// The one source of the tiles: tables() draws from it and toggleTable() looks its index up in it,
// so both must keep the same order.
QList<TableEntity> ChangeTableDialogPresenter::visible() const {
    return visibleTables(m_tables, m_input.order, m_selectedArea, m_query);
}

QVariantList ChangeTableDialogPresenter::tables() const {
    QVariantList tiles;
    for (const TableEntity& table : visible()) {
        const std::optional<qint64> id = parseIdText(table.id);
        // The check on id matters when no table is selected: a table whose id isn't a number would
        // otherwise compare none with none and show as selected.
        tiles.append(QVariantMap{{QStringLiteral("name"), table.name},
                                 {QStringLiteral("selected"), id && id == m_selectedTable}});
    }
    return tiles;
}

ChangeTableDialogPresenter::TableArea ChangeTableDialogPresenter::tableArea() const {
    // The order of the checks counts. Tables from an earlier load stay in m_tables during a retry
    // or after a failure, and are hidden because loading and failure are tested first.
    if (m_loading) {
        return TableArea::Loading;
    }
    if (m_loadFailed) {
        return TableArea::Failed;
    }
    // visible() could still add the ticket's own table here, but with no saved list at all the
    // area reads as empty, in step with the first case of tableEmptyText().
    if (m_showingSaved && m_tables.isEmpty()) {
        return TableArea::Empty;
    }
    return visible().isEmpty() ? TableArea::Empty : TableArea::Tiles;
}

QString ChangeTableDialogPresenter::emptyText() const {
    return tableEmptyText(m_showingSaved, m_tables.isEmpty(), m_query);
}

void ChangeTableDialogPresenter::selectArea(int index) {
    if (index < 0 || index >= m_input.areas.size()) {
        return;
    }
    // The selected table is kept when the area changes, so Apply can submit a table whose tile is
    // not shown at the moment.
    m_selectedArea = m_input.areas[index].id;
    Q_EMIT changed();
}

void ChangeTableDialogPresenter::toggleTable(int index) {
    const QList<TableEntity> shown = visible();
    if (index < 0 || index >= shown.size()) {
        return;
    }
    // A table whose id can't be read as a number can't be selected, since the selection is kept as
    // an integer.
    const std::optional<qint64> id = parseIdText(shown[index].id);
    if (!id) {
        return;
    }
    // A second tap on the selected tile clears the selection: with 12 selected, tapping the table
    // with id "12" leaves none.
    m_selectedTable = m_selectedTable == id ? std::nullopt : id;
    Q_EMIT changed();
}

void ChangeTableDialogPresenter::setQuery(const QString& text) {
    const QString query = text.trimmed();
    // Compared after trimming, so typing a blank after "Bar" changes nothing and emits no signal.
    if (query != m_query) {
        m_query = query;
        Q_EMIT changed();
    }
}

void ChangeTableDialogPresenter::retry() {
    load();
}

void ChangeTableDialogPresenter::load() {
    // Without a fetch callback the saved tables are the only source; without an isOffline callback
    // the dialog counts as online and tries the fetch.
    if (!m_services.fetchAvailableTables || (m_services.isOffline && m_services.isOffline())) {
        showSavedTables();
        return;
    }
    m_loading = true;
    m_loadFailed = false;
    Q_EMIT changed();
    // The callback is copied into the coroutine, so it stays valid if the presenter is destroyed
    // during the request.
    fetch(QPointer(this), m_services.fetchAvailableTables);
}

void ChangeTableDialogPresenter::showSavedTables() {
    m_tables = savedActiveTables(m_input.tables);
    m_showingSaved = true;
    m_loading = false;
    m_loadFailed = false;
    Q_EMIT changed();
}

QCoro::Task<void> ChangeTableDialogPresenter::fetch(QPointer<ChangeTableDialogPresenter> self,
                                                    AvailableTablesFetch fetchTables) {
    const auto result = co_await fetchTables();
    // The dialog closed meanwhile: its presenter is gone.
    if (!self) {
        co_return;
    }
    if (result) {
        // The saved-tables flag is cleared along with the new list, so a successful retry also
        // takes the offline notice away.
        self->m_tables = *result;
        self->m_loading = false;
        self->m_loadFailed = false;
        self->m_showingSaved = false;
    } else if (result.error().kind == FailureKind::Network) {
        // A network failure counts as being offline and falls back to the saved tables; other
        // failures show the retry state. showSavedTables() emits changed() itself, hence the early
        // return.
        self->showSavedTables();
        co_return;
    } else {
        self->m_loading = false;
        self->m_loadFailed = true;
    }
    Q_EMIT self->changed();
}

void ChangeTableDialogPresenter::apply() {
    // Blocks a second submit while the first is waiting for its answer.
    if (m_submitting) {
        return;
    }
    const TableApplyDecision decision = tableApplyDecision(m_input.order, m_selectedTable, m_tables);
    table_dialog_detail::followDecision(
        *this, decision, m_services, m_input.onSubmit,
        [](ChangeTableDialogPresenter& dialog, bool busy) { dialog.m_submitting = busy; }, decision.table,
        decision.area);
}

ChangeTableStickDialogPresenter::ChangeTableStickDialogPresenter(ChangeTableStickDialogInput input,
                                                                 TableDialogServices services, QObject* parent)
    : QObject(parent), m_input(std::move(input)), m_services(std::move(services)) {
    m_selectedArea = initialAreaId(m_input.order, m_input.areas);
}

QVariantList ChangeTableStickDialogPresenter::areas() const {
    return areaTabs(m_input.areas, m_selectedArea);
}

void ChangeTableStickDialogPresenter::selectArea(int index) {
    if (index < 0 || index >= m_input.areas.size()) {
        return;
    }
    m_selectedArea = m_input.areas[index].id;
    Q_EMIT changed();
}

void ChangeTableStickDialogPresenter::digit(int value) {
    const QString next = stickKeypadDigit(m_code, value);
    // The rule returns the code unchanged when it is full or the digit is out of range, so such a
    // key emits nothing.
    if (next != m_code) {
        m_code = next;
        Q_EMIT changed();
    }
}

void ChangeTableStickDialogPresenter::backspace() {
    if (!m_code.isEmpty()) {
        m_code = stickKeypadBackspace(m_code);
        Q_EMIT changed();
    }
}

void ChangeTableStickDialogPresenter::clearCode() {
    if (!m_code.isEmpty()) {
        m_code.clear();
        Q_EMIT changed();
    }
}

void ChangeTableStickDialogPresenter::toggleMode() {
    // The keypad code and the name are kept apart and both survive the switch; apply() uses the
    // one that belongs to the current mode.
    m_textMode = !m_textMode;
    Q_EMIT changed();
}

QString ChangeTableStickDialogPresenter::setName(const QString& text) {
    const QString filtered = filterStickName(text);
    if (filtered != m_name) {
        m_name = filtered;
        Q_EMIT changed();
    }
    // Returned even when m_name didn't change, so the view can put back the filtered text: with
    // "Bar7" stored, typing "Bar7!" emits no signal but still answers "Bar7".
    return filtered;
}

void ChangeTableStickDialogPresenter::apply() {
    // Apply and Remove Stick lock each other out, as both go through the same submit callback.
    if (m_submitting || m_removing) {
        return;
    }
    run(stickApplyDecision(m_input.order, m_selectedArea, m_textMode, m_code, m_name), false);
}

void ChangeTableStickDialogPresenter::remove() {
    if (m_submitting || m_removing) {
        return;
    }
    run(stickRemoveDecision(m_input.order), true);
}

void ChangeTableStickDialogPresenter::run(const StickApplyDecision& decision, bool removal) {
    // Only the button tapped reads as working.
    table_dialog_detail::followDecision(
        *this, decision, m_services, m_input.onSubmit,
        [removal](ChangeTableStickDialogPresenter& dialog, bool busy) {
            // One flag at most is set while busy, and busy false clears both, whichever button
            // started the call.
            dialog.m_removing = busy && removal;
            dialog.m_submitting = busy && !removal;
        },
        decision.area, decision.name);
}

}  // namespace kds
