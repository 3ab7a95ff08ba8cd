#include "shared/presentation/bloc/user_information_cubit.h"

#include "core/services/persisted_state_storage.h"
#include "core/services/shared_preferences_service.h"
#include "core/services/socket_service.h"
#include "core/state/detached.h"
#include "features/auth/domain/usecases/auth_logout.h"
#include "injections/service_locator.h"
#include "shared/data/models/user_model.h"

#include <QCoro/QCoroFuture>
#include <QLoggingCategory>
#include <QPromise>
#include <QScopeGuard>

#include <exception>
#include <utility>

namespace kds {

namespace {

Q_LOGGING_CATEGORY(lcSession, "kds.session")

const QString kIsLoggedIn = QStringLiteral("isLoggedIn");

QCoro::Task<void> writeDocument(std::shared_ptr<PersistedStateStorage> storage, QString key, QByteArray document) {
    auto written = co_await storage->write(std::move(key), std::move(document));
    if (!written) {
        qCWarning(lcSession).noquote() << "The session could not be stored:" << written.error().message;
    }
}

QCoro::Task<void> stopSharedSocketForSession() {
    co_await SocketService::shared().stop();
}

}  // namespace

UserInformationCubit::UserInformationCubit(Dependencies dependencies, QObject* parent)
    : Cubit(UserInformationNotDefinedState{}, parent),
      m_authLogout(std::move(dependencies.authLogout)),
      m_beforeLogout(std::move(dependencies.beforeLogout)),
      m_preferences(dependencies.preferences ? std::move(dependencies.preferences)
                                             : SharedPreferencesService::sharedInstance()),
      m_storage(dependencies.storage ? std::move(dependencies.storage) : PersistedStateStorage::sharedInstance()),
      m_stopSocket(dependencies.stopSocket ? std::move(dependencies.stopSocket)
                                           : SocketStopper(&stopSharedSocketForSession)) {
    if (const std::optional<QByteArray> stored = m_storage->read(storageKey)) {
        emit(fromJson(*stored));
    }
    m_persisting = listen([this](const UserInformationState&) { persist(); });
    persist();
}

QByteArray UserInformationCubit::toJson(const UserInformationState& state) {
    if (const auto* defined = definedSession(state)) {
        return defined->toJson();
    }
    return QByteArrayLiteral("{}");
}

UserInformationState UserInformationCubit::fromJson(const QByteArray& document) {
    try {
        const auto parsed = parseJson(QByteArrayView(document));
        if (!parsed) {
            throw std::runtime_error("the stored session is not JSON");
        }
        return UserInformationDefinedState::fromJson(parsed->root());
    } catch (const std::exception& error) {
        qCInfo(lcSession).noquote() << "No session restored:" << error.what();
    } catch (...) {
        qCInfo(lcSession) << "No session restored";
    }
    return UserInformationNotDefinedState{};
}

void UserInformationCubit::getUserData() {
    std::optional<bool> loggedIn;
    try {
        loggedIn = m_preferences->getValue<bool>(kIsLoggedIn);
    } catch (const std::exception& error) {
        qCWarning(lcSession).noquote() << error.what();
    }
    if (loggedIn.value_or(false)) {
        reannounce();
    } else {
        emit(UserInformationNotDefinedState{});
    }
}

QCoro::Task<Result<void>> UserInformationCubit::configureUserInformation(
    UserEntity user, std::optional<BranchEntity> branch, QList<PrinterGroupEntity> printerGroups,
    QList<NoteEntity> notes, std::optional<ConfigEntity> config, QList<CourseAliasEntity> courseAliases,
    QList<CategoryKdsEntity> categoriesKds, QList<CategoryEntity> categories, QList<AreaEntity> areas) {
    const Liveness live = liveness();
    UserInformationDefinedState next;
    next.user = UserModel::fromEntity(user).copyWith();
    next.branch = std::move(branch);
    next.printerGroups = std::move(printerGroups);
    next.notes = std::move(notes);
    next.config = std::move(config);
    next.courseAliases = std::move(courseAliases);
    next.categoriesKds = std::move(categoriesKds);
    next.categories = std::move(categories);
    next.areas = std::move(areas);

    const std::shared_ptr<SharedPreferencesService> preferences = m_preferences;
    auto written = co_await preferences->setValue(kIsLoggedIn, true);
    if (!written) {
        co_return std::unexpected(written.error());
    }
    if (live.isLive()) {
        // A sign-in, not a reload of the session that stands: a logout under way still ends
        // the session it began with when that session is reloaded meanwhile.
        if (!definedSession(state())) {
            ++m_sessionsSetUp;
        }
        emit(std::move(next));
    }
    co_return Result<void>{};
}

QCoro::Task<void> UserInformationCubit::logOut(bool isRefreshTokenExpired) {
    const Liveness live = liveness();
    // The session this logout was asked to end: the one signed in when it was asked.
    const quint64 session = m_sessionsSetUp;
    while (m_loggingOut) {
        const QFuture<void> underWay = m_loggingOut->ended;
        const quint64 ending = m_loggingOut->session;
        co_await QFuture<void>(underWay);
        // That one ended this session, or left it as its failure does; or a sign-in has set up
        // a session since this was asked. Only a logout asked of a session signed in after the
        // one under way began, which it left alone, still has that session to end.
        if (!live.isLive() || ending == session || m_sessionsSetUp != session) {
            co_return;
        }
    }
    QPromise<void> ended;
    ended.start();
    m_loggingOut = LogoutUnderWay{ended.future(), session};
    // However this ends (the holder gone included), the calls that wait for it go on.
    const auto endTurn = qScopeGuard([this, live, &ended] {
        if (live.isLive()) {
            m_loggingOut.reset();
        }
        ended.finish();
    });
    // Whether this logout may go on: the holder lives and no sign-in has overtaken it.
    const auto stands = [this, live, session] { return live.isLive() && m_sessionsSetUp == session; };

    const UserInformationState current = state();
    if (const auto* defined = definedSession(current); defined && m_beforeLogout) {
        try {
            auto saving = m_beforeLogout(*defined);
            co_await std::move(saving);
        } catch (const std::exception& error) {
            qCWarning(lcSession).noquote() << "Saving the session before logout failed:" << error.what();
        } catch (...) {
            qCWarning(lcSession) << "Saving the session before logout failed";
        }
        if (!stands()) {
            co_return;
        }
    }

    const std::shared_ptr<AuthLogout> authLogout = m_authLogout;
    if (!authLogout) {
        qCWarning(lcSession) << "No logout use case; the session stays";
        co_return;
    }
    Result<void> loggedOut;
    try {
        auto result = co_await authLogout->call();
        loggedOut = std::move(result);
    } catch (const std::exception& error) {
        loggedOut = std::unexpected(Failure::unknown(QString::fromUtf8(error.what())));
    } catch (...) {
        loggedOut = std::unexpected(Failure::unknown(QStringLiteral("logout failed")));
    }
    if (!loggedOut) {
        qCWarning(lcSession).noquote() << "Logout failed:" << loggedOut.error().message;
        co_return;
    }
    if (!stands()) {
        co_return;
    }

    // The sign-out path stops the realtime client itself too: a signed-out device must
    // never keep the branch's channel open, whatever the use case did.
    const SocketStopper stopSocket = m_stopSocket;
    try {
        auto stopping = stopSocket();
        co_await std::move(stopping);
    } catch (const std::exception& error) {
        qCWarning(lcSession).noquote() << "Stopping the realtime client failed:" << error.what();
    } catch (...) {
        qCWarning(lcSession) << "Stopping the realtime client failed";
    }
    if (!stands()) {
        co_return;
    }

    const std::shared_ptr<PersistedStateStorage> storage = m_storage;
    auto removed = co_await storage->remove(storageKey);
    if (!removed) {
        qCWarning(lcSession).noquote() << "The stored session could not be removed:" << removed.error().message;
    }
    if (!stands()) {
        co_return;
    }
    emit(UserInformationNotDefinedState{isRefreshTokenExpired});
}

bool UserInformationCubit::isSignedIn() const {
    return definedSession(state()) != nullptr;
}

bool UserInformationCubit::isRefreshTokenExpired() const {
    const UserInformationState current = state();
    const auto* signedOut = std::get_if<UserInformationNotDefinedState>(&current);
    return signedOut && signedOut->isRefreshTokenExpired.value_or(false);
}

void UserInformationCubit::persist() {
    runDetached(writeDocument(m_storage, storageKey, toJson(state())), QStringLiteral("storing the session"));
}

std::optional<BranchEntity> signedInBranchOfContainer() {
    ServiceLocator& locator = serviceLocator();
    if (!locator.isRegistered<UserInformationCubit>()) {
        return std::nullopt;
    }
    const UserInformationState state = locator.get<UserInformationCubit>()->state();
    if (const UserInformationDefinedState* defined = definedSession(state)) {
        return defined->branch;
    }
    return std::nullopt;
}

}  // namespace kds
