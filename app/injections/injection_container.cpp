/*
 * Registers the types the whole application shares in the process-wide container, then has the
 * session and order groups add theirs. Registration stores factories only: a factory runs at the
 * first lookup of its type and looks up what it needs in turn. Setup is guarded by one flag, so
 * the container is filled once and only the testing reset opens it again.
 */
#include "injections/injection_container.h"

#include "core/services/device_id_service.h"
#include "core/services/shared_preferences_service.h"
#include "injections/auth_injection_container.h"
#include "injections/order_injection_container.h"
#include "injections/service_locator.h"
#include "shared/data/datasources/service_remote_data_source.h"
#include "shared/data/repositories/service_repository_impl.h"
#include "shared/domain/usecases/get_services.h"
#include "shared/presentation/bloc/edit_mode_cubit.h"
#include "shared/presentation/bloc/kds_settings_cubit.h"
#include "shared/presentation/bloc/menu_summary_layout_cubit.h"
#include "shared/presentation/bloc/menu_summary_visibility_cubit.h"
#include "shared/presentation/bloc/selected_branch_cubit.h"
#include "shared/presentation/bloc/selected_category_kds_cubit.h"
#include "shared/presentation/bloc/selected_printer_group_cubit.h"
#include "shared/presentation/bloc/service_cubit.h"
#include "shared/presentation/bloc/ticket_text_scale_cubit.h"

#include <stdexcept>

namespace kds {

namespace {

// True from the start of the first setupContainer call until resetForTesting. It has no locking,
// so it relies on set-up and reset running on one thread.
bool s_containerSetUp = false;

}  // namespace

void InjectionContainer::setupContainer() {
    if (s_containerSetUp)
        throw std::logic_error("InjectionContainer::setupContainer runs once per process");
    // Set before any registration, so a set-up that throws halfway is not repeated over a
    // half-filled container: the next call throws std::logic_error until the container is reset.
    s_containerSetUp = true;

    // The global group has to come first, because the session group asks the container whether a
    // password encryptor is already registered and adds its own only if not. Lookups inside
    // factories don't depend on this order, since they run later, when all three groups are in
    // place.
    setupGlobalDependencies();
    AuthInjectionContainer::setup();
    OrderInjectionContainer::setup();
}

// Has no guard of its own: the once-only check is in setupContainer, so a direct call followed by
// setupContainer would register these types twice.
void InjectionContainer::setupGlobalDependencies() {
    // The group, in order, as its types are added to the application:
    //   SelectedBranchCubit, SelectedPrinterGroupCubit, SelectedCategoryKdsCubit,
    //   TicketTextScaleCubit, MenuSummaryVisibilityCubit, MenuSummaryLayoutCubit,
    //   KdsSettingsCubit (the four restore their first state from preferences in the factory),
    //   EditModeCubit, DeviceIdService,
    //   ServiceRemoteDataSource -> ServiceRemoteDataSourceImpl,
    //   ServiceRepository -> ServiceRepositoryImpl, GetServices, ServiceCubit.
    ServiceLocator& locator = serviceLocator();
    // The selection holders start from their default constructors and read no preferences, unlike
    // the four view settings below. Types of the other groups look up these same instances:
    // DataReloadCubit takes the selected branch and OrderBloc the selected category.
    locator.registerLazySingleton<SelectedBranchCubit>(
        [](ServiceLocator&) { return std::make_shared<SelectedBranchCubit>(); });
    locator.registerLazySingleton<SelectedPrinterGroupCubit>(
        [](ServiceLocator&) { return std::make_shared<SelectedPrinterGroupCubit>(); });
    locator.registerLazySingleton<SelectedCategoryKdsCubit>(
        [](ServiceLocator&) { return std::make_shared<SelectedCategoryKdsCubit>(); });
    // These four restore at first lookup, when the preferences are open, so a setting stored
    // before then is the one they start with; each writes back to the store it read.
    locator.registerLazySingleton<TicketTextScaleCubit>([](ServiceLocator&) {
        // Fetched inside the factory, not captured at registration, so the preferences are first
        // touched at lookup. The one pointer serves both the restore and the cubit.
        auto preferences = SharedPreferencesService::sharedInstance();
        return std::make_shared<TicketTextScaleCubit>(TicketTextScaleCubit::restore(*preferences), preferences);
    });
    locator.registerLazySingleton<MenuSummaryVisibilityCubit>([](ServiceLocator&) {
        auto preferences = SharedPreferencesService::sharedInstance();
        return std::make_shared<MenuSummaryVisibilityCubit>(MenuSummaryVisibilityCubit::restore(*preferences),
                                                            preferences);
    });
    locator.registerLazySingleton<MenuSummaryLayoutCubit>([](ServiceLocator&) {
        auto preferences = SharedPreferencesService::sharedInstance();
        return std::make_shared<MenuSummaryLayoutCubit>(MenuSummaryLayoutCubit::restore(*preferences), preferences);
    });
    locator.registerLazySingleton<KdsSettingsCubit>([](ServiceLocator&) {
        auto preferences = SharedPreferencesService::sharedInstance();
        return std::make_shared<KdsSettingsCubit>(KdsSettingsCubit::restore(*preferences), preferences);
    });
    locator.registerLazySingleton<EditModeCubit>([](ServiceLocator&) { return std::make_shared<EditModeCubit>(); });
    locator.registerLazySingleton<DeviceIdService>([](ServiceLocator&) { return std::make_shared<DeviceIdService>(); });
    // The services list: registered under the interfaces, so each lookup gets the implementation.
    locator.registerLazySingleton<ServiceRemoteDataSource>(
        [](ServiceLocator&) { return std::make_shared<ServiceRemoteDataSourceImpl>(); });
    locator.registerLazySingleton<ServiceRepository>(
        [](ServiceLocator& l) { return std::make_shared<ServiceRepositoryImpl>(l.get<ServiceRemoteDataSource>()); });
    locator.registerLazySingleton<GetServices>(
        [](ServiceLocator& l) { return std::make_shared<GetServices>(l.get<ServiceRepository>()); });
    // The first lookup of ServiceCubit builds the whole chain beneath it: GetServices, then
    // ServiceRepository, then ServiceRemoteDataSource. Each link names only the type below it, so
    // an implementation can be swapped at its own registration.
    locator.registerLazySingleton<ServiceCubit>(
        [](ServiceLocator& l) { return std::make_shared<ServiceCubit>(l.get<GetServices>()); });
}

// Both steps are needed: with the flag left set, setupContainer would throw, and with the
// container left filled, it would register every type a second time.
void InjectionContainer::resetForTesting() {
    serviceLocator().resetForTesting();
    s_containerSetUp = false;
}

}  // namespace kds
