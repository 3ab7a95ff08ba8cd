#include "shared/presentation/bloc/data_reload_cubit.h"

#include "core/services/internet_connection_status_service.h"
#include "core/state/detached.h"
#include "features/auth/domain/usecases/reload_data.h"
#include "shared/presentation/bloc/selected_branch_cubit.h"
#include "shared/presentation/bloc/service_cubit.h"
#include "shared/presentation/bloc/user_information_cubit.h"

#include <QLoggingCategory>

#include <exception>
#include <stdexcept>
#include <utility>

namespace kds {

namespace {

Q_LOGGING_CATEGORY(lcDataReload, "kds.reload")

bool deviceIsOffline() {
    return InternetConnectionStatusService::instance().isOffline();
}

// Configures the session from the reloaded data; nobody waits for it, so its failure is
// only logged.
QCoro::Task<void> configureSession(std::shared_ptr<UserInformationCubit> userInformation, LoginDataEntity data) {
    auto configuring =
        userInformation->configureUserInformation(data.user, data.branch, data.printerGroups, data.notes, data.config,
                                                  data.courseAliases, data.categoriesKds, data.categories, data.areas);
    auto configured = co_await std::move(configuring);
    if (!configured) {
        qCWarning(lcDataReload).noquote() << "The reloaded session was not set up:" << configured.error().message;
    }
}

}  // namespace

DataReloadCubit::DataReloadCubit(std::shared_ptr<ReloadData> reloadData,
                                 std::shared_ptr<UserInformationCubit> userInformation,
                                 std::shared_ptr<SelectedBranchCubit> selectedBranch,
                                 std::shared_ptr<ServiceCubit> services, OfflineCheck isOffline, QObject* parent)
    : Cubit(DataReloadInitial{}, parent),
      m_reloadData(std::move(reloadData)),
      m_userInformation(std::move(userInformation)),
      m_selectedBranch(std::move(selectedBranch)),
      m_services(std::move(services)),
      m_isOffline(isOffline ? std::move(isOffline) : OfflineCheck(&deviceIsOffline)) {
    if (!m_reloadData || !m_userInformation || !m_selectedBranch || !m_services) {
        throw std::invalid_argument("DataReloadCubit needs ReloadData and the session, branch and service holders");
    }
}

QCoro::Task<void> DataReloadCubit::reload() {
    if (std::holds_alternative<DataReloadInProgress>(state())) {
        co_return;
    }
    if (m_isOffline()) {
        co_return;
    }
    const UserInformationState session = m_userInformation->state();
    const auto* defined = definedSession(session);
    if (!defined) {
        emit(DataReloadFailure{notLoggedInMessage});
        co_return;
    }

    const Liveness live = liveness();
    emit(DataReloadInProgress{});
    const std::shared_ptr<ReloadData> reloadData = m_reloadData;
    const QString userName = defined->user.username.value_or(QString());
    Result<LoginDataEntity> reloaded;
    try {
        auto result = co_await reloadData->call(userName);
        reloaded = std::move(result);
    } catch (const std::exception& error) {
        // The use case passes some errors on as they are (an unknown branch time zone, a
        // payload of the wrong shape): they are failures of the reload like any other.
        reloaded = std::unexpected(Failure::unknown(QString::fromUtf8(error.what())));
    } catch (...) {
        reloaded = std::unexpected(Failure::unknown(QStringLiteral("Failed to reload data")));
    }
    if (!live.isLive()) {
        co_return;
    }
    if (!reloaded) {
        qCWarning(lcDataReload).noquote() << "Reload failed:" << reloaded.error().message;
        emit(DataReloadFailure{reloaded.error().message});
        co_return;
    }

    const LoginDataEntity data = *reloaded;
    runDetached(configureSession(m_userInformation, data), QStringLiteral("setting up the reloaded session"));
    m_selectedBranch->selectBranch(data.branch);
    const std::shared_ptr<ServiceCubit> services = m_services;
    try {
        co_await services->fetchServices(true);
    } catch (const std::exception& error) {
        qCWarning(lcDataReload).noquote() << "Refetching the services failed:" << error.what();
    }
    if (!live.isLive()) {
        co_return;
    }
    emit(DataReloadSuccess{});
}

QString DataReloadCubit::failureMessage() const {
    const DataReloadState current = state();
    if (const auto* failure = std::get_if<DataReloadFailure>(&current)) {
        return failure->message;
    }
    return {};
}

}  // namespace kds
