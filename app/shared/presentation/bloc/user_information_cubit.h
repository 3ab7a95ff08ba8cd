#pragma once

// The signed-in session of the whole process: who is signed in, with which tokens, at
// which branch, and the branch's reference data. Everything that needs the branch's
// configuration, notes, course aliases, categories, tables or time zone reads this holder.
//
// Its state is persisted under "UserInformationCubit" in PersistedStateStorage: restored
// when the holder is made, written again at creation and after every change, so a device
// that was signed in comes back signed in after a restart. The same document is the user
// information of a saved offline session.

#include "core/errors/result.h"
#include "core/state/cubit.h"
#include "shared/presentation/bloc/user_information_state.h"

#include <QCoro/QCoroTask>
#include <QFuture>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace kds {

class AuthLogout;
class PersistedStateStorage;
class SharedPreferencesService;

class UserInformationCubit final : public Cubit<UserInformationState> {
    Q_OBJECT
    Q_PROPERTY(bool isSignedIn READ isSignedIn NOTIFY stateChanged)
    Q_PROPERTY(bool isRefreshTokenExpired READ isRefreshTokenExpired NOTIFY stateChanged)

public:
    // The key of the persisted document: the holder's class name.
    static inline const QString storageKey = QStringLiteral("UserInformationCubit");

    // Runs before a logout with the session that is ending (the offline session saver's
    // save). What it throws is ignored: the logout goes on.
    using BeforeLogoutHook = std::function<QCoro::Task<void>(UserInformationDefinedState)>;
    // Stops the realtime client; the default is SocketService::shared().stop().
    using SocketStopper = std::function<QCoro::Task<void>()>;

    struct Dependencies {
        std::shared_ptr<AuthLogout> authLogout;
        BeforeLogoutHook beforeLogout;
        // Null: the process-wide instances.
        std::shared_ptr<SharedPreferencesService> preferences;
        std::shared_ptr<PersistedStateStorage> storage;
        SocketStopper stopSocket;
    };

    // Starts signed out, then restores at once from the persisted document (when there is
    // one) and writes the resulting state back.
    explicit UserInformationCubit(Dependencies dependencies, QObject* parent = nullptr);

    // The persisted form of a state: the session document of a defined state, "{}" for any
    // other.
    [[nodiscard]] static QByteArray toJson(const UserInformationState& state);
    // The state a persisted document describes: signed out (flag none) when it does not
    // read as a whole session.
    [[nodiscard]] static UserInformationState fromJson(const QByteArray& document);

    // With the preference "isLoggedIn" true, tells the listeners the current state again;
    // otherwise signs out (flag none). The home view calls it once when it opens.
    Q_INVOKABLE void getUserData();

    // Sets up a session: writes "isLoggedIn" = true and, once it is stored, emits the
    // defined state (the user keeps only its name and tokens; tables empty). A failed
    // preference write is returned and nothing is emitted.
    QCoro::Task<Result<void>> configureUserInformation(UserEntity user, std::optional<BranchEntity> branch,
                                                       QList<PrinterGroupEntity> printerGroups, QList<NoteEntity> notes,
                                                       std::optional<ConfigEntity> config,
                                                       QList<CourseAliasEntity> courseAliases,
                                                       QList<CategoryKdsEntity> categoriesKds,
                                                       QList<CategoryEntity> categories, QList<AreaEntity> areas);

    // Ends the session: runs the before-logout hook with a defined session, then the
    // AuthLogout use case; when that succeeds, stops the realtime client, removes the
    // persisted document and emits the signed-out state with the flag as given. When it
    // fails the session stays as it is. A call while one is under way waits for that one
    // and changes nothing itself (its flag goes unused), unless it was asked of a session
    // signed in after that one began: it then ends that session when the other is done. A
    // logout that a sign-in overtakes stops where it is: the new session stays. A reload of
    // the session (configureUserInformation while it is defined) overtakes nothing.
    QCoro::Task<void> logOut(bool isRefreshTokenExpired = false);

    [[nodiscard]] bool isSignedIn() const;
    [[nodiscard]] bool isRefreshTokenExpired() const;

private:
    void persist();

    std::shared_ptr<AuthLogout> m_authLogout;
    BeforeLogoutHook m_beforeLogout;
    std::shared_ptr<SharedPreferencesService> m_preferences;
    std::shared_ptr<PersistedStateStorage> m_storage;
    SocketStopper m_stopSocket;
    Subscription m_persisting;
    // The logout under way, if any. An expiry is heard once for every call the server turned
    // away (the board's fetches come back together), and each of those logouts would end
    // whatever session stands when its save is done: under load, the one signed in after the
    // expired-session dialog.
    struct LogoutUnderWay {
        QFuture<void> ended;
        quint64 session = 0;  // the session it ends, as m_sessionsSetUp counted then
    };
    std::optional<LogoutUnderWay> m_loggingOut;
    // Counts the sessions configureUserInformation set up from the signed-out state (sign-ins;
    // a reload of the session that stands is not a new one).
    quint64 m_sessionsSetUp = 0;
};

// The branch of the session held by the container's UserInformationCubit; none when the
// container has no such holder, nobody is signed in or the session names no branch. For
// the few services that look the session up rather than being given it: the branch-time
// conversion and the origin of error reports.
[[nodiscard]] std::optional<BranchEntity> signedInBranchOfContainer();

}  // namespace kds
