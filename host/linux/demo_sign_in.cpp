#include "demo_sign_in.h"

#include "scene_watch.h"

#include <QFile>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickView>
#include <QTimer>

#include <cstdio>

// QtGui's entry for a mouse event from outside the window system, the one Qt's own test
// library drives windows with.
QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_handleMouseEvent(QWindow* window, const QPointF& local, const QPointF& global,
                                      Qt::MouseButtons state, Qt::MouseButton button, QEvent::Type type,
                                      Qt::KeyboardModifiers mods, int timestamp);
QT_END_NAMESPACE

namespace kds::host {

namespace {

constexpr int kStepPauseMs = 150;
// A step whose item is not there yet is tried again, for about six seconds.
constexpr int kAttempts = 40;

const QString kLoginForm = QStringLiteral("loginForm");

}  // namespace

std::expected<DemoAccount, std::string> readDemoAccount(const std::filesystem::path& file) {
    QFile in(QFile::decodeName(file.c_str()));
    if (!in.open(QIODevice::ReadOnly))
        return std::unexpected("--sign-in-from: cannot read " + file.string());
    const QList<QByteArray> lines = in.readAll().split('\n');
    if (lines.size() < 2 || lines[0].trimmed().isEmpty() || lines[1].isEmpty())
        return std::unexpected("--sign-in-from: " + file.string() + " needs a user name and a password on two lines");
    return DemoAccount{QString::fromUtf8(lines[0].trimmed()), QString::fromUtf8(lines[1])};
}

DemoSignIn::DemoSignIn(QQuickView* view, DemoAccount account)
    // Longer than a screenshot waits, so that one of the login page is taken first.
    : m_view(view), m_account(std::move(account)), m_rest(view, 2 * kSceneRestMs, 2 * kSceneRestMostMs) {
    connect(m_view, &QQuickWindow::frameSwapped, this, &DemoSignIn::onFrameSwapped, Qt::QueuedConnection);
}

void DemoSignIn::onFrameSwapped() {
    if (m_step == kAwaitingOutcome) {
        reportOutcome();
        return;
    }
    if (m_step >= 0 || shownItem(m_view, kLoginForm) == nullptr)
        return;
    m_step = 0;
    m_rest.wait([this] { runStep(); });
}

void DemoSignIn::reportOutcome() {
    // Signed in is the board on the screen; a refused sign-in is the failure dialog.
    if (shownItem(m_view, QStringLiteral("dashboardPage")) != nullptr) {
        m_step = kFinished;
        std::printf("signed in as %s\n", qPrintable(m_account.userName));
        std::fflush(stdout);
        Q_EMIT signedIn();
        return;
    }
    // The message dialog is a popup: its parts are items, the popup itself is not.
    if (const QQuickItem* message = shownItem(m_view, QStringLiteral("dialogModalMessage"))) {
        m_step = kFinished;
        std::fprintf(stderr, "kds-launch: the demo sign-in as %s failed: %s\n", qPrintable(m_account.userName),
                     qPrintable(message->property("text").toString()));
        Q_EMIT failed();
    }
}

void DemoSignIn::later() {
    QTimer::singleShot(kStepPauseMs, this, &DemoSignIn::runStep);
}

void DemoSignIn::runStep() {
    bool done = false;
    switch (m_step) {
    case 0:
        done = typeInto(QStringLiteral("loginUsername"), m_account.userName);
        break;
    case 1:
        done = typeInto(QStringLiteral("loginPassword"), m_account.password);
        break;
    case 2:
        // The on-screen keyboard may cover the button: put it away first.
        if (QQuickItem* hide = shownItem(m_view, QStringLiteral("keyboardKey_hide")))
            click(hide);
        done = true;
        break;
    case 3:
        done = shownItem(m_view, QStringLiteral("keyboardKey_hide")) == nullptr
               && click(shownItem(m_view, QStringLiteral("loginButton")));
        if (done) {
            m_step = kAwaitingOutcome;
            return;
        }
        break;
    default:
        return;
    }
    if (done) {
        ++m_step;
        m_attempts = 0;
    } else if (++m_attempts >= kAttempts) {
        std::fprintf(stderr, "kds-launch: the demo sign-in gave up at step %d: the login form is not as expected\n",
                     m_step);
        m_step = kFinished;
        Q_EMIT failed();
        return;
    }
    later();
}

bool DemoSignIn::click(QQuickItem* item) {
    if (item == nullptr)
        return false;
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    const QPointF global = m_view->mapToGlobal(centre);
    // Through the window system's queue, as a real mouse's events come, so that the
    // press and the release keep the pointing device's state; an event sent straight to
    // the window is delivered but leaves the field it lands on without the focus.
    m_timestamp += 50;
    qt_handleMouseEvent(m_view, centre, global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress,
                        Qt::NoModifier, m_timestamp);
    m_timestamp += 50;
    qt_handleMouseEvent(m_view, centre, global, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease,
                        Qt::NoModifier, m_timestamp);
    // Far enough apart that two clicks are never taken for a double click.
    m_timestamp += 1000;
    return true;
}

bool DemoSignIn::typeInto(const QString& fieldName, const QString& text) {
    QQuickItem* field = shownItem(m_view, fieldName);
    QQuickItem* input = field != nullptr ? findNamedItem(field, QStringLiteral("textFormFieldInput")) : nullptr;
    if (input == nullptr)
        return false;
    if (!input->hasActiveFocus()) {
        click(input);
        if (!input->hasActiveFocus())
            return false;  // tried again on the next step
    }
    // Whatever the field held (a remembered name) is replaced.
    QMetaObject::invokeMethod(input, "selectAll");
    sendText(m_view, text);
    return true;
}

}  // namespace kds::host
