#pragma once

// WrapperAuthController: the home page of the application (WrapperAuthPage.qml), which
// shows the board when a signed-in session was restored and the login page otherwise.
// When it opens it asks UserInformationCubit::getUserData to confirm the restored session
// against the preference "isLoggedIn"; from then on it follows the session: defined shows
// the board, not defined the login page. There is no third, undecided state. The end of a
// session it shows the board of is the board's own: its top bar takes every page and dialog
// away for the login page, once the expired-session dialog has had its "Ok".
//
// A change of session is followed on the next turn of the event loop, and only while the
// wrapper is still on the page stack: the login page reacts to the same change by
// replacing every page with the board (and a sign-out by replacing them with the login
// page), and a wrapper that is gone by then must not build a second board or login page.
//
// It holds the page it shows as a route (component and presenter); the presenter of the
// page it stops showing is released on a later turn of the event loop, after the view has
// let go of it. QML reads `content` ("login" or "dashboard"), `page` and `pagePresenter`.

#include "core/state/state_holder.h"
#include "core/widgets/page_stack.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

namespace kds {

class UserInformationCubit;

class WrapperAuthController final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString content READ content NOTIFY pageChanged)
    Q_PROPERTY(QUrl page READ page NOTIFY pageChanged)
    Q_PROPERTY(QObject* pagePresenter READ pagePresenter NOTIFY pageChanged)

public:
    struct Dependencies {
        std::shared_ptr<UserInformationCubit> userInformation;
        std::function<PageRoute()> makeLoginPage;
        std::function<PageRoute()> makeDashboardPage;
        // Whether this wrapper is still on the page stack; null counts as always.
        std::function<bool(const QObject* presenter)> isOnStack;
    };

    explicit WrapperAuthController(Dependencies dependencies, QObject* parent = nullptr);
    ~WrapperAuthController() override;

    [[nodiscard]] QString content() const { return m_content.name; }
    [[nodiscard]] QUrl page() const { return m_content.page; }
    [[nodiscard]] QObject* pagePresenter() const { return m_content.presenter.get(); }

Q_SIGNALS:
    void pageChanged();

private:
    void follow(bool signedIn);
    void followLater(bool signedIn);

    Dependencies m_deps;
    PageRoute m_content;
    Subscription m_session;
};

}  // namespace kds
