#include "injections/auth_injection_container.h"

#include "core/services/preferences_encryption_key_store.h"
#include "core/theme/app_color.h"
#include "core/time/app_time.h"
#include "core/utils/password_encryptor_util.h"
#include "core/widgets/snack_bar_service.h"
#include "features/auth/data/datasources/auth_remote_data_source.h"
#include "features/auth/data/repositories/auth_repository_impl.h"
#include "features/auth/domain/usecases/auth_check_branches.h"
#include "features/auth/domain/usecases/auth_login.h"
#include "features/auth/domain/usecases/auth_logout.h"
#include "features/auth/domain/usecases/reload_data.h"
#include "features/auth/presentation/bloc/auth_login_bloc.h"
#include "features/orders/data/snapshot/order_snapshot_board_codec.h"
#include "features/orders/presentation/bloc/order_bloc.h"
#include "injections/service_locator.h"
#include "shared/data/datasources/offline_session_store.h"
#include "shared/presentation/bloc/data_reload_cubit.h"
#include "shared/presentation/bloc/selected_branch_cubit.h"
#include "shared/presentation/bloc/service_cubit.h"
#include "shared/presentation/bloc/user_information_cubit.h"
#include "shared/utils/offline_session_saver.h"

#include <QLoggingCategory>

#include <optional>

namespace kds {

namespace {

Q_LOGGING_CATEGORY(lcSessionWiring, "kds.injections")

// --- Sign-in: data source, repository, use cases and the sign-in state machine -------

// The one password encryptor of the process, shared by the sign-in state machine (which
// encrypts) and the repository (which decrypts): one instance means one key generation on
// first use, never two racing ones. Left to the global group when that registers it.
void registerPasswordEncryptor(ServiceLocator& locator) {
    if (locator.isRegistered<PasswordEncryptorUtil>()) {
        return;
    }
    locator.registerLazySingleton<PasswordEncryptorUtil>([](ServiceLocator&) {
        return std::make_shared<PasswordEncryptorUtil>(std::make_shared<PreferencesEncryptionKeyStore>());
    });
}

void registerSignIn(ServiceLocator& locator) {
    registerPasswordEncryptor(locator);
    locator.registerLazySingleton<AuthRemoteDataSource>(
        [](ServiceLocator&) { return std::make_shared<AuthRemoteDataSourceImpl>(); });
    locator.registerLazySingleton<AuthRepository>([](ServiceLocator& l) {
        return std::make_shared<AuthRepositoryImpl>(l.get<AuthRemoteDataSource>(), l.get<PasswordEncryptorUtil>());
    });
    locator.registerLazySingleton<AuthLogin>(
        [](ServiceLocator& l) { return std::make_shared<AuthLogin>(l.get<AuthRepository>()); });
    locator.registerLazySingleton<AuthLogout>(
        [](ServiceLocator& l) { return std::make_shared<AuthLogout>(l.get<AuthRepository>()); });
    locator.registerLazySingleton<AuthCheckBranches>(
        [](ServiceLocator& l) { return std::make_shared<AuthCheckBranches>(l.get<AuthRepository>()); });
    locator.registerLazySingleton<ReloadData>(
        [](ServiceLocator& l) { return std::make_shared<ReloadData>(l.get<AuthRepository>()); });
}

void registerSignInStateMachine(ServiceLocator& locator) {
    locator.registerLazySingleton<AuthLoginBloc>([](ServiceLocator& l) {
        return std::make_shared<AuthLoginBloc>(l.get<AuthLogin>(), l.get<AuthCheckBranches>(),
                                               l.get<OfflineSessionStore>(), l.get<PasswordEncryptorUtil>());
    });
}

// --- Offline sessions and the session holders ----------------------------------------

// The board on screen, for the saver: the board's lists while its state holder shows a
// board; none while it loads or has failed, and none before any screen has asked for the
// board (reading it here must not start it). With none, a save keeps the board saved before.
std::optional<OfflineBoard> boardOnScreen() {
    const ServiceLocator& locator = serviceLocator();
    if (!locator.isBuilt<OrderBloc>()) {
        return std::nullopt;
    }
    const OrderState state = serviceLocator().get<OrderBloc>()->state();
    const OrderLoaded* board = loadedBoard(state);
    if (board == nullptr) {
        return std::nullopt;
    }
    return offlineBoardOf(board->loadedInitialOrders(), board->loadedInitialHoldOrders(),
                          board->loadedInitialRecentOrders());
}

QCoro::Task<void> saveBeforeLogout(std::shared_ptr<OfflineSessionSaver> saver, UserInformationDefinedState session) {
    auto saved = co_await saver->save(std::move(session));
    if (!saved) {
        qCWarning(lcSessionWiring).noquote() << "The session was not saved before logout:" << saved.error().message;
    }
}

void registerOfflineSessionsAndHolders(ServiceLocator& locator) {
    // Built with the board snapshot codec, so a save writes the board on screen and an
    // offline resume shows it again.
    locator.registerLazySingleton<OfflineSessionStore>([](ServiceLocator&) {
        return std::make_shared<OfflineSessionStore>(OfflineSessionStore::kIterations,
                                                     std::make_shared<HiveOfflineSessionStorage>(),
                                                     std::make_shared<const OrderSnapshotBoardCodec>());
    });
    locator.registerLazySingleton<OfflineSessionSaver>([](ServiceLocator& l) {
        OfflineSessionSaver::Dependencies dependencies;
        dependencies.store = l.get<OfflineSessionStore>();
        dependencies.state = [] { return serviceLocator().get<UserInformationCubit>()->state(); };
        dependencies.board = &boardOnScreen;
        dependencies.scheduler = appScheduler();
        dependencies.clock = appClock();
        dependencies.reportFailure = [](const QString& message) { MySnackBar::show(message, AppColor::redColor()); };
        return std::make_shared<OfflineSessionSaver>(std::move(dependencies));
    });
    locator.registerLazySingleton<UserInformationCubit>([](ServiceLocator& l) {
        UserInformationCubit::Dependencies dependencies;
        dependencies.authLogout = l.get<AuthLogout>();
        dependencies.beforeLogout = [](UserInformationDefinedState session) {
            return saveBeforeLogout(serviceLocator().get<OfflineSessionSaver>(), std::move(session));
        };
        return std::make_shared<UserInformationCubit>(std::move(dependencies));
    });
}

void registerDataReload(ServiceLocator& locator) {
    locator.registerLazySingleton<DataReloadCubit>([](ServiceLocator& l) {
        return std::make_shared<DataReloadCubit>(l.get<ReloadData>(), l.get<UserInformationCubit>(),
                                                 l.get<SelectedBranchCubit>(), l.get<ServiceCubit>());
    });
}

}  // namespace

void AuthInjectionContainer::setup() {
    ServiceLocator& locator = serviceLocator();
    // Sign-in data source, repository and use cases: AuthRemoteDataSource, AuthRepository,
    // AuthLogin, AuthLogout, AuthCheckBranches, ReloadData.
    registerSignIn(locator);

    // Offline session store and saver, and the session holder.
    registerOfflineSessionsAndHolders(locator);

    // AuthLoginBloc.
    registerSignInStateMachine(locator);

    // Data reload.
    registerDataReload(locator);
}

}  // namespace kds
