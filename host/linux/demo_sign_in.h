#pragma once
// The demo's sign-in without a person at the screen: once the login form is drawn and
// has come to rest (after a screenshot of it, which waits for less), it
// types the account's name and password into the form's fields and presses "Login",
// through the window's own mouse and key events, as a person would, and says how it went
// once the board or the failure dialog is drawn. It is an aid of the
// launcher for headless demos, not part of the display: the application sees an ordinary
// sign-in.

#include "scene_watch.h"

#include <QObject>
#include <QString>

#include <expected>
#include <filesystem>
#include <functional>
#include <string>

class QQuickItem;
class QQuickView;

namespace kds::host {

struct DemoAccount {
    QString userName;
    QString password;
};

// The account file: the user name on the first line, the password on the second.
[[nodiscard]] std::expected<DemoAccount, std::string> readDemoAccount(const std::filesystem::path& file);

class DemoSignIn final : public QObject {
    Q_OBJECT
public:
    DemoSignIn(QQuickView* view, DemoAccount account);

Q_SIGNALS:
    // The board is shown: the sign-in went through. It is then printed ("signed in as
    // NAME"); a refused one is told on standard error with the dialog's message.
    void signedIn();
    void failed();

private:
    static constexpr int kAwaitingOutcome = 4;
    static constexpr int kFinished = 99;

    void onFrameSwapped();
    void reportOutcome();
    // The steps, one an event-loop turn apart with a short pause, so that the form has
    // taken the focus and the keyboard has moved before the next one looks.
    void runStep();
    void later();
    bool click(QQuickItem* item);
    bool typeInto(const QString& fieldName, const QString& text);

    QQuickView* m_view;
    DemoAccount m_account;
    SceneRest m_rest;
    int m_step = -1;
    int m_timestamp = 0;
    int m_attempts = 0;
};

}  // namespace kds::host
