/*
 * Signs a user in over HTTP and gathers the reference data a session starts with. The sign-in
 * calls send a Basic credential; the first step may answer with a branch list, which goes straight
 * back, while an answer with tokens goes through getPreloadData to buildLoginData. That starts
 * nine GET calls together, each wrapped in settle, and builds one LoginDataModel once they have
 * all ended. The helpers at the top hold the common rules for judging a status and reading
 * "result". The member coroutines reach the object through this, so it must outlive their tasks.
 */
#include "features/auth/data/datasources/auth_remote_data_source.h"

#include "core/errors/exceptions.h"
#include "core/errors/http_client_error.h"
#include "core/json/json.h"
#include "core/services/api_service.h"
#include "core/utils/response_util.h"
#include "shared/data/models/model_read_error.h"

#include <QLoggingCategory>

#include <exception>
#include <optional>

namespace kds {

namespace {

// Used by getTables alone, the one fetch that logs its failure instead of throwing it.
Q_LOGGING_CATEGORY(lcAuthRemote, "kds.auth.remote")

constexpr int kUnknownStatus = 500;

// The server answered: a response with a status from 200 to 300 and a JSON body.
bool isAnswered(const std::optional<ApiResponse>& response) {
    // The order matters: the empty response is ruled out before it is dereferenced. Both ends of
    // the range count, so 300 passes and 301 does not; a 204 without a body is not an answer
    // either.
    return response && response->statusCode >= 200 && response->statusCode <= 300 && response->data().has_value();
}

QString statusText(const std::optional<ApiResponse>& response) {
    // Ends the error texts: a 404 on the note call reads "Failed to fetch notes, invalid response
    // status code: 404", a call without a response ends in "null".
    return response ? QString::number(response->statusCode) : QStringLiteral("null");
}

std::optional<int> statusCodeOf(const std::optional<ApiResponse>& response) {
    // The explicit optional gives both branches a common type. Without a response the exception
    // carries no status code, rather than a made-up number.
    return response ? std::optional<int>(response->statusCode) : std::nullopt;
}

// Throws the ServerException of a call that was not answered: prefix and the status (or "null").
void ensureAnswered(const std::optional<ApiResponse>& response, const char* prefix) {
    // Once this returns, the response is present and has a body, so callers may dereference both
    // response and response->data(). A 200 without a body throws too, with 200 as its status.
    if (!isAnswered(response)) {
        throw ServerException(QString::fromLatin1(prefix) + statusText(response), statusCodeOf(response));
    }
}

// The login result object: "result" of the body, which must be a map.
JsonValue resultOrThrow(const ApiResponse& response) {
    // The body is tested here again, so this function does not depend on ensureAnswered having
    // run. getPreloadData calls it without that check of its own.
    const std::optional<JsonValue> body = response.data();
    if (body) {
        if (const auto result = jsonField(*body, "result"); result && result->is_object()) {
            return *result;
        }
    }
    // The server's own error message wins over the fixed text when the body holds one. The status
    // is passed on as it came, so a 200 answer whose "result" is a list gives a ServerException
    // with status 200.
    throw ServerException(
        ResponseUtil::apiErrorMessage(body).value_or(QStringLiteral("Login response is missing the result payload")),
        response.statusCode);
}

// A keyed map of records under "result", in the map's "ordinal" order; an absent (or null)
// result is an empty list, a result of another kind a payload of the wrong shape.
template <class Model, class Reader>
QList<Model> readKeyedResult(const JsonValue& body, Reader reader, const char* what) {
    // Model appears only in the return type and cannot be deduced, so callers must name it; Reader
    // follows from the argument. The text in what serves the error message only.
    const auto result = jsonField(body, "result");
    if (!result) {
        return {};
    }
    const auto map = asObject(*result);
    if (!map) {
        throw ModelReadError(QStringLiteral("The %1 payload is not a map of records").arg(QLatin1String(what)));
    }
    return ResponseUtil::parseOrdinalMap(*map, reader);
}

// The single record under "result"; a missing or null result is not a record.
JsonValue resultRecord(const JsonValue& body, const char* what) {
    // Stricter than readKeyedResult, where a missing result is an empty list: the branch and the
    // kitchen configuration are single records, so without one the fetch fails. The kind of the
    // value is not checked here but left to the model's reader.
    const auto result = jsonField(body, "result");
    if (!result) {
        throw ModelReadError(QStringLiteral("The %1 payload holds no record").arg(QLatin1String(what)));
    }
    return *result;
}

// The KDS category tree: every record's "CategoryKDS_" holds its children, keyed the same
// way, to any depth. Top-level nodes are not sub-categories; every node below them is.
QList<CategoryKdsModel> parseCategories(JsonObject map, bool topLevel) {
    // Works depth first: a record's children are complete before the record itself is built. For a
    // top-level A holding B, the call for A runs parseCategories on {B} with topLevel false, so B
    // gets copyWith(true), and A then gets copyWith(false).
    return ResponseUtil::parseOrdinalMap(map, [topLevel](const JsonValue& record) {
        QList<CategoryKdsEntity> children;
        // A record whose "CategoryKDS_" is absent or not a map becomes a leaf; it does not fail
        // the tree. This is also what ends the recursion.
        if (const auto childField = jsonField(record, "CategoryKDS_")) {
            if (const auto childMap = asObject(*childField)) {
                for (const CategoryKdsModel& child : parseCategories(*childMap, false)) {
                    children.append(child.copyWith(true));
                }
            }
        }
        return CategoryKdsModel::fromMapParent(record, std::move(children)).copyWith(!topLevel);
    });
}

// The first failure among fetches that run together, in the order they failed.
struct FirstFailure {
    // Null as long as nothing has failed. There is no lock around it, so the fetches that share it
    // must resume on one thread.
    std::exception_ptr error;
};

// Awaits task and keeps its value; a failure is recorded (when it is the first) instead of
// thrown, so that every fetch runs to its end before the preload decides.
template <class T>
QCoro::Task<std::optional<T>> settle(QCoro::Task<T> task, std::shared_ptr<FirstFailure> first) {
    // Stays empty only when the fetch threw, and then first->error is set. buildLoginData relies
    // on this pairing when it dereferences the nine values. Both parameters are taken by value, so
    // the coroutine keeps the task and the shared record alive while it is suspended.
    std::optional<T> value;
    try {
        auto fetched = co_await task;
        value.emplace(std::move(fetched));
    } catch (...) {
        if (!first->error) {
            // current_exception keeps the exception object alive after the handler ends, with its
            // type intact, so the rethrow in buildLoginData can still be told apart by type.
            first->error = std::current_exception();
        }
    }
    co_return value;
}

}  // namespace

QString AuthRemoteDataSourceImpl::basicCredential(const QString& userName, const QString& password) {
    // User "a" with password "b" gives "a:b" and so "Basic YTpi". UTF-8 keeps characters outside
    // Latin-1 intact, and base64 text is pure ASCII, so fromLatin1 loses nothing. HTTP Basic
    // splits at the first colon, so a user name must not contain one, while a password may.
    const QByteArray pair = (userName + u':' + password).toUtf8();
    return QStringLiteral("Basic ") + QString::fromLatin1(pair.toBase64());
}

APIService& AuthRemoteDataSourceImpl::api() const {
    // An instance given at construction wins and is kept alive by m_api; otherwise the
    // process-wide one is looked up anew, so nothing is cached between calls.
    return m_api ? *m_api : APIService::instance();
}

QCoro::Task<SignInAnswerModel> AuthRemoteDataSourceImpl::handleMultiBranchLogin(QString userName, QString password) {
    ApiRequestOptions options;
    options.authorizationBase = basicCredential(userName, password);
    // Must follow basicCredential, which needs the text, and come before the co_await, so that
    // this coroutine does not hold the plain password while the request is pending. The credential
    // in options still contains it in encoded form.
    password.clear();
    auto response = co_await api().request(QStringLiteral("auth/login"), APIMethodType::post, std::move(options));
    ensureAnswered(response, "Failed to login, invalid response status code: ");
    const JsonValue result = resultOrThrow(*response);

    // "branch_" present and not null: the user must choose; no tokens are read.
    if (const auto branches = jsonField(result, "branch_")) {
        // From here the answer is taken as a branch list and nothing else: a "branch_" of the
        // wrong kind throws and does not fall back to the tokens.
        const auto map = asObject(*branches);
        if (!map) {
            throw ModelReadError(QStringLiteral("The branch list of the login answer is not a map of records"));
        }
        SignInAnswerModel answer(ResponseUtil::parseOrdinalMap(*map, &BranchModel::fromMap));
        co_return answer;
    }
    // getPreloadData takes the response by value, so its coroutine owns a copy and does not depend
    // on this local.
    auto loginData = co_await getPreloadData(*response, std::move(userName));
    SignInAnswerModel answer(std::move(loginData));
    co_return answer;
}

QCoro::Task<LoginDataModel> AuthRemoteDataSourceImpl::login(QString userName, QString password, qint64 branchId) {
    // For branchId 7 the body is {"branch":7}. The endpoint is the same as in the first step; the
    // body is what tells the two calls apart.
    JsonWriter body;
    body.startObject();
    body.field("branch", branchId);
    body.endObject();

    ApiRequestOptions options;
    options.param = ApiParam::fromWriter(body);
    options.authorizationBase = basicCredential(userName, password);
    password.clear();
    auto response = co_await api().request(QStringLiteral("auth/login"), APIMethodType::post, std::move(options));
    ensureAnswered(response, "Failed to login, invalid response status code: ");
    // No look at "branch_" here: the branch is already chosen. An answer that still lacks the
    // tokens ends in the ServerException of getPreloadData.
    auto loginData = co_await getPreloadData(*response, std::move(userName));
    co_return loginData;
}

QCoro::Task<LoginDataModel> AuthRemoteDataSourceImpl::getPreloadData(ApiResponse response, QString userName) {
    const JsonValue result = resultOrThrow(response);
    const auto accessToken = jsonField(result, "access_token");
    const auto refreshToken = jsonField(result, "refresh_token");
    // Checked before any preload request is started, so an incomplete answer costs no further
    // calls. One token without the other is refused as well.
    if (!accessToken || !refreshToken) {
        throw ServerException(QStringLiteral("Missing access or refresh token in response"), response.statusCode);
    }
    auto loginData =
        co_await buildLoginData(jsonTextForm(*accessToken), jsonTextForm(*refreshToken), std::move(userName));
    co_return loginData;
}

QCoro::Task<LoginDataModel> AuthRemoteDataSourceImpl::buildLoginData(QString accessToken, QString refreshToken,
                                                                     QString userName) {
    UserModel user = UserModel::signedIn(userName, accessToken, refreshToken);

    // All nine start before the first is awaited; one failure fails the preload, but only
    // once every fetch has ended, with the failure that came first.
    auto first = std::make_shared<FirstFailure>();
    // A QCoro task runs from its creation up to its first suspension, so these lines already get
    // the requests under way. Awaiting each task right where it is created would make the fetches
    // run one after another. Each getter receives its own copy of the token, since it moves it
    // onward.
    auto branchTask = settle(getCurrentBranch(accessToken), first);
    auto printerGroupTask = settle(getPrinterGroup(accessToken), first);
    auto configTask = settle(getConfig(accessToken), first);
    auto notesTask = settle(getNotes(accessToken), first);
    auto courseAliasTask = settle(getCourseAlias(accessToken), first);
    auto categoriesKdsTask = settle(getCategoriesKds(accessToken), first);
    auto categoriesTask = settle(getCategories(accessToken), first);
    auto areaTask = settle(getArea(accessToken), first);
    auto tablesTask = settle(getTables(accessToken), first);

    auto branch = co_await branchTask;
    auto printerGroups = co_await printerGroupTask;
    auto config = co_await configTask;
    auto notes = co_await notesTask;
    auto courseAliases = co_await courseAliasTask;
    auto categoriesKds = co_await categoriesKdsTask;
    auto categories = co_await categoriesTask;
    auto areas = co_await areaTask;
    auto tables = co_await tablesTask;

    // Must stand after the last await and before the first dereference: with no error recorded,
    // every optional below holds a value. If the notes fail with a 500 and the configuration times
    // out later, the notes' exception is the one thrown, although the configuration is awaited
    // first.
    if (first->error) {
        std::rethrow_exception(first->error);
    }

    // The tables reach the session only inside the configuration.
    QList<TableEntity> tableEntities(tables->cbegin(), tables->cend());
    // The list passed in is empty when getTables met a failure, as that one does not stop the
    // sign-in.
    ConfigModel configWithTables = config->copyWith(std::move(tableEntities));

    LoginDataModel loginData(std::move(user), std::move(*branch), std::move(*printerGroups), std::move(*notes),
                             std::move(configWithTables), std::move(*courseAliases), std::move(*categoriesKds),
                             std::move(*categories), std::move(*areas));
    co_return loginData;
}

QCoro::Task<std::optional<ApiResponse>> AuthRemoteDataSourceImpl::fetch(QString endpoint, QString accessToken) {
    // Not a coroutine: it hands back the request's own task. Judging the status is left to the
    // getters because they differ: six call ensureAnswered, getCourseAlias throws its own text,
    // getArea ignores the status and getTables gives an empty list.
    ApiRequestOptions options;
    options.token = std::move(accessToken);
    return api().request(std::move(endpoint), APIMethodType::get, std::move(options));
}

QCoro::Task<BranchModel> AuthRemoteDataSourceImpl::getCurrentBranch(QString accessToken) {
    auto response = co_await fetch(QStringLiteral("branch/current"), std::move(accessToken));
    ensureAnswered(response, "Failed to fetch branch, invalid response status code: ");
    // The branch is required: an answer without a record throws ModelReadError and so fails the
    // whole preload.
    BranchModel branch = BranchModel::fromMap(resultRecord(*response->data(), "branch"));
    co_return branch;
}

QCoro::Task<QList<PrinterGroupModel>> AuthRemoteDataSourceImpl::getPrinterGroup(QString accessToken) {
    auto response = co_await fetch(QStringLiteral("printer-group"), std::move(accessToken));
    ensureAnswered(response, "Failed to fetch printer groups, invalid response status code: ");
    // A branch without printer groups is valid: an absent "result" gives an empty list, and only a
    // value that is not a map throws.
    auto groups = readKeyedResult<PrinterGroupModel>(*response->data(), &PrinterGroupModel::fromMap, "printer group");
    co_return groups;
}

QCoro::Task<ConfigModel> AuthRemoteDataSourceImpl::getConfig(QString accessToken) {
    auto response = co_await fetch(QStringLiteral("config/kitchen-config"), std::move(accessToken));
    ensureAnswered(response, "Failed to fetch config, invalid response status code: ");
    ConfigModel config = ConfigModel::fromMap(resultRecord(*response->data(), "kitchen configuration"));
    co_return config;
}

QCoro::Task<QList<NoteModel>> AuthRemoteDataSourceImpl::getNotes(QString accessToken) {
    auto response = co_await fetch(QStringLiteral("note"), std::move(accessToken));
    ensureAnswered(response, "Failed to fetch notes, invalid response status code: ");
    auto notes = readKeyedResult<NoteModel>(*response->data(), &NoteModel::fromMap, "note");
    co_return notes;
}

QCoro::Task<QList<CourseAliasModel>> AuthRemoteDataSourceImpl::getCourseAlias(QString accessToken) {
    const QString failed = QStringLiteral("Failed to fetch course alias data");
    QList<CourseAliasModel> aliases;
    // Set when reading fails in a way that has no exception type of its own to pass on. The
    // ServerException for it is thrown after the handlers and carries no status code.
    bool readFailed = false;
    try {
        auto response = co_await fetch(QStringLiteral("course-alias"), std::move(accessToken));
        if (!isAnswered(response)) {
            throw ServerException(failed, statusCodeOf(response));
        }
        aliases = readKeyedResult<CourseAliasModel>(*response->data(), &CourseAliasModel::fromMap, "course alias");
    } catch (const HttpClientError&) {
        throw;
    } catch (const ServerException&) {
        throw;
    } catch (...) {
        readFailed = true;
    }
    if (readFailed) {
        throw ServerException(failed);
    }
    co_return aliases;
}

QCoro::Task<QList<CategoryKdsModel>> AuthRemoteDataSourceImpl::getCategoriesKds(QString accessToken) {
    auto response = co_await fetch(QStringLiteral("category-kds"), std::move(accessToken));
    ensureAnswered(response, "Failed to fetch KDS categories, invalid response status code: ");
    // Follows the same rules as readKeyedResult, but parses with parseCategories, because these
    // records nest and a flat reader would not descend into the children.
    const auto result = jsonField(*response->data(), "result");
    if (!result) {
        co_return QList<CategoryKdsModel>();
    }
    const auto map = asObject(*result);
    if (!map) {
        throw ModelReadError(QStringLiteral("The KDS category payload is not a map of records"));
    }
    auto tree = parseCategories(*map, true);
    co_return tree;
}

QCoro::Task<QList<CategoryModel>> AuthRemoteDataSourceImpl::getCategories(QString accessToken) {
    auto response = co_await fetch(QStringLiteral("category"), std::move(accessToken));
    ensureAnswered(response, "Failed to fetch categories, invalid response status code: ");
    auto categories = readKeyedResult<CategoryModel>(*response->data(), &CategoryModel::fromMap, "category");
    co_return categories;
}

QCoro::Task<QList<AreaModel>> AuthRemoteDataSourceImpl::getArea(QString accessToken) {
    QList<AreaModel> areas;
    bool readFailed = false;
    try {
        // The status is not looked at here; a cancelled call gives no areas.
        auto response = co_await fetch(QStringLiteral("area"), std::move(accessToken));
        // With a response, the body is read whatever its status, and only a missing body is an
        // error. A body without "result" gives an empty list.
        if (response) {
            const auto body = response->data();
            if (!body) {
                throw ModelReadError(QStringLiteral("The area answer has no body"));
            }
            areas = readKeyedResult<AreaModel>(*body, &AreaModel::fromMap, "area");
        }
    } catch (const HttpClientError&) {
        throw;
    } catch (...) {
        // Takes in the ModelReadError thrown above as well, so callers see either an
        // HttpClientError or the ServerException below, which has no status code.
        readFailed = true;
    }
    if (readFailed) {
        throw ServerException(QStringLiteral("Failed to fetch area data"));
    }
    co_return areas;
}

QCoro::Task<QList<TableModel>> AuthRemoteDataSourceImpl::getTables(QString accessToken) {
    // The floor plan is a convenience: without it the board still works, so this fetch
    // never fails the sign-in.
    QList<TableModel> tables;
    try {
        auto response = co_await fetch(QStringLiteral("table"), std::move(accessToken));
        if (isAnswered(response)) {
            const auto result = jsonField(*response->data(), "result");
            // A result that is missing or not a map leaves the list empty without a log line,
            // where the other lists throw on the wrong kind. Only a thrown failure is logged.
            const auto map = result ? asObject(*result) : std::nullopt;
            if (map) {
                tables = ResponseUtil::parseOrdinalMap(*map, &TableModel::fromMap);
            }
        }
    } catch (const std::exception& error) {
        qCWarning(lcAuthRemote).noquote() << "Failed to fetch the table list: " + QString::fromUtf8(error.what());
        tables.clear();
    } catch (...) {
        qCWarning(lcAuthRemote) << "Failed to fetch the table list: unknown error";
        tables.clear();
    }
    co_return tables;
}

QCoro::Task<QString> AuthRemoteDataSourceImpl::broadcastAuthentication(QString accessToken, QString channelName,
                                                                       QString socketId) {
    // Carries the error text out of the handlers. The try block ends in co_return, so the throw at
    // the bottom is reached only after a failure.
    QString message;
    try {
        ApiRequestOptions options;
        options.param = ApiParam::object({{"socket_id", socketId}, {"channel_name", channelName}});
        options.token = std::move(accessToken);
        auto response =
            co_await api().request(QStringLiteral("broadcasting/auth"), APIMethodType::get, std::move(options));
        ensureAnswered(response, "Failed to broadcast authentication, invalid response status code: ");
        const auto result = jsonField(*response->data(), "result");
        if (!result || !result->is_object()) {
            throw ModelReadError(QStringLiteral("The channel authorisation answer holds no result"));
        }
        QString signature;
        // A missing "auth" leaves the signature empty and counts as success; one that is present
        // but not a text is an error.
        if (const auto auth = jsonField(*result, "auth")) {
            const auto text = asString(*auth);
            if (!text) {
                throw ModelReadError(QStringLiteral("The channel signature is not a text"));
            }
            signature = *text;
        }
        co_return signature;
    } catch (const std::exception& error) {
        message = QString::fromUtf8(error.what());
    } catch (...) {
        message = QStringLiteral("Unknown error");
    }
    // The original type and status are gone at this point: a refusal with 403 leaves with status
    // code 500, and a server that did not answer looks the same, apart from the text.
    throw UnknownException(message, kUnknownStatus);
}

}  // namespace kds
