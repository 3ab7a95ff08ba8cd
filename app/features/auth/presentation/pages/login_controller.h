#pragma once

// LoginController: what the login page (LoginPage.qml) shows and does. It takes the user
// name and password, remembers them on request, sends the first sign-in step to
// AuthLoginBloc and acts on its results: a failure in the message dialog "Authentication
// process failed", the branch selection page when the user must choose, the signed-in
// session installed in UserInformationCubit and the branch in SelectedBranchCubit, the
// saved board restored first after an offline sign-in, and the board itself as soon as
// the session is defined.
//
// Remember me keeps two preferences: "savedEmail", the user name exactly as typed, and
// "savedPassword", the password as PasswordEncryptorUtil encrypts it. Both fill the fields
// when the page opens (a password that does not decrypt leaves its field empty, silently).
//
// The form validates on user interaction: a field shows its message once the user has
// changed it, and every field shows its message after "Login". A user name of blanks only
// is missing; a password is sent exactly as typed, blanks and all.
//
// While a sign-in runs the page shows a spinner in place of the form. It keeps what it
// showed during the one-shot results (success, branch selection), so the spinner stays
// until the next page is up.
//
// QML reads:
//   userName, password              what the fields hold (the saved values at first)
//   userNameError, passwordError    the field's message, "" for none
//   rememberMe, passwordHidden
//   loading                         the spinner in place of the form
//   submitting                      the remembered values are being written; "Login" is busy
//   offlineNoticeVisible            no internet: the offline notice shows
//   and the page's fixed texts (welcomeText, userNameHint, ...).
// and calls editUserName, editPassword, toggleRememberMe, togglePasswordHidden, login.

#include "core/state/state_holder.h"
#include "core/time/date_time.h"
#include "features/auth/presentation/bloc/auth_login_state.h"
#include "features/orders/domain/usecases/saved_board_reader.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace kds {

class AuthLoginBloc;
class DialogService;
class ListenableFlag;
class PasswordEncryptorUtil;
class SelectedBranchCubit;
class SharedPreferencesService;
class UserInformationCubit;

// What the branch selection page is opened with.
struct BranchSelectionRequest {
    QList<BranchEntity> branches;
    // Trimmed.
    QString userName;
    // As typed.
    QString password;
    // Present offline: when each branch (by id) was saved on this device.
    std::optional<QMap<QString, DateTime>> savedTimes;

    bool operator==(const BranchSelectionRequest&) const = default;
};

