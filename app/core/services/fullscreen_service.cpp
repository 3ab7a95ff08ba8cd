#include "core/services/fullscreen_service.h"

#include "core/services/engine_services.h"

#include "kds/engine/method_channel.h"
#include "kds/engine/method_result.h"

#include <QCoro/QCoroFuture>
#include <QFuture>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QPromise>
#include <QString>

#include <exception>
#include <memory>
#include <optional>
#include <string>

namespace kds {

namespace {

Q_LOGGING_CATEGORY(lcFullscreen, "kds.services.fullscreen")

QString boolText(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

void reportFailure(bool wanted, const QString& error) {
    qCDebug(lcFullscreen).noquote() << QStringLiteral("[FULLSCREEN] couldn't set fullscreen to ") + boolText(wanted)
                                           + QStringLiteral(": ") + error;
}

}  // namespace

FullscreenController::FullscreenController(MessengerSource messengerSource, QObject* parent)
    : QObject(parent), m_messengerSource(std::move(messengerSource)) {}

FullscreenController& FullscreenController::instance() {
    static auto* const shared = new FullscreenController(&EngineServices::messenger);
    return *shared;
}

void FullscreenController::toggleFullscreen() {
    setFullscreen(!m_fullscreen);
}

void FullscreenController::setFullscreen(bool wanted) {
    record(wanted);

    // The answer may come after this controller is gone (a test's own controller).
    const QPointer<FullscreenController> self(this);
    const auto fail = [self, wanted](const QString& error) {
        reportFailure(wanted, error);
        if (self) {
            self->record(!wanted);
        }
    };
    auto result = std::make_unique<engine::FunctionMethodResult>(
        [self, fail](const engine::Value& answer) {
            const bool* state = answer.get<bool>();
            if (!state) {
                fail(QStringLiteral("the host answered without a truth value"));
                return;
            }
            if (self) {
                self->record(*state);
            }
        },
        [fail](const std::string& code, const std::string& message, const engine::Value&) {
            fail(QString::fromStdString(message.empty() ? code : code + ": " + message));
        },
        [fail] { fail(QStringLiteral("no handler for setFullscreen on ") + QLatin1String(kWindowChannel)); });

    engine::BinaryMessenger* messenger = m_messengerSource ? m_messengerSource() : nullptr;
    // Without a messenger the result goes unanswered and replies "not implemented" itself.
    engine::MethodChannel channel(messenger, kWindowChannel);
    channel.invokeMethod("setFullscreen", engine::Value(wanted), std::move(result));
}

QCoro::Task<void> FullscreenController::learnFromHost() {
    // Exactly one of the three answers comes, at the latest when the channel lets go of the
    // result (a host that never answers reads as "not implemented").
    auto promise = std::make_shared<QPromise<std::optional<bool>>>();
    promise->start();
    const auto settle = [promise](std::optional<bool> state, const QString& why) {
        if (!state) {
            qCDebug(lcFullscreen).noquote()
                << QStringLiteral("[FULLSCREEN] the host did not tell its window's state: ") + why;
        }
        promise->addResult(state);
        promise->finish();
    };
    auto result = std::make_unique<engine::FunctionMethodResult>(
        [settle](const engine::Value& answer) {
            const bool* state = answer.get<bool>();
            settle(state ? std::optional<bool>(*state) : std::nullopt,
                   QStringLiteral("the host answered without a truth value"));
        },
        [settle](const std::string& code, const std::string& message, const engine::Value&) {
            settle(std::nullopt, QString::fromStdString(message.empty() ? code : code + ": " + message));
        },
        [settle] {
            settle(std::nullopt, QStringLiteral("no handler for isFullscreen on ") + QLatin1String(kWindowChannel));
        });

    const QPointer<FullscreenController> self(this);
    QFuture<std::optional<bool>> answered = promise->future();
    engine::BinaryMessenger* messenger = m_messengerSource ? m_messengerSource() : nullptr;
    engine::MethodChannel channel(messenger, kWindowChannel);
    channel.invokeMethod("isFullscreen", engine::Value(), std::move(result));

    const std::optional<bool> state = co_await answered;
    // The host answers in the order it was asked, so a request made meanwhile is answered
    // after this and has the last word.
    if (self && state) {
        self->record(*state);
    }
}

void FullscreenController::record(bool state) {
    if (state == m_fullscreen) {
        return;
    }
    m_fullscreen = state;
    Q_EMIT fullscreenChanged();
}

FullscreenShortcutFilter::FullscreenShortcutFilter(FullscreenController& controller, QObject* parent)
    : QObject(parent), m_controller(&controller) {}

bool FullscreenShortcutFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_F11 && !key->isAutoRepeat() && m_controller) {
            // Runs inside Qt's event delivery: nothing may escape.
            try {
                m_controller->toggleFullscreen();
            } catch (const std::exception& error) {
                qCWarning(lcFullscreen) << "fullscreen toggle failed:" << error.what();
            }
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void listenForFullscreenShortcut() {
    static QPointer<FullscreenShortcutFilter> installed;
    if (installed) {
        return;
    }
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!application) {
        qCWarning(lcFullscreen) << "no GUI application; F11 will not toggle fullscreen";
        return;
    }
    installed = new FullscreenShortcutFilter(FullscreenController::instance(), application);
    application->installEventFilter(installed);
}

void toggleFullscreen() {
    FullscreenController::instance().toggleFullscreen();
}

bool isFullscreen() {
    return FullscreenController::instance().isFullscreen();
}

}  // namespace kds
