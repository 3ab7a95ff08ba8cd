/*
 * Works out which customer-display filters to offer and which are ticked, and hands the ticked set
 * to a callback. The options are never edited in place: a toggle stores a new ticked set, a change
 * of the cubit brings new services, and both lead to a rebuild that derives everything again. The
 * loading and failure texts are read from the cubit at the moment of asking.
 */
#include "features/orders/presentation/pages/service_filter_presenter.h"

#include "core/state/detached.h"

#include <QVariantMap>

namespace kds {

ServiceFilterOptions serviceFilterOptionsFor(const QList<ServiceEntity>& services,
                                             const std::optional<QList<CustomerServiceFilter>>& stored) {
    QList<qint64> ids;
    ids.reserve(services.size());
    for (const ServiceEntity& service : services) {
        ids.append(service.id);
    }
    ServiceFilterOptions options;
    options.available = CustomerServiceFilterFactory::availableForServiceIds(ids);
    // Walking the available filters, not the stored ones, keeps their order and drops what no
    // longer applies: with dineIn and takeAway available and delivery and dineIn stored, only
    // dineIn is ticked. Once a set is stored, a filter that becomes available later starts
    // unticked.
    for (const CustomerServiceFilter filter : options.available) {
        if (!stored || stored->contains(filter)) {
            options.ticked.append(filter);
        }
    }
    options.noServices = options.available.isEmpty();
    options.showEnabled = !options.ticked.isEmpty() || options.noServices;
    return options;
}

QString serviceFilterLabel(CustomerServiceFilter filter) {
    switch (filter) {
    case CustomerServiceFilter::dineIn:
        return QStringLiteral("Dine In");
    case CustomerServiceFilter::takeAway:
        return QStringLiteral("Take Away");
    case CustomerServiceFilter::delivery:
        return QStringLiteral("Delivery");
    case CustomerServiceFilter::general:
        return QStringLiteral("General");
    }
    return {};
}

ServiceFilterPresenter::ServiceFilterPresenter(ServiceCubit& services, Chosen chosen, QObject* parent)
    : QObject(parent), m_services(services), m_chosen(std::move(chosen)) {
    // Listening starts before the fetch, so its outcome reaches rebuild(); the direct call covers
    // services that are loaded already.
    m_states = m_services.listen([this](const ServiceState&) { rebuild(); });
    rebuild();
    // Loaded services are not fetched again.
    runDetached(m_services.fetchServices(false), QStringLiteral("the services of the customer display"));
}

ServiceFilterPresenter::Body ServiceFilterPresenter::body() const {
    const ServiceState state = m_services.state();
    if (std::holds_alternative<ServiceError>(state)) {
        return Body::Error;
    }
    return std::holds_alternative<ServiceLoaded>(state) ? Body::Options : Body::Loading;
}

QString ServiceFilterPresenter::errorText() const {
    // The local state must outlive the pointer taken into it below.
    const ServiceState state = m_services.state();
    const auto* error = std::get_if<ServiceError>(&state);
    return error != nullptr ? QStringLiteral("Couldn't load services.\n") + error->message : QString();
}

QVariantList ServiceFilterPresenter::tiles() const {
    QVariantList list;
    for (const CustomerServiceFilter filter : m_options.available) {
        list.append(QVariantMap{{QStringLiteral("label"), serviceFilterLabel(filter)},
                                {QStringLiteral("ticked"), m_options.ticked.contains(filter)}});
    }
    return list;
}

void ServiceFilterPresenter::toggle(int index) {
    if (index < 0 || index >= m_options.available.size()) {
        return;
    }
    const CustomerServiceFilter filter = m_options.available[index];
    // Starts from the ticked set as shown, so the first toggle unticks one of all: toggling index
    // 1 of three leaves 0 and 2. A filter appended at the end gets its proper place back in
    // rebuild().
    QList<CustomerServiceFilter> ticked = m_options.ticked;
    if (ticked.contains(filter)) {
        ticked.removeAll(filter);
    } else {
        ticked.append(filter);
    }
    m_stored = std::move(ticked);
    rebuild();
}

void ServiceFilterPresenter::retry() {
    runDetached(m_services.fetchServices(true), QStringLiteral("the services of the customer display"));
}

void ServiceFilterPresenter::show() {
    if (m_options.showEnabled && m_chosen) {
        m_chosen(m_options.ticked);
    }
}

void ServiceFilterPresenter::rebuild() {
    m_options = serviceFilterOptionsFor(m_services.services(), m_stored);
    // Sent even when the options are the same, because body and errorText depend on the cubit's
    // state and share this signal.
    Q_EMIT changed();
}

}  // namespace kds
