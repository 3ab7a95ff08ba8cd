#pragma once

// The HTTP side of signing in: the two sign-in calls, the preload of the branch's reference
// data that follows every sign-in with tokens (also run alone for a data reload), and the
// signature of the private realtime channel. Stateless; every call goes through APIService.
//
// Errors are thrown, for the repository to turn into failures:
//   ServerException   a bad status, a missing body or a missing result, with the texts below;
//   HttpClientError   passed through as APIService raised it (no answer, a time-out, a status
//                     the client refused), so that a server that did not answer can be told
//                     from one that refused;
//   ModelReadError    a payload of the wrong shape;
//   UnknownException  every failure of broadcastAuthentication (status code 500).
//
// Neither the password nor the Basic authorisation value nor a token is ever logged.

#include "shared/data/models/branch_model.h"
#include "shared/data/models/login_data_model.h"
#include "shared/data/models/table_model.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <memory>
#include <utility>
#include <variant>

namespace kds {

class APIService;
struct ApiResponse;

// The answer of the first sign-in step: the user's branches in the server's order, or the
// signed-in session's data for a user with one branch.
class SignInAnswerModel {
public:
    explicit SignInAnswerModel(QList<BranchModel> branches) : m_value(std::move(branches)) {}
    explicit SignInAnswerModel(LoginDataModel loginData) : m_value(std::move(loginData)) {}

    [[nodiscard]] bool isBranchList() const { return std::holds_alternative<QList<BranchModel>>(m_value); }
    // Only for the side the answer holds.
    [[nodiscard]] const QList<BranchModel>& branches() const { return std::get<QList<BranchModel>>(m_value); }
    [[nodiscard]] const LoginDataModel& loginData() const { return std::get<LoginDataModel>(m_value); }

    bool operator==(const SignInAnswerModel&) const = default;

private:
    std::variant<QList<BranchModel>, LoginDataModel> m_value;
};

class AuthRemoteDataSource {
public:
    virtual ~AuthRemoteDataSource() = default;

    // POST "auth/login" with the Basic credential: the branch list when the answer carries
    // "branch_", else the tokens and the preload.
    virtual QCoro::Task<SignInAnswerModel> handleMultiBranchLogin(QString userName, QString password) = 0;
    // POST "auth/login" with the Basic credential and {"branch": id}: the tokens and the preload.
    virtual QCoro::Task<LoginDataModel> login(QString userName, QString password, qint64 branchId) = 0;
    // The preload: the nine reference-data fetches, run together, with the access token.
    virtual QCoro::Task<LoginDataModel> buildLoginData(QString accessToken, QString refreshToken, QString userName) = 0;
    // GET "broadcasting/auth": the channel signature, "" when the server sends none.
    virtual QCoro::Task<QString> broadcastAuthentication(QString accessToken, QString channelName,
                                                         QString socketId) = 0;
};

using AuthRemoteDataSourcePtr = std::shared_ptr<AuthRemoteDataSource>;

class AuthRemoteDataSourceImpl final : public AuthRemoteDataSource {
public:
    // Over the process-wide APIService, asked at every call.
    AuthRemoteDataSourceImpl() = default;
    explicit AuthRemoteDataSourceImpl(std::shared_ptr<APIService> api) : m_api(std::move(api)) {}

    QCoro::Task<SignInAnswerModel> handleMultiBranchLogin(QString userName, QString password) override;
    QCoro::Task<LoginDataModel> login(QString userName, QString password, qint64 branchId) override;
    QCoro::Task<LoginDataModel> buildLoginData(QString accessToken, QString refreshToken, QString userName) override;
    QCoro::Task<QString> broadcastAuthentication(QString accessToken, QString channelName, QString socketId) override;

    // "Basic " and the base64 of the UTF-8 of "user:password", as HTTP Basic authentication has it.
    [[nodiscard]] static QString basicCredential(const QString& userName, const QString& password);

private:
    [[nodiscard]] APIService& api() const;

    QCoro::Task<LoginDataModel> getPreloadData(ApiResponse response, QString userName);
    QCoro::Task<std::optional<ApiResponse>> fetch(QString endpoint, QString accessToken);

    QCoro::Task<BranchModel> getCurrentBranch(QString accessToken);
    QCoro::Task<QList<PrinterGroupModel>> getPrinterGroup(QString accessToken);
    QCoro::Task<ConfigModel> getConfig(QString accessToken);
    QCoro::Task<QList<NoteModel>> getNotes(QString accessToken);
    QCoro::Task<QList<CourseAliasModel>> getCourseAlias(QString accessToken);
    QCoro::Task<QList<CategoryKdsModel>> getCategoriesKds(QString accessToken);
    QCoro::Task<QList<CategoryModel>> getCategories(QString accessToken);
    QCoro::Task<QList<AreaModel>> getArea(QString accessToken);
    QCoro::Task<QList<TableModel>> getTables(QString accessToken);

    std::shared_ptr<APIService> m_api;
};

}  // namespace kds
