#include "features/auth/presentation/pages/login_controller.h"

#include "core/services/internet_connection_status_service.h"
#include "core/services/shared_preferences_service.h"
#include "core/state/detached.h"
#include "core/utils/password_encryptor_util.h"
#include "core/widgets/dialog_service.h"
#include "core/widgets/on_screen_keyboard.h"
#include "features/auth/presentation/bloc/auth_login_bloc.h"
#include "features/orders/data/snapshot/order_snapshot_board_codec.h"
#include "shared/presentation/bloc/selected_branch_cubit.h"
#include "shared/presentation/bloc/user_information_cubit.h"

#include <QLoggingCategory>
#include <QPointer>

namespace kds {
namespace {

Q_LOGGING_CATEGORY(lcLoginPage, "kds.auth.login")

// The session holder outlives the page: the set-up finishes even when the page is gone
// by the time the session is defined.
QCoro::Task<void> installSession(std::shared_ptr<UserInformationCubit> session, UserInformationDefinedState parts) {
    auto configured = co_await session->configureUserInformation(
        std::move(parts.user), std::move(parts.branch), std::move(parts.printerGroups), std::move(parts.notes),
        std::move(parts.config), std::move(parts.courseAliases), std::move(parts.categoriesKds),
        std::move(parts.categories), std::move(parts.areas));
    if (!configured) {
        qCWarning(lcLoginPage).noquote() << "The signed-in session was not set up:" << configured.error().message;
    }
}

}  // namespace

LoginController::LoginController(Dependencies dependencies, QObject* parent)
    : QObject(parent), m_deps(std::move(dependencies)) {
    if (m_deps.hasInternet != nullptr) {
        m_offline = !m_deps.hasInternet->value();
        m_internet = m_deps.hasInternet->listen([this](bool online) {
            if (m_offline != !online) {
                m_offline = !online;
                Q_EMIT offlineNoticeVisibleChanged();
            }
        });
    }
    m_loading = std::holds_alternative<AuthLoginLoading>(m_deps.authLogin->state());
    m_signIn = m_deps.authLogin->listen([this](const AuthLoginState& state) { onSignInState(state); });
    m_session = m_deps.userInformation->listen([this](const UserInformationState& state) {
        if (definedSession(state) != nullptr && m_deps.openDashboard) {
            m_deps.openDashboard();
        }
    });

    loadSavedEmail();
    runDetached(loadSavedPassword(), QStringLiteral("Loading the remembered password"));
}

LoginController::~LoginController() {
    OnScreenKeyboard::shared().hide();
}

QString LoginController::validateUserName(const QString& text) {
    return text.trimmed().isEmpty() ? QString::fromLatin1(missingUserName) : QString();
}

QString LoginController::validatePassword(const QString& text) {
    return text.isEmpty() ? QString::fromLatin1(missingPassword) : QString();
}

QString LoginController::userNameError() const {
    return m_userNameTouched ? validateUserName(m_userName) : QString();
}

QString LoginController::passwordError() const {
    return m_passwordTouched ? validatePassword(m_password) : QString();
}

void LoginController::editUserName(const QString& text) {
    if (text == m_userName && m_userNameTouched) {
        return;
    }
    m_userName = text;
    m_userNameTouched = true;
    Q_EMIT fieldsChanged();
}

void LoginController::editPassword(const QString& text) {
    if (text == m_password && m_passwordTouched) {
        return;
    }
    m_password = text;
    m_passwordTouched = true;
    Q_EMIT fieldsChanged();
}

void LoginController::toggleRememberMe() {
    setRememberMe(!m_rememberMe);
}

void LoginController::togglePasswordHidden() {
    m_passwordHidden = !m_passwordHidden;
    Q_EMIT passwordHiddenChanged();
}

void LoginController::setRememberMe(bool on) {
    if (m_rememberMe != on) {
        m_rememberMe = on;
        Q_EMIT rememberMeChanged();
    }
}

void LoginController::setSubmitting(bool on) {
    if (m_submitting != on) {
        m_submitting = on;
        Q_EMIT submittingChanged();
    }
}

void LoginController::loadSavedEmail() {
    const std::optional<QString> saved = m_deps.preferences->getValue<QString>(QString::fromLatin1(savedEmailKey));
    if (saved) {
        m_userName = *saved;
        Q_EMIT fieldsChanged();
        setRememberMe(true);
    }
}

QCoro::Task<void> LoginController::loadSavedPassword() {
    const std::optional<QString> saved = m_deps.preferences->getValue<QString>(QString::fromLatin1(savedPasswordKey));
    if (!saved) {
        co_return;
    }
    const QPointer<LoginController> self(this);
    const std::shared_ptr<PasswordEncryptorUtil> encryptor = m_deps.encryptor;
    auto plain = co_await encryptor->decryptPassword(*saved);
    if (!self) {
        co_return;
    }
    if (!plain) {
        // Nothing is shown: the field just stays empty.
        qCDebug(lcLoginPage) << "The remembered password could not be read back";
        co_return;
    }
    m_password = *plain;
    Q_EMIT fieldsChanged();
    setRememberMe(true);
}

void LoginController::login() {
    if (m_submitting) {
        return;
    }
    m_userNameTouched = true;
    m_passwordTouched = true;
    Q_EMIT fieldsChanged();
    if (!userNameError().isEmpty() || !passwordError().isEmpty()) {
        return;
    }
    runDetached(submit(), QStringLiteral("Login"));
}

QCoro::Task<void> LoginController::submit() {
    const QPointer<LoginController> self(this);
    const std::shared_ptr<AuthLoginBloc> bloc = m_deps.authLogin;
    const QString typedUserName = m_userName;
    const QString password = m_password;
    setSubmitting(true);
    auto remembered = co_await checkRememberMe(typedUserName, password, m_rememberMe);
    if (!self) {
        co_return;
    }
    setSubmitting(false);
    if (!remembered) {
        qCWarning(lcLoginPage).noquote() << "Login stopped: the remembered sign-in was not written:"
                                         << remembered.error().message;
        co_return;
    }
    bloc->add(AuthInitiateLoginWithMultiBranchEvent(typedUserName.trimmed(), password));
}

QCoro::Task<Result<void>> LoginController::checkRememberMe(QString typedUserName, QString password, bool remember) {
    const std::shared_ptr<SharedPreferencesService> preferences = m_deps.preferences;
    const std::shared_ptr<PasswordEncryptorUtil> encryptor = m_deps.encryptor;
    const QString emailKey = QString::fromLatin1(savedEmailKey);
    const QString passwordKey = QString::fromLatin1(savedPasswordKey);
    if (!remember) {
        auto removedEmail = co_await preferences->remove(emailKey);
        if (!removedEmail) {
            co_return removedEmail;
        }
        auto removedPassword = co_await preferences->remove(passwordKey);
        co_return removedPassword;
    }
    auto storedEmail = co_await preferences->setValue(emailKey, typedUserName);
    if (!storedEmail) {
        co_return storedEmail;
    }
    auto sealed = co_await encryptor->encryptPassword(password);
    if (!sealed) {
        co_return std::unexpected(sealed.error());
    }
    auto storedPassword = co_await preferences->setValue(passwordKey, *sealed);
    co_return storedPassword;
}

void LoginController::onSignInState(const AuthLoginState& state) {
    // The one-shot results leave the page as it was.
    if (!isAuthLoginActionState(state)) {
        const bool loading = std::holds_alternative<AuthLoginLoading>(state);
        if (m_loading != loading) {
            m_loading = loading;
            Q_EMIT loadingChanged();
        }
    }
    if (const auto* error = std::get_if<AuthLoginError>(&state)) {
        showError(error->message);
    } else if (const auto* success = std::get_if<AuthLoginSuccess>(&state)) {
        openSession(success->loginData);
    } else if (const auto* offline = std::get_if<AuthOfflineLoginSuccess>(&state)) {
        openOfflineSession(offline->session);
    } else if (const auto* choose = std::get_if<AuthRequireBranchSelection>(&state)) {
        if (m_deps.openBranchSelection) {
            m_deps.openBranchSelection(
                BranchSelectionRequest{choose->branches, m_userName.trimmed(), m_password, choose->savedTimes});
        }
    }
}

void LoginController::showError(const QString& message) {
    if (m_deps.dialogs == nullptr) {
        return;
    }
    const QPointer<LoginController> self(this);
    const std::weak_ptr<AuthLoginBloc> bloc = m_deps.authLogin;
    m_deps.dialogs->show(DialogModalWidget{
        .title = QString::fromLatin1(errorDialogTitle),
        .message = message,
        .onOk =
            [self, bloc] {
                if (const auto live = bloc.lock(); live && self) {
                    live->add(AuthResetEvent{});
                }
            },
    });
}

void LoginController::openSession(const LoginDataEntity& data) {
    UserInformationDefinedState parts;
    parts.user = data.user;
    parts.branch = data.branch;
    parts.printerGroups = data.printerGroups;
    parts.notes = data.notes;
    parts.config = data.config;
    parts.courseAliases = data.courseAliases;
    parts.categoriesKds = data.categoriesKds;
    parts.categories = data.categories;
    parts.areas = data.areas;
    runDetached(installSession(m_deps.userInformation, std::move(parts)), QStringLiteral("Signed-in session set-up"));
    m_deps.selectedBranch->selectBranch(data.branch);
}

void LoginController::openOfflineSession(const OfflineSession& session) {
    // A session saved without a board restores three empty lists.
    SavedBoard board = session.board ? savedBoardOf(*session.board) : SavedBoard{};
    if (m_deps.restoreBoard) {
        m_deps.restoreBoard(std::move(board));
    }

    UserInformationDefinedState parts = session.userInformation;
    if (session.accessToken) {
        parts.user.accessToken = session.accessToken;
    }
    if (session.refreshToken) {
        parts.user.refreshToken = session.refreshToken;
    }
    const std::optional<BranchEntity> branch = parts.branch;
    runDetached(installSession(m_deps.userInformation, std::move(parts)), QStringLiteral("Offline session set-up"));
    if (branch) {
        m_deps.selectedBranch->selectBranch(*branch);
    }
}

}  // namespace kds