class LoginController final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString userName READ userName NOTIFY fieldsChanged)
    Q_PROPERTY(QString password READ password NOTIFY fieldsChanged)
    Q_PROPERTY(QString userNameError READ userNameError NOTIFY fieldsChanged)
    Q_PROPERTY(QString passwordError READ passwordError NOTIFY fieldsChanged)
    Q_PROPERTY(bool rememberMe READ rememberMe NOTIFY rememberMeChanged)
    Q_PROPERTY(bool passwordHidden READ passwordHidden NOTIFY passwordHiddenChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(bool submitting READ submitting NOTIFY submittingChanged)
    Q_PROPERTY(bool offlineNoticeVisible READ offlineNoticeVisible NOTIFY offlineNoticeVisibleChanged)
    Q_PROPERTY(QString welcomeText READ welcomeText CONSTANT)
    Q_PROPERTY(QString offlineNotice READ offlineNotice CONSTANT)
    Q_PROPERTY(QString userNameHint READ userNameHint CONSTANT)
    Q_PROPERTY(QString passwordHint READ passwordHint CONSTANT)
    Q_PROPERTY(QString rememberMeLabel READ rememberMeLabel CONSTANT)
    Q_PROPERTY(QString loginLabel READ loginLabel CONSTANT)

public:
    static constexpr auto savedEmailKey = "savedEmail";
    static constexpr auto savedPasswordKey = "savedPassword";
    static constexpr auto errorDialogTitle = "Authentication process failed";
    static constexpr auto missingUserName = "Enter your username";
    static constexpr auto missingPassword = "Enter your password";

    struct Dependencies {
        std::shared_ptr<AuthLoginBloc> authLogin;
        std::shared_ptr<UserInformationCubit> userInformation;
        std::shared_ptr<SelectedBranchCubit> selectedBranch;
        std::shared_ptr<SharedPreferencesService> preferences;
        std::shared_ptr<PasswordEncryptorUtil> encryptor;
        // The has-internet flag; must outlive the controller.
        ListenableFlag* hasInternet = nullptr;
        // Where the error dialog opens; must outlive the controller.
        DialogService* dialogs = nullptr;
        // Puts the saved board on the board (OrderRestoreBoardEvent) before an offline
        // session is installed.
        std::function<void(SavedBoard)> restoreBoard;
        // Pushes the branch selection page over this one.
        std::function<void(BranchSelectionRequest)> openBranchSelection;
        // Replaces every page with the board.
        std::function<void()> openDashboard;
    };

    // Fills the fields from the remembered values (the password once it is decrypted) and
    // starts listening to the sign-in and the session.
    explicit LoginController(Dependencies dependencies, QObject* parent = nullptr);
    // Hides the on-screen keyboard.
    ~LoginController() override;

    [[nodiscard]] QString userName() const { return m_userName; }
    [[nodiscard]] QString password() const { return m_password; }
    [[nodiscard]] QString userNameError() const;
    [[nodiscard]] QString passwordError() const;
    [[nodiscard]] bool rememberMe() const { return m_rememberMe; }
    [[nodiscard]] bool passwordHidden() const { return m_passwordHidden; }
    [[nodiscard]] bool loading() const { return m_loading; }
    [[nodiscard]] bool submitting() const { return m_submitting; }
    [[nodiscard]] bool offlineNoticeVisible() const { return m_offline; }

    [[nodiscard]] static QString welcomeText() { return QStringLiteral("Welcome back"); }
    [[nodiscard]] static QString offlineNotice() {
        return QStringLiteral("You're offline. Accounts that have signed in on this device before can still sign in.");
    }
    [[nodiscard]] static QString userNameHint() { return QStringLiteral("Username"); }
    [[nodiscard]] static QString passwordHint() { return QStringLiteral("Password"); }
    [[nodiscard]] static QString rememberMeLabel() { return QStringLiteral("Remember me"); }
    [[nodiscard]] static QString loginLabel() { return QStringLiteral("Login"); }

    // The user changed a field.
    Q_INVOKABLE void editUserName(const QString& text);
    Q_INVOKABLE void editPassword(const QString& text);
    Q_INVOKABLE void toggleRememberMe();
    Q_INVOKABLE void togglePasswordHidden();
    // "Login": validates, writes or removes the remembered values (each write awaited, in
    // order), then sends the first sign-in step. Does nothing while a "Login" is still
    // writing, and stops when a write fails (the user can press again).
    Q_INVOKABLE void login();

    // The messages of the two fields for what they hold; "" when valid.
    [[nodiscard]] static QString validateUserName(const QString& text);
    [[nodiscard]] static QString validatePassword(const QString& text);

Q_SIGNALS:
    void fieldsChanged();
    void rememberMeChanged();
    void passwordHiddenChanged();
    void loadingChanged();
    void submittingChanged();
    void offlineNoticeVisibleChanged();

private:
    void loadSavedEmail();
    QCoro::Task<void> loadSavedPassword();
    QCoro::Task<void> submit();
    QCoro::Task<Result<void>> checkRememberMe(QString typedUserName, QString password, bool remember);
    void onSignInState(const AuthLoginState& state);
    void showError(const QString& message);
    void openSession(const LoginDataEntity& data);
    void openOfflineSession(const OfflineSession& session);
    void setRememberMe(bool on);
    void setSubmitting(bool on);

    Dependencies m_deps;
    QString m_userName;
    QString m_password;
    bool m_userNameTouched = false;
    bool m_passwordTouched = false;
    bool m_rememberMe = false;
    bool m_passwordHidden = true;
    bool m_loading = false;
    bool m_submitting = false;
    bool m_offline = false;
    Subscription m_signIn;
    Subscription m_session;
    Subscription m_internet;
};

}  // namespace kds
