#pragma once

// AppBarMenuDropdown's presenter: the menu button at the left end of the top bar, and the
// bar's reactions to the end of the session and to a data reload.
//
// The menu's entries are built each time it opens, with the offline and fullscreen states of
// that moment: "Customer Display", "Settings", "Fullscreen" (or "Exit Fullscreen"), "Reload
// data", "Log out". The customer display and the reload are disabled offline, with the note
// "Unavailable offline"; a connection that drops between opening and choosing shows
// "<label> isn't available offline." in red instead.
//
// While the top bar is shown it follows the session: a signed-out session returns to the
// login page (every other page and dialog removed, the branch selection cleared), after the
// "Your session has expired" dialog when the refresh token was refused. It follows the data
// reload: the loading dialog while it runs (one at a time), then the board's refetch and
// "Data reloaded successfully", or the "Failed to reload data" dialog.
//
// QML reads entries (maps: "action", "icon", "label", "note", "enabled", "danger"),
// loadingDialogShown, reloadingText, and calls open() before showing the menu and
// select(action).

#include "core/state/state_holder.h"
#include "shared/presentation/bloc/data_reload_cubit.h"
#include "shared/presentation/bloc/user_information_state.h"

#include <QColor>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QVariantList>

#include <functional>

namespace kds {

enum class AppBarMenuAction { customerPage, settings, fullscreen, reload, logout };

struct AppBarMenuEntry {
    AppBarMenuAction action = AppBarMenuAction::settings;
    QString icon;
    QString label;
    // Under the label; empty for none.
    QString note;
    bool enabled = true;

    bool operator==(const AppBarMenuEntry&) const = default;
};

[[nodiscard]] QList<AppBarMenuEntry> appBarMenuEntries(bool offline, bool fullscreen);
// "<label> isn't available offline."
[[nodiscard]] QString unavailableOfflineText(const QString& label);

struct AppBarMenuDependencies {
    std::function<bool()> isOffline;
    std::function<bool()> isFullscreen;
    std::function<void()> toggleFullscreen;
    std::function<void()> openSettings;
    // The customer display's flow once the offline check passed.
    std::function<void()> openCustomerDisplay;
    std::function<void(const QString& message, const QColor& color)> showSnackBar;
    // A message dialog with "Ok".
    std::function<void(const QString& title, const QString& message)> showMessageDialog;

    StateHolder<UserInformationState>* session = nullptr;
    // UserInformationCubit::logOut(false): saves the session for offline use, signs out at
    // the server and, when that worked, emits the signed-out state.
    std::function<QCoro::Task<void>()> logOut;
    // Replaces every page and dialog with the login page.
    std::function<void()> openLogin;
    // SelectedBranchCubit::reset.
    std::function<void()> resetSelectedBranch;
    // The expired-session dialog; its "Ok" runs the callback.
    std::function<void(std::function<void()>)> showExpiredSession;

    StateHolder<DataReloadState>* reloadStates = nullptr;
    std::function<QCoro::Task<void>()> reload;
    // Adds OrderInitialFetchEvent::loadingFetch() to the board.
    std::function<void()> refetchBoard;
};

class AppBarMenuPresenter final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantList entries READ entriesValue NOTIFY entriesChanged)
    Q_PROPERTY(bool loadingDialogShown READ loadingDialogShown NOTIFY loadingDialogShownChanged)
    Q_PROPERTY(QString reloadingText READ reloadingText CONSTANT)
    Q_PROPERTY(QString tooltip READ tooltip CONSTANT)

public:
    static inline const QString reloadSucceededText = QStringLiteral("Data reloaded successfully");
    static inline const QString reloadFailedTitle = QStringLiteral("Failed to reload data");

    explicit AppBarMenuPresenter(AppBarMenuDependencies dependencies, QObject* parent = nullptr);

    [[nodiscard]] const QList<AppBarMenuEntry>& entries() const { return m_entries; }
    [[nodiscard]] QVariantList entriesValue() const;
    [[nodiscard]] bool loadingDialogShown() const { return m_loadingDialogShown; }
    [[nodiscard]] static QString reloadingText() { return QStringLiteral("Reloading data..."); }
    [[nodiscard]] static QString tooltip() { return QStringLiteral("Menu"); }

    // The menu is about to open: its entries for this moment.
    Q_INVOKABLE void open();
    // By the action's name ("customerPage", "settings", "fullscreen", "reload", "logout").
    // A disabled entry cannot be chosen.
    Q_INVOKABLE void select(const QString& action);
    void select(AppBarMenuAction action);

Q_SIGNALS:
    void entriesChanged();
    void loadingDialogShownChanged();

private:
    void onSession(const UserInformationState& state);
    void onReload(const DataReloadState& state);
    void returnToLogin();
    void showUnavailableOffline(const QString& label);
    void setLoadingDialogShown(bool shown);
    QCoro::Task<void> runLogOut();

    AppBarMenuDependencies m_deps;
    QList<AppBarMenuEntry> m_entries;
    bool m_loadingDialogShown = false;
    bool m_loggingOut = false;
    Subscription m_sessionStates;
    Subscription m_reloadStates;
};

}  // namespace kds
