#pragma once

// The application's shared state holders as the root view provides them to every screen:
// eighteen entries, in a fixed order, each taking its holder from the dependency container
// the first time a screen reads it (so none is built before then). C++ presenters take
// them with get<T>(); QML reads them by name with holder("OrderSortCubit").
//
//    1 AuthLoginBloc               7 ShowCompletedCubit         13 DataReloadCubit
//    2 SelectedBranchCubit         8 UserInformationCubit       14 TicketTextScaleCubit
//    3 OrderBloc                   9 SelectedPrinterGroupCubit  15 KdsSettingsCubit
//    4 OrderSearchCubit           10 SelectedCategoryKdsCubit   16 MenuSummaryVisibilityCubit
//    5 OrderSelectionManagerCubit 11 ServiceCubit               17 MenuSummaryLayoutCubit
//    6 OrderPaginationCubit       12 OrderSortCubit             18 EditModeCubit

// moc cannot read the container's header (it stops at <concepts>).
#ifndef Q_MOC_RUN
#include "injections/service_locator.h"
#endif

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace kds {

class ServiceLocator;

class AppProviders final : public QObject {
    Q_OBJECT

public:
    struct Provider {
        QString name;
        std::function<std::shared_ptr<QObject>(ServiceLocator&)> take;
        std::function<bool(const ServiceLocator&)> isBuilt;
    };

    explicit AppProviders(ServiceLocator& locator, QObject* parent = nullptr);

    // The entries in their order.
    [[nodiscard]] static const QList<Provider>& providers();
    [[nodiscard]] static QStringList names();

#ifndef Q_MOC_RUN
    template <class T>
    [[nodiscard]] std::shared_ptr<T> get() const {
        return m_locator.get<T>();
    }
#endif

    // The holder of that name, taken from the container on first read; null (and logged)
    // for a name that is not provided or a holder the container cannot build.
    Q_INVOKABLE QObject* holder(const QString& name) const;
    // The names of the holders the container has built so far, in the providers' order.
    [[nodiscard]] QStringList built() const;

private:
    ServiceLocator& m_locator;
};

}  // namespace kds
