/*
 * Turns the order board's state into two lists of display cells and holds the window in full
 * screen while the page lives. Construction takes the board's current state and then subscribes; a
 * loaded state refills both order lists and raises the revision. Cells are computed on request
 * from those lists and the given size, so a resize needs no new board state.
 */
#include "features/orders/presentation/pages/customer_page_presenter.h"

#include "features/orders/presentation/helpers/customer_display_layout.h"

#include <QVariantMap>

namespace kds {

namespace {

QVariantList cellMaps(const QList<CustomerCell>& cells) {
    QVariantList maps;
    maps.reserve(cells.size());
    for (const CustomerCell& cell : cells) {
        maps.append(QVariantMap{{QStringLiteral("x"), cell.rect.x()},
                                {QStringLiteral("y"), cell.rect.y()},
                                {QStringLiteral("width"), cell.rect.width()},
                                {QStringLiteral("height"), cell.rect.height()},
                                {QStringLiteral("text"), cell.text},
                                {QStringLiteral("ready"), cell.ready},
                                {QStringLiteral("hero"), cell.hero}});
    }
    return maps;
}

}  // namespace

CustomerPagePresenter::CustomerPagePresenter(Dependencies dependencies, QObject* parent)
    : QObject(parent), m_deps(std::move(dependencies)) {
    onBoard(m_deps.board->state());
    m_boardStates = m_deps.board->listen([this](const OrderState& state) { onBoard(state); });
}

// Both conditions matter: if the window has left full screen in the meantime, another toggle would
// put it back in.
CustomerPagePresenter::~CustomerPagePresenter() {
    // A window that was full screen before the page opened stays so.
    if (m_enteredFullscreen && m_deps.isFullscreen()) {
        m_deps.toggleFullscreen();
    }
}

void CustomerPagePresenter::start() {
    if (m_started) {
        return;
    }
    m_started = true;
    // A toggle is all there is to call, so the state is asked first; toggling a full screen window
    // would take it out.
    if (!m_deps.isFullscreen()) {
        m_deps.toggleFullscreen();
        m_enteredFullscreen = true;
    }
    if (m_deps.refetchSilently) {
        m_deps.refetchSilently();
    }
}

void CustomerPagePresenter::exit() {
    if (m_deps.closePage) {
        m_deps.closePage();
    }
}

QVariantList CustomerPagePresenter::prepCells(qreal width, qreal height) const {
    return cellMaps(customerPrepCells(m_prep, QSizeF(width, height)));
}

QVariantList CustomerPagePresenter::readyCells(qreal width, qreal height) const {
    return cellMaps(customerReadyCells(m_done, QSizeF(width, height)));
}

void CustomerPagePresenter::onBoard(const OrderState& state) {
    // Only a loaded board redraws: a refetch's loading or failure keeps the last panels.
    const OrderLoaded* board = loadedBoard(state);
    if (board == nullptr) {
        return;
    }
    // Nothing resets this, so waiting ends for good with the first loaded board.
    m_loaded = true;
    m_prep = customerPrepOrders(*board, m_deps.filters);
    m_done = customerDoneOrders(*board, m_deps.filters);
    // Raised after both lists are replaced, so whoever reads on the signal gets two panels from
    // the same board.
    ++m_revision;
    Q_EMIT revisionChanged();
}

}  // namespace kds
