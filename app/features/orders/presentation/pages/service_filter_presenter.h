#pragma once

// The choice of services before the customer pick-up display opens (the "Customer Display"
// dialog): one tick box for each customer-display filter that the branch's services fall
// under, all ticked at first, and "Show", which closes the dialog with the ticked set.
//
// serviceFilterOptionsFor decides from the loaded services and the ticked set stored so far
// (none until the first toggle): the available filters in declaration order, which are
// ticked (the stored set trimmed to the available ones, or all of them before the first
// toggle), whether "Show" is enabled (something ticked, or nothing available, which shows
// every order) and whether the no-services line shows.
//
// ServiceFilterPresenter follows ServiceCubit and reads, for QML:
//   body          Body: Loading, Error or Options
//   errorText     "Couldn't load services.\n" and the failure's message
//   tiles         a list of {label, ticked}
//   showEnabled, noServices
// and takes toggle(index), retry() (a forced fetch) and show() (the ticked set to its
// callback, when enabled).

#include "core/enums/enums.h"
#include "core/state/state_holder.h"
#include "shared/presentation/bloc/service_cubit.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>

#include <functional>
#include <optional>

namespace kds {

struct ServiceFilterOptions {
    QList<CustomerServiceFilter> available;
    QList<CustomerServiceFilter> ticked;
    bool showEnabled = false;
    bool noServices = false;

    bool operator==(const ServiceFilterOptions&) const = default;
};

[[nodiscard]] ServiceFilterOptions serviceFilterOptionsFor(const QList<ServiceEntity>& services,
                                                           const std::optional<QList<CustomerServiceFilter>>& stored);
// "Dine In", "Take Away", "Delivery", "General".
[[nodiscard]] QString serviceFilterLabel(CustomerServiceFilter filter);

class ServiceFilterPresenter final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString prompt READ prompt CONSTANT)
    Q_PROPERTY(Body body READ body NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(QString retryLabel READ retryLabel CONSTANT)
    Q_PROPERTY(QVariantList tiles READ tiles NOTIFY changed)
    Q_PROPERTY(bool showEnabled READ showEnabled NOTIFY changed)
    Q_PROPERTY(bool noServices READ noServices NOTIFY changed)
    Q_PROPERTY(QString noServicesText READ noServicesText CONSTANT)
    Q_PROPERTY(QString showLabel READ showLabel CONSTANT)

public:
    enum class Body { Loading, Error, Options };
    Q_ENUM(Body)

    using Chosen = std::function<void(QList<CustomerServiceFilter>)>;

    // The cubit must outlive the presenter; chosen gets the ticked set on "Show".
    ServiceFilterPresenter(ServiceCubit& services, Chosen chosen, QObject* parent = nullptr);

    [[nodiscard]] static QString title() { return QStringLiteral("Customer Display"); }
    [[nodiscard]] static QString prompt() {
        return QStringLiteral("Choose which orders appear on the customer display.");
    }
    [[nodiscard]] Body body() const;
    [[nodiscard]] QString errorText() const;
    [[nodiscard]] static QString retryLabel() { return QStringLiteral("Retry"); }
    [[nodiscard]] QVariantList tiles() const;
    [[nodiscard]] bool showEnabled() const { return m_options.showEnabled; }
    [[nodiscard]] bool noServices() const { return m_options.noServices; }
    [[nodiscard]] static QString noServicesText() {
        return QStringLiteral("No services are set up for this branch yet, so the display will show every order.");
    }
    [[nodiscard]] static QString showLabel() { return QStringLiteral("Show"); }
    [[nodiscard]] const ServiceFilterOptions& options() const { return m_options; }

    Q_INVOKABLE void toggle(int index);
    Q_INVOKABLE void retry();
    Q_INVOKABLE void show();

Q_SIGNALS:
    void changed();

private:
    void rebuild();

    ServiceCubit& m_services;
    Chosen m_chosen;
    std::optional<QList<CustomerServiceFilter>> m_stored;
    ServiceFilterOptions m_options;
    Subscription m_states;
};

}  // namespace kds
