/*
 * Gathers what the board's cards share and announces it only when it really changes. Each setter
 * compares the new value with the held one and emits its signal after storing it, so a listener
 * that reads back sees the new value. follow() feeds two of these setters from the cubits and
 * points the outgoing taps at the same cubits; a tap therefore comes back as a state change, not
 * as a direct edit of the state held here. The settings arrive separately through setSettings().
 */
#include "features/orders/presentation/widgets/ticket_card_environment.h"

#include "features/orders/presentation/bloc/order_selection_manager_cubit.h"
#include "shared/utils/data_util.h"

namespace kds {

// The optionals are taken by value so that they can be moved into the result. A missing tab picks
// the card variant of the current orders, while settings.tab itself stays empty.
TicketCardSettings ticketCardSettingsOf(const UserInformationState& session, const KdsSettingsState& deviceSettings,
                                        OrderSortMode sortMode, std::optional<CategoryKdsEntity> selectedCategoryKds,
                                        std::optional<QString> highlightedMenuItemName,
                                        std::optional<SelectedCategoryType> tab) {
    TicketCardSettings settings{
        .fineDining = DataUtil::isEnvFineDining(session),
        .showServiceName = DataUtil::showServiceName(session, deviceSettings),
        .onlineOrderTracking = DataUtil::isOnlineOrderTrackingEnabled(session),
        .overtimeMinutes = DataUtil::overtime(session),
        .warningOvertimeMinutes = DataUtil::warningOvertime(session),
        .courseAliases = DataUtil::getCourseAlias(session).value_or(QList<CourseAliasEntity>{}),
        .sortMode = sortMode,
        .selectedCategoryKds = std::move(selectedCategoryKds),
        .highlightedMenuItemName = std::move(highlightedMenuItemName),
        .tab = tab,
        .variant = ticketCardVariantOf(tab.value_or(SelectedCategoryType::currentOrders)),
        .showTicketDetailButton = DataUtil::showTicketDetailButton(session, deviceSettings),
        .pickUpAutoUpdate = DataUtil::isKdsPickUpAutoUpdate(session),
    };
    // Without a defined session the category ordinals and the zone keep their defaults. An empty
    // zone name is left out too, so the history clock falls back to the default zone instead of
    // looking up a nameless one.
    if (const UserInformationDefinedState* defined = definedSession(session)) {
        settings.categoryOrdinalById = defined->categoryOrdinalById();
        if (defined->branch && !defined->branch->timezone.isEmpty())
            settings.branchTimeZone = defined->branch->timezone;
    }
    return settings;
}

// The scheduler is copied into m_scheduler before the parameter is moved into the ticker, and the
// pacer then reads m_scheduler and the ticker's clock. Members initialise in the order they are
// declared, so m_scheduler, m_ticker and m_pacer must stay in that order in the class.
TicketCardEnvironment::TicketCardEnvironment(SchedulerPtr scheduler, ClockPtr clock, QObject* parent)
    : QObject(parent),
      m_scheduler(scheduler),
      m_ticker(std::move(scheduler), std::move(clock)),
      m_pacer(m_scheduler, m_ticker.clock()) {}

// Cuts the connections before the members go. QObject's own destructor would do it only after they
// are destroyed.
TicketCardEnvironment::~TicketCardEnvironment() {
    for (const QMetaObject::Connection& connection : std::as_const(m_following))
        disconnect(connection);
}

void TicketCardEnvironment::setSettings(TicketCardSettings settings) {
    if (settings == m_settings)
        return;
    m_settings = std::move(settings);
    Q_EMIT settingsChanged();
}

void TicketCardEnvironment::setSelection(OrderSelectionManagerState selection) {
    if (selection == m_selection)
        return;
    m_selection = std::move(selection);
    Q_EMIT selectionChanged();
}

void TicketCardEnvironment::setShowCompleted(ShowCompletedState showCompleted) {
    if (showCompleted == m_showCompleted)
        return;
    m_showCompleted = std::move(showCompleted);
    Q_EMIT showCompletedChanged();
}

// Does nothing while no sink is set.
void TicketCardEnvironment::send(const SelectionCommand& command) const {
    if (m_selectionSink)
        m_selectionSink(command);
}

void TicketCardEnvironment::toggleShowCompleted(const QString& cardId) const {
    if (m_showCompletedToggle)
        m_showCompletedToggle(cardId);
}

// Can be called again: the old connections are dropped first, and both sinks are replaced below.
void TicketCardEnvironment::follow(OrderSelectionManagerCubit& selection, ShowCompletedCubit& showCompleted) {
    for (const QMetaObject::Connection& connection : std::as_const(m_following))
        disconnect(connection);
    m_following.clear();
    // The lambdas hold guarded pointers, so a late signal or tap does nothing once its cubit is
    // gone.
    QPointer<OrderSelectionManagerCubit> selectionHolder(&selection);
    QPointer<ShowCompletedCubit> showCompletedHolder(&showCompleted);
    // A cubit signals only later changes, so its present state is copied here.
    setSelection(selection.state());
    setShowCompleted(showCompleted.state());
    m_following.append(connect(&selection, &OrderSelectionManagerCubit::stateChanged, this, [this, selectionHolder] {
        if (selectionHolder)
            setSelection(selectionHolder->state());
    }));
    m_following.append(connect(&showCompleted, &ShowCompletedCubit::stateChanged, this, [this, showCompletedHolder] {
        if (showCompletedHolder)
            setShowCompleted(showCompletedHolder->state());
    }));
    // The sinks capture the holders and not this environment.
    setSelectionSink([selectionHolder](const SelectionCommand& command) {
        if (selectionHolder)
            applySelectionCommand(*selectionHolder, command);
    });
    setShowCompletedToggle([showCompletedHolder](const QString& cardId) {
        if (showCompletedHolder)
            showCompletedHolder->toggle(cardId);
    });
}

}  // namespace kds
