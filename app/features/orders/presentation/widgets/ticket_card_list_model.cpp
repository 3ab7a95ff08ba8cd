/*
 * Turns card groups into rows that each hold one presenter, diffed by page and card key.
 * setGroups() cleans the list and stores it as the wanted one; showWanted() brings the rows
 * towards it as far as the pacer admits new cards, and runs again on later turns until complete.
 * Each run reads the stored list, so a newer setGroups() simply replaces the goal of a pending
 * run. The model is the parent of its presenters and deletes those that leave.
 */
#include "features/orders/presentation/widgets/ticket_card_list_model.h"

#include "features/orders/presentation/widgets/ticket_card_environment.h"
#include "features/orders/presentation/widgets/ticket_card_presenter.h"

#include <QSet>

namespace kds {

namespace {

// A card's identity in the list: its key on the page it stands on ("0-order-812").
QString pageKeyOf(int pageIndex, const QString& cardKey) {
    return QString::number(pageIndex) + u'-' + cardKey;
}

QString pageKeyOf(const TicketCardListRow& row) {
    return pageKeyOf(row.pageIndex, row.key);
}

}  // namespace

TicketCardListModel::TicketCardListModel(TicketCardEnvironment& environment, QObject* parent)
    : KeyedListModel(parent), m_environment(environment) {}

TicketCardListModel::~TicketCardListModel() = default;

// A presenter is handed out as a plain QObject pointer, which is null if it has already been
// deleted.
QVariant TicketCardListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const TicketCardListRow& row = m_rows[index.row()];
    switch (role) {
    case CardRole:
        return QVariant::fromValue<QObject*>(row.presenter.data());
    case CardKeyRole:
        return row.key;
    default:
        return {};
    }
}

QHash<int, QByteArray> TicketCardListModel::roleNames() const {
    return {{CardRole, "card"}, {CardKeyRole, "cardKey"}};
}

// Drops groups without tickets and repeated keys, since the diff needs each key once. For page 0,
// the keys order-812, bistro-77, order-812 leave two cards, with the first order-812 kept.
void TicketCardListModel::setGroups(const QList<OrderGroupEntity>& groups, int pageIndex) {
    QList<OrderGroupEntity> unique;
    QSet<QString> keys;
    for (const OrderGroupEntity& group : groups) {
        const QString key = pageKeyOf(pageIndex, TicketCardPresenter::cardKeyOf(group));
        if (!group.orders.isEmpty() && !keys.contains(key)) {
            keys.insert(key);
            unique.append(group);
        }
    }
    m_wanted = std::move(unique);
    m_wantedPage = pageIndex;
    showWanted();
}

// Safe to repeat: rows already made match by key and are only updated. Going from page 0 to 1
// turns "0-order-812" into "1-order-812", which matches nothing, so that card gets a new
// presenter.
void TicketCardListModel::showWanted() {
    const int pageIndex = m_wantedPage;
    QSet<QString> keys;
    for (const OrderGroupEntity& group : std::as_const(m_wanted))
        keys.insert(pageKeyOf(pageIndex, TicketCardPresenter::cardKeyOf(group)));
    // The presenters of cards that go are deleted once their delegates have gone.
    QList<QPointer<TicketCardPresenter>> leaving;
    // Collected before the rows are replaced, because a removed row takes its pointer with it.
    for (const TicketCardListRow& row : std::as_const(m_rows)) {
        if (!keys.contains(pageKeyOf(row)))
            leaving.append(row.presenter);
    }
    CardPacer& pacer = m_environment.pacer();
    m_complete = replaceRows(
        m_wanted, [](const TicketCardListRow& row) { return pageKeyOf(row); },
        [pageIndex](const OrderGroupEntity& group) {
            return pageKeyOf(pageIndex, TicketCardPresenter::cardKeyOf(group));
        },
        [this, pageIndex](const OrderGroupEntity& group) {
            return TicketCardListRow{TicketCardPresenter::cardKeyOf(group), pageIndex,
                                     new TicketCardPresenter(m_environment, group, this)};
        },
        [](TicketCardListRow& row, const OrderGroupEntity& group) {
            // The row keeps its key and its presenter object, so no role value changes; the new
            // tickets reach the card through the presenter.
            if (row.presenter)
                row.presenter->setGroup(group);
            return QList<int>{};
        },
        [&pacer] { return pacer.admit(); });
    // deleteLater() waits for the event loop, so a delegate being torn down can still reach its
    // presenter.
    for (const QPointer<TicketCardPresenter>& presenter : std::as_const(leaving)) {
        if (presenter)
            presenter->deleteLater();
    }
    if (!m_complete) {
        pacer.resumeLater(this, [this] {
            // A setGroups() call in between may have finished the list, in which case nothing is
            // left to do.
            if (!m_complete)
                showWanted();
        });
    }
}

// The key comes without the page, which is enough because the rows shown together share one page.
// A card still waiting to be made also gives null.
TicketCardPresenter* TicketCardListModel::presenter(const QString& cardKey) const {
    for (const TicketCardListRow& row : m_rows) {
        if (row.key == cardKey)
            return row.presenter.data();
    }
    return nullptr;
}

TicketCardPresenter* TicketCardListModel::presenterAt(qsizetype row) const {
    return row >= 0 && row < m_rows.size() ? m_rows[row].presenter.data() : nullptr;
}

}  // namespace kds
