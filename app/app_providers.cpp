/*
 * Gives the shared state holders of the dependency container a name each, so that QML can ask for
 * one by text and C++ can list them. A static table pairs every name with two small functions, one
 * that takes the holder from the container and one that asks whether it has been built. holder()
 * searches the table and runs the first function, while built() runs only the second, so listing
 * builds nothing. The table keeps no holders: it is shared by every AppProviders, and the
 * container reference in each object decides where the instances come from.
 */
#include "app_providers.h"

#include "features/auth/presentation/bloc/auth_login_bloc.h"
#include "features/orders/presentation/bloc/order_bloc.h"
#include "features/orders/presentation/bloc/order_pagination_cubit.h"
#include "features/orders/presentation/bloc/order_search_cubit.h"
#include "features/orders/presentation/bloc/order_selection_manager_cubit.h"
#include "features/orders/presentation/bloc/order_sort_cubit.h"
#include "features/orders/presentation/bloc/show_completed_cubit.h"
#include "shared/presentation/bloc/data_reload_cubit.h"
#include "shared/presentation/bloc/edit_mode_cubit.h"
#include "shared/presentation/bloc/kds_settings_cubit.h"
#include "shared/presentation/bloc/menu_summary_layout_cubit.h"
#include "shared/presentation/bloc/menu_summary_visibility_cubit.h"
#include "shared/presentation/bloc/selected_branch_cubit.h"
#include "shared/presentation/bloc/selected_category_kds_cubit.h"
#include "shared/presentation/bloc/selected_printer_group_cubit.h"
#include "shared/presentation/bloc/service_cubit.h"
#include "shared/presentation/bloc/ticket_text_scale_cubit.h"
#include "shared/presentation/bloc/user_information_cubit.h"

#include <QLoggingCategory>
#include <QQmlEngine>

#include <algorithm>

namespace kds {
namespace {

Q_LOGGING_CATEGORY(lcProviders, "kds.app.providers")

template <class T>
AppProviders::Provider providerOf(const char* name) {
    // Nothing checks the text against T, so the two must be kept matching by hand in the table.
    // Neither lambda captures anything; the locator arrives at call time, which lets one static
    // table serve more than one container. The declared return type converts to
    // shared_ptr<QObject>, so T must derive from QObject.
    return {QString::fromLatin1(name),
            [](ServiceLocator& locator) -> std::shared_ptr<QObject> { return locator.get<T>(); },
            [](const ServiceLocator& locator) { return locator.isBuilt<T>(); }};
}

}  // namespace

// The locator is kept by reference and must outlive this object.
AppProviders::AppProviders(ServiceLocator& locator, QObject* parent) : QObject(parent), m_locator(locator) {}

const QList<AppProviders::Provider>& AppProviders::providers() {
    // Filled on the first call and kept until the process ends, so the returned reference stays
    // good.
    static const QList<Provider> all{
        providerOf<AuthLoginBloc>("AuthLoginBloc"),
        providerOf<SelectedBranchCubit>("SelectedBranchCubit"),
        providerOf<OrderBloc>("OrderBloc"),
        providerOf<OrderSearchCubit>("OrderSearchCubit"),
        providerOf<OrderSelectionManagerCubit>("OrderSelectionManagerCubit"),
        providerOf<OrderPaginationCubit>("OrderPaginationCubit"),
        providerOf<ShowCompletedCubit>("ShowCompletedCubit"),
        providerOf<UserInformationCubit>("UserInformationCubit"),
        providerOf<SelectedPrinterGroupCubit>("SelectedPrinterGroupCubit"),
        providerOf<SelectedCategoryKdsCubit>("SelectedCategoryKdsCubit"),
        providerOf<ServiceCubit>("ServiceCubit"),
        providerOf<OrderSortCubit>("OrderSortCubit"),
        providerOf<DataReloadCubit>("DataReloadCubit"),
        providerOf<TicketTextScaleCubit>("TicketTextScaleCubit"),
        providerOf<KdsSettingsCubit>("KdsSettingsCubit"),
        providerOf<MenuSummaryVisibilityCubit>("MenuSummaryVisibilityCubit"),
        providerOf<MenuSummaryLayoutCubit>("MenuSummaryLayoutCubit"),
        providerOf<EditModeCubit>("EditModeCubit"),
    };
    return all;
}

QStringList AppProviders::names() {
    QStringList names;
    for (const Provider& provider : providers()) {
        names.append(provider.name);
    }
    return names;
}

QObject* AppProviders::holder(const QString& name) const {
    const QList<Provider>& all = providers();
    // The match is exact and case-sensitive: "orderBloc" does not find "OrderBloc".
    const auto found = std::find_if(all.cbegin(), all.cend(), [&](const Provider& p) { return p.name == name; });
    if (found == all.cend()) {
        return nullptr;
    }
    try {
        // The shared_ptr from take() is gone at the end of this statement, so the raw pointer
        // relies on the container's own reference. Without the ownership call below, the QML
        // engine could treat a parentless object returned from an invokable as its own and
        // garbage-collect it.
        QObject* const instance = found->take(m_locator).get();
        // The container keeps it; QML only reads it.
        QQmlEngine::setObjectOwnership(instance, QQmlEngine::CppOwnership);
        return instance;
    } catch (const std::exception& error) {
        // Nothing may leave a call from QML; a holder that cannot be built is a fault of
        // the wiring, and the screen gets none.
        qCCritical(lcProviders) << "The provider" << name << "has no holder:" << error.what();
        return nullptr;
    }
}

QStringList AppProviders::built() const {
    QStringList names;
    for (const Provider& provider : providers()) {
        // A holder first read after this call appears only in a later list.
        if (provider.isBuilt(m_locator)) {
            names.append(provider.name);
        }
    }
    return names;
}

}  // namespace kds
