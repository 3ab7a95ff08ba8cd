/*
 * Builds the app bar menu's entries and carries out the one that is chosen, through callbacks and
 * state sources handed in as dependencies. The entry list is a snapshot of the offline and
 * fullscreen flags, taken at construction and renewed by open(). A choice comes back as an action
 * name, is looked up in that snapshot, and then runs the matching callback. Separately, session
 * changes lead back to the login page, and reload states drive the loading dialog and the message
 * that follows it.
 */
#include "core/widgets/app_bar_menu_presenter.h"

#include "core/state/detached.h"
#include "core/theme/app_color.h"

#include <QPointer>
#include <QVariantMap>

namespace kds {

// This file's own helpers, kept apart from its neighbours' when the build joins sources
// into one unit.
namespace detail::app_bar_menu_presenter {

// These names go out in entriesValue() and come back through select(const QString&), which
// compares them with this same function, so a renamed text has to change in whatever code passes
// it in as well.
QString actionName(AppBarMenuAction action) {
    switch (action) {
    case AppBarMenuAction::customerPage:
        return QStringLiteral("customerPage");
    case AppBarMenuAction::settings:
        return QStringLiteral("settings");
    case AppBarMenuAction::fullscreen:
        return QStringLiteral("fullscreen");
    case AppBarMenuAction::reload:
        return QStringLiteral("reload");
    case AppBarMenuAction::logout:
        return QStringLiteral("logout");
    }
    return {};
}

// Shared by the menu entry and the offline message, so both name the action alike: kReloadLabel
// gives "Reload data isn't available offline."
const QString kCustomerDisplayLabel = QStringLiteral("Customer Display");
const QString kReloadLabel = QStringLiteral("Reload data");
const QString kUnavailableOfflineNote = QStringLiteral("Unavailable offline");

}  // namespace detail::app_bar_menu_presenter

// Only the customer display and the reload depend on the connection: offline they stay in the
// list, disabled and with a note, so the list has the same length and order in either state.
QList<AppBarMenuEntry> appBarMenuEntries(bool offline, bool fullscreen) {
    using namespace detail::app_bar_menu_presenter;
    const QString offlineNote = offline ? kUnavailableOfflineNote : QString();
    return {
        {AppBarMenuAction::customerPage, QStringLiteral("customer_page_icon.svg"), kCustomerDisplayLabel, offlineNote,
         !offline},
        {AppBarMenuAction::settings, QStringLiteral("settings_icon.svg"), QStringLiteral("Settings"), {}, true},
        {AppBarMenuAction::fullscreen,
         fullscreen ? QStringLiteral("fullscreen_exit_icon.svg") : QStringLiteral("fullscreen_icon.svg"),
         fullscreen ? QStringLiteral("Exit Fullscreen") : QStringLiteral("Fullscreen"),
         {},
         true},
        {AppBarMenuAction::reload, QStringLiteral("refresh_icon.svg"), kReloadLabel, offlineNote, !offline},
        {AppBarMenuAction::logout, QStringLiteral("logout_icon.svg"), QStringLiteral("Log out"), {}, true},
    };
}

QString unavailableOfflineText(const QString& label) {
    return label + QStringLiteral(" isn't available offline.");
}

// isOffline and isFullscreen are called without a check here and must be set; the other callbacks
// and both state sources may be missing. The listeners capture this, so they must not be called
// after the presenter is gone.
AppBarMenuPresenter::AppBarMenuPresenter(AppBarMenuDependencies dependencies, QObject* parent)
    : QObject(parent), m_deps(std::move(dependencies)) {
    m_entries = appBarMenuEntries(m_deps.isOffline(), m_deps.isFullscreen());
    if (m_deps.session != nullptr) {
        m_sessionStates = m_deps.session->listen([this](const UserInformationState& state) { onSession(state); });
    }
    if (m_deps.reloadStates != nullptr) {
        m_reloadStates = m_deps.reloadStates->listen([this](const DataReloadState& state) { onReload(state); });
    }
}

QVariantList AppBarMenuPresenter::entriesValue() const {
    QVariantList list;
    for (const AppBarMenuEntry& entry : m_entries) {
        list.append(QVariantMap{{QStringLiteral("action"), detail::app_bar_menu_presenter::actionName(entry.action)},
                                {QStringLiteral("icon"), entry.icon},
                                {QStringLiteral("label"), entry.label},
                                {QStringLiteral("note"), entry.note},
                                {QStringLiteral("enabled"), entry.enabled},
                                {QStringLiteral("danger"), entry.action == AppBarMenuAction::logout}});
    }
    return list;
}

void AppBarMenuPresenter::open() {
    // Neither flag is listened to, so a change shows only once this runs. The comparison keeps the
    // signal for real differences, such as "Fullscreen" having become "Exit Fullscreen".
    QList<AppBarMenuEntry> entries = appBarMenuEntries(m_deps.isOffline(), m_deps.isFullscreen());
    if (entries != m_entries) {
        m_entries = std::move(entries);
        Q_EMIT entriesChanged();
    }
}

// Works on the entries as last built: a disabled entry or an unknown name does nothing.
void AppBarMenuPresenter::select(const QString& action) {
    for (const AppBarMenuEntry& entry : m_entries) {
        if (detail::app_bar_menu_presenter::actionName(entry.action) == action) {
            if (entry.enabled) {
                select(entry.action);
            }
            return;
        }
    }
}

void AppBarMenuPresenter::select(AppBarMenuAction action) {
    using namespace detail::app_bar_menu_presenter;
    switch (action) {
    case AppBarMenuAction::customerPage:
        // Asked again although a disabled entry never gets here by name: the connection may have
        // dropped since the entries were built, and the enum overload can be called directly.
        if (m_deps.isOffline()) {
            showUnavailableOffline(kCustomerDisplayLabel);
            return;
        }
        if (m_deps.openCustomerDisplay) {
            m_deps.openCustomerDisplay();
        }
        return;
    case AppBarMenuAction::settings:
        if (m_deps.openSettings) {
            m_deps.openSettings();
        }
        return;
    case AppBarMenuAction::fullscreen:
        if (m_deps.toggleFullscreen) {
            m_deps.toggleFullscreen();
        }
        return;
    case AppBarMenuAction::reload:
        if (m_deps.isOffline()) {
            showUnavailableOffline(kReloadLabel);
            return;
        }
        if (m_deps.reload) {
            runDetached(m_deps.reload(), QStringLiteral("Reload data"));
        }
        return;
    case AppBarMenuAction::logout:
        // A second choice while a sign-out is still running is dropped. The guard holds because a
        // QCoro task starts at once, so runLogOut() sets the flag before this call returns.
        if (!m_loggingOut && m_deps.logOut) {
            runDetached(runLogOut(), QStringLiteral("Log out"));
        }
        return;
    }
}

QCoro::Task<void> AppBarMenuPresenter::runLogOut() {
    const QPointer<AppBarMenuPresenter> self(this);
    m_loggingOut = true;
    // The local copy lives in the coroutine's frame, so the callable outlasts the presenter if
    // that is destroyed during the wait.
    auto logOut = m_deps.logOut;
    co_await logOut();
    // A failed sign-out leaves the session as it was, and the menu usable again.
    if (self) {
        self->m_loggingOut = false;
    }
}

void AppBarMenuPresenter::showUnavailableOffline(const QString& label) {
    if (m_deps.showSnackBar) {
        m_deps.showSnackBar(unavailableOfflineText(label), AppColor::redColor());
    }
}

// Reacts only to the signed-out state. An expired refresh token shows a dialog first and leaves
// the login page to its callback; an unset flag counts as not expired, and without a dialog
// callback the login page opens directly.
void AppBarMenuPresenter::onSession(const UserInformationState& state) {
    const auto* signedOut = std::get_if<UserInformationNotDefinedState>(&state);
    if (signedOut == nullptr) {
        return;
    }
    if (signedOut->isRefreshTokenExpired.value_or(false) && m_deps.showExpiredSession) {
        // The dialog outlives the top bar: its "Ok" must not need this presenter.
        m_deps.showExpiredSession([openLogin = m_deps.openLogin, reset = m_deps.resetSelectedBranch] {
            if (openLogin) {
                openLogin();
            }
            if (reset) {
                reset();
            }
        });
        return;
    }
    returnToLogin();
}

void AppBarMenuPresenter::returnToLogin() {
    // Opening the login page may remove the page that owns this presenter: keep copies.
    const auto openLogin = m_deps.openLogin;
    const auto reset = m_deps.resetSelectedBranch;
    if (openLogin) {
        openLogin();
    }
    if (reset) {
        reset();
    }
}

// Progress opens the loading dialog and either outcome closes it before anything else is shown;
// the board is refetched only after a success. Any other state is ignored.
void AppBarMenuPresenter::onReload(const DataReloadState& state) {
    if (std::holds_alternative<DataReloadInProgress>(state)) {
        setLoadingDialogShown(true);
        return;
    }
    if (std::holds_alternative<DataReloadSuccess>(state)) {
        setLoadingDialogShown(false);
        if (m_deps.refetchBoard) {
            m_deps.refetchBoard();
        }
        if (m_deps.showSnackBar) {
            m_deps.showSnackBar(reloadSucceededText, AppColor::primaryColor());
        }
        return;
    }
    if (const auto* failure = std::get_if<DataReloadFailure>(&state)) {
        setLoadingDialogShown(false);
        if (m_deps.showMessageDialog) {
            m_deps.showMessageDialog(reloadFailedTitle, failure->message);
        }
    }
}

// Repeated progress states, or an outcome with no dialog open, emit nothing.
void AppBarMenuPresenter::setLoadingDialogShown(bool shown) {
    if (shown == m_loadingDialogShown) {
        return;
    }
    m_loadingDialogShown = shown;
    Q_EMIT loadingDialogShownChanged();
}

}  // namespace kds
