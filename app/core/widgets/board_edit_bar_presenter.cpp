/*
 * Passes the edit bar's calls on to the four holders and reads the values back from them, so the
 * presenter keeps no copy that could go stale. A call changes a holder, the holder's stateChanged
 * is relayed as scaleChanged or tallyChanged, and QML then reads the getters again. The steps that
 * can be unavailable test the same getter that enables their button, so a late click does nothing.
 */
#include "core/widgets/board_edit_bar_presenter.h"

#include "shared/presentation/bloc/edit_mode_cubit.h"
#include "shared/presentation/bloc/menu_summary_layout_cubit.h"
#include "shared/presentation/bloc/menu_summary_visibility_cubit.h"
#include "shared/presentation/bloc/ticket_text_scale_cubit.h"

#include <cmath>

namespace kds {

QString ticketTextScalePercent(double scale) {
    // std::round takes halves away from zero; the small nudge keeps 1.15 * 100 (114.99...)
    // on the half it stands for.
    const double percent = scale * 100.0;
    // The nudge takes the sign of the value, so it pushes away from zero on both sides. A scale of
    // 1.005 gives 100.49999999999999, which alone would round to 100; with the nudge it becomes
    // 101.
    return QString::number(static_cast<qint64>(std::round(percent + std::copysign(1e-9, percent))))
           + QStringLiteral("%");
}

BoardEditBarPresenter::BoardEditBarPresenter(BoardEditBarDependencies dependencies, QObject* parent)
    : QObject(parent), m_deps(std::move(dependencies)) {
    connect(m_deps.textScale, &TicketTextScaleCubit::stateChanged, this, &BoardEditBarPresenter::scaleChanged);
    connect(m_deps.summaryVisibility, &MenuSummaryVisibilityCubit::stateChanged, this,
            &BoardEditBarPresenter::tallyChanged);
    // The width shares tallyChanged because resetWidthEnabled is notified by that signal.
    connect(m_deps.summaryLayout, &MenuSummaryLayoutCubit::stateChanged, this, &BoardEditBarPresenter::tallyChanged);
}

double BoardEditBarPresenter::scale() const {
    return m_deps.textScale->state();
}

bool BoardEditBarPresenter::canDecrease() const {
    return m_deps.textScale->canDecrease();
}

bool BoardEditBarPresenter::canIncrease() const {
    return m_deps.textScale->canIncrease();
}

bool BoardEditBarPresenter::resetEnabled() const {
    // An exact comparison: a scale that differs from the default by the smallest fraction still
    // counts as changed.
    return scale() != TicketTextScaleCubit::defaultScale;
}

bool BoardEditBarPresenter::tallyOn() const {
    return m_deps.summaryVisibility->state();
}

QString BoardEditBarPresenter::tallyTooltip() const {
    return tallyOn() ? QStringLiteral("Hide the running item totals beside the orders")
                     : QStringLiteral("Show the running item totals beside the orders");
}

bool BoardEditBarPresenter::resetWidthEnabled() const {
    return m_deps.summaryLayout->hasWidth();
}

void BoardEditBarPresenter::decrease() {
    if (canDecrease()) {
        m_deps.textScale->decrease();
    }
}

void BoardEditBarPresenter::increase() {
    if (canIncrease()) {
        m_deps.textScale->increase();
    }
}

void BoardEditBarPresenter::change(double value) {
    m_deps.textScale->change(value);
}

void BoardEditBarPresenter::reset() {
    if (resetEnabled()) {
        m_deps.textScale->reset();
    }
}

void BoardEditBarPresenter::toggleTally() {
    m_deps.summaryVisibility->toggle();
    // The state is read after the toggle, so this is the new state: false means the panel was just
    // hidden. An empty clearHighlight is skipped, since calling an empty std::function throws.
    if (!m_deps.summaryVisibility->state() && m_deps.clearHighlight) {
        m_deps.clearHighlight();
    }
}

void BoardEditBarPresenter::resetWidth() {
    if (resetWidthEnabled()) {
        m_deps.summaryLayout->resetWidth();
    }
}

void BoardEditBarPresenter::done() {
    m_deps.editMode->exit();
}

}  // namespace kds
