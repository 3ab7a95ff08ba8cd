/*
 * Keeps one card in step with its tickets and the board, and turns taps into selection commands.
 * New tickets, settings, selection or show-completed choices lead to rebuild(), which builds a
 * whole card, while a tick copies the current one and renews its time values. Both end in show(),
 * which compares old with new, replaces m_card and emits. Taps run the other way: TicketCardTaps
 * works out an optional command, which goes to the environment if there is one.
 */
#include "features/orders/presentation/widgets/ticket_card_presenter.h"

#include "features/orders/presentation/widgets/ticket_card_builder.h"
#include "features/orders/presentation/widgets/ticket_card_environment.h"
#include "features/orders/presentation/widgets/ticket_card_taps.h"

#include <algorithm>

namespace kds {

// This file's own helpers, kept apart from its neighbours' when the build joins sources
// into one unit.
namespace detail::ticket_card_presenter {

// Tickets read from the server compare their bistro groups without the groups' status, which
// the card shows (void marks, taps); so that is compared too.
bool sameTickets(const OrderGroupEntity& a, const OrderGroupEntity& b) {
    if (!(a == b))
        return false;
    return std::ranges::equal(a.orders, b.orders, [](const OrderEntity& x, const OrderEntity& y) {
        return (x->bistroGroup ? x->bistroGroup->status : std::nullopt)
               == (y->bistroGroup ? y->bistroGroup->status : std::nullopt);
    });
}

// The header without its values that run against time.
TicketCardHeader timeless(TicketCardHeader header) {
    // A field cleared here needs its own comparison in show(), or its changes go unsignalled; a
    // time value left in would emit headerChanged whenever it moves on.
    header.clockText.clear();
    header.background = {};
    header.identifierColor = {};
    header.pickUpTime.clear();
    return header;
}

bool sameOverdue(const TicketCardHeader& a, const TicketCardHeader& b) {
    return a.background == b.background && a.identifierColor == b.identifierColor;
}

}  // namespace detail::ticket_card_presenter

QString TicketCardPresenter::cardKeyOf(const OrderGroupEntity& group) {
    if (group.bistroGroupId)
        return QStringLiteral("bistro-%1").arg(*group.bistroGroupId);
    // The last ticket gives the id, tested for first because last() needs an element: ids 810 and
    // 812 give "order-812", and an empty group gives "order-".
    const std::optional<qint64> id = group.orders.isEmpty() ? std::nullopt : group.orders.last()->id;
    return QStringLiteral("order-") + (id ? QString::number(*id) : QString());
}

TicketCardPresenter::TicketCardPresenter(TicketCardEnvironment& environment, OrderGroupEntity group, QObject* parent)
    : QObject(parent),
      m_environment(environment),
      m_scheduler(environment.scheduler()),
      m_group(std::move(group)),
      m_key(cardKeyOf(m_group)) {
    // Reads m_group because the parameter has been moved from; m_key likewise relies on m_group
    // being declared before it. The choice is fetched before rebuild(), which passes it on.
    m_cardId = ShowCompletedCubit::orderGroupCardId(m_group);
    m_showCompleted = m_environment.showCompleted().isShown(m_cardId);
    connect(&m_environment, &TicketCardEnvironment::settingsChanged, this, &TicketCardPresenter::rebuild);
    connect(&m_environment, &TicketCardEnvironment::selectionChanged, this, &TicketCardPresenter::rebuild);
    connect(&m_environment, &TicketCardEnvironment::showCompletedChanged, this,
            &TicketCardPresenter::onShowCompletedChanged);
    connect(&m_environment.ticker(), &BoardTicker::ticked, this, &TicketCardPresenter::onTick);
    rebuild();
}

// The ticker forgets a destroyed presenter by itself; the environment may already be gone
// when its cards' models are destroyed after it, so it is not touched here.
TicketCardPresenter::~TicketCardPresenter() = default;

void TicketCardPresenter::setGroup(OrderGroupEntity group) {
    if (detail::ticket_card_presenter::sameTickets(group, m_group))
        return;
    m_group = std::move(group);
    const QString cardId = ShowCompletedCubit::orderGroupCardId(m_group);
    // m_key stays as constructed, but the id of the show-completed choice can change with the
    // tickets, and then the choice for the new id is fetched. With the same id,
    // onShowCompletedChanged() keeps the copy current.
    if (cardId != m_cardId) {
        m_cardId = cardId;
        m_showCompleted = m_environment.showCompleted().isShown(m_cardId);
    }
    rebuild();
}

void TicketCardPresenter::rebuild() {
    show(buildTicketCard(m_group, m_environment.settings(), m_environment.selection(), m_showCompleted,
                         m_environment.now()));
}

void TicketCardPresenter::onShowCompletedChanged() {
    // Only this card's own choice matters to it.
    const bool shown = m_environment.showCompleted().isShown(m_cardId);
    if (shown == m_showCompleted)
        return;
    m_showCompleted = shown;
    rebuild();
}

void TicketCardPresenter::onTick(const DateTime& now) {
    if (!m_card.ticks())
        return;
    // Works on a copy, so that m_card still holds the old values when show() compares. If nothing
    // but clockText moves on, the timeless headers stay equal and show() itself emits only
    // timeChanged.
    TicketCard next = m_card;
    applyTicketCardTime(next, now);
    show(std::move(next));
}

void TicketCardPresenter::show(TicketCard next) {
    using namespace detail::ticket_card_presenter;
    // The differences are taken before the move below, which overwrites the old card.
    const bool frame = !(next.frame == m_card.frame);
    const bool header = !(timeless(next.header) == timeless(m_card.header));
    const bool time = next.header.clockText != m_card.header.clockText;
    const bool pickUp = next.header.pickUpTime != m_card.header.pickUpTime;
    const bool overdue = !sameOverdue(next.header, m_card.header);
    const bool note = next.note != m_card.note;
    const bool layout = !(next.traits == m_card.traits);
    m_card = std::move(next);
    // Card and rows are both replaced before the first property signal, so a handler reads one
    // consistent card, and tapRow() can use a row's index for m_card.rowTaps too.
    m_rows.setRows(m_card.rows);
    m_environment.ticker().setWanted(this, m_card.ticks());
    if (frame)
        Q_EMIT frameChanged();
    if (header)
        Q_EMIT headerChanged();
    if (time)
        Q_EMIT timeChanged();
    if (pickUp)
        Q_EMIT pickUpTimeChanged();
    if (overdue)
        Q_EMIT overdueChanged();
    if (note)
        Q_EMIT noteChanged();
    if (layout)
        Q_EMIT layoutChanged();
}

TicketCardPresenter::NoteLayout TicketCardPresenter::noteLayout() const {
    switch (m_card.traits.note) {
    case TicketNoteLayout::centred:
        return NoteLayout::Centred;
    case TicketNoteLayout::heldBlock:
        return NoteLayout::HeldBlock;
    case TicketNoteLayout::firstLine:
        break;
    }
    return NoteLayout::FirstLine;
}

void TicketCardPresenter::tapCard() {
    if (const std::optional<SelectionCommand> command =
            TicketCardTaps::cardTap(m_group, m_environment.settings(), m_environment.selection()))
        m_environment.send(*command);
}

void TicketCardPresenter::tapHeader() {
    if (!m_card.frame.doubleTapEnabled) {
        tapCard();
        return;
    }
    // A scheduled timer means an earlier tap is still waiting. It is cancelled first, so that the
    // pair does not also count as a card tap.
    if (m_pendingHeaderTap.isScheduled()) {
        m_pendingHeaderTap.cancel();
        doubleTapHeader();
        return;
    }
    // Without a second tap within kDoubleTapMs this becomes a card tap. The callback captures
    // this, so the timer has to stay a member that ends with the presenter.
    m_pendingHeaderTap = ScopedTimer(*m_scheduler, m_scheduler->schedule(TicketCardEnvironment::kDoubleTapMs, [this] {
        m_pendingHeaderTap = ScopedTimer();
        tapCard();
    }));
}

void TicketCardPresenter::doubleTapHeader() {
    if (const std::optional<SelectionCommand> command =
            TicketCardTaps::headerDoubleTap(m_group, m_environment.settings()))
        m_environment.send(*command);
}

void TicketCardPresenter::tapRow(const QString& rowKey) {
    const qsizetype index = m_rows.indexOfKey(rowKey);
    if (index < 0 || index >= m_card.rowTaps.size())
        return;
    const TicketCardRowTap& tap = m_card.rowTaps[index];
    const OrderSelectionManagerState& selection = m_environment.selection();
    const std::optional<SelectedCategoryType>& tab = m_environment.settings().tab;
    std::optional<SelectionCommand> command;
    switch (m_card.rows[index].kind) {
    case TicketCardRowKind::item:
        command = TicketCardTaps::rowTap(tap, selection, tab);
        break;
    case TicketCardRowKind::courseHeader:
        command = TicketCardTaps::courseHeaderTap(tap, selection, tab);
        break;
    case TicketCardRowKind::divider:
        break;
    }
    // The references above point into m_card and the environment, so the command is complete
    // before it is sent: sending may lead to a rebuild that replaces the card.
    if (command)
        m_environment.send(*command);
}

void TicketCardPresenter::toggleCompleted() {
    // m_showCompleted is not set here; onShowCompletedChanged() takes it over from the
    // environment.
    m_environment.toggleShowCompleted(m_cardId);
}

}  // namespace kds
