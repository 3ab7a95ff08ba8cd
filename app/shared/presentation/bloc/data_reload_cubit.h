#pragma once

// The menu's "Reload data": fetches the branch's reference data again without signing
// out and, when that works, replaces the session, the branch selection and the services.

#include "core/state/cubit.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <variant>

namespace kds {

class ReloadData;
class SelectedBranchCubit;
class ServiceCubit;
class UserInformationCubit;

struct DataReloadInitial {
    bool operator==(const DataReloadInitial&) const = default;
};
struct DataReloadInProgress {
    bool operator==(const DataReloadInProgress&) const = default;
};
struct DataReloadSuccess {
    bool operator==(const DataReloadSuccess&) const = default;
};
struct DataReloadFailure {
    QString message;

    bool operator==(const DataReloadFailure&) const = default;
};

using DataReloadState = std::variant<DataReloadInitial, DataReloadInProgress, DataReloadSuccess, DataReloadFailure>;

class DataReloadCubit final : public Cubit<DataReloadState> {
    Q_OBJECT
    Q_PROPERTY(bool isReloading READ isReloading NOTIFY stateChanged)
    Q_PROPERTY(QString failureMessage READ failureMessage NOTIFY stateChanged)

public:
    static inline const QString notLoggedInMessage = QStringLiteral("You are not logged in");

    // Whether the device is offline; the default asks InternetConnectionStatusService.
    using OfflineCheck = std::function<bool()>;

    DataReloadCubit(std::shared_ptr<ReloadData> reloadData, std::shared_ptr<UserInformationCubit> userInformation,
                    std::shared_ptr<SelectedBranchCubit> selectedBranch, std::shared_ptr<ServiceCubit> services,
                    OfflineCheck isOffline = {}, QObject* parent = nullptr);

    // One reload at a time; nothing while offline. Every failure, an error the use case
    // raises included, ends in DataReloadFailure.
    QCoro::Task<void> reload();

    [[nodiscard]] bool isReloading() const { return std::holds_alternative<DataReloadInProgress>(state()); }
    [[nodiscard]] QString failureMessage() const;

private:
    std::shared_ptr<ReloadData> m_reloadData;
    std::shared_ptr<UserInformationCubit> m_userInformation;
    std::shared_ptr<SelectedBranchCubit> m_selectedBranch;
    std::shared_ptr<ServiceCubit> m_services;
    OfflineCheck m_isOffline;
};

}  // namespace kds
