#include "shared/utils/offline_session_saver.h"

#include "core/services/shared_preferences_service.h"
#include "core/state/detached.h"

#include <QLoggingCategory>

#include <exception>
#include <stdexcept>
#include <utility>

namespace kds {

namespace {

Q_LOGGING_CATEGORY(lcSessionSaver, "kds.offline.saver")

// A token of another kind than text (left by an older build) counts as none.
std::optional<QString> readToken(const SharedPreferencesService& preferences, const QString& key) {
    try {
        return preferences.getValue<QString>(key);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace

OfflineSessionSaver::OfflineSessionSaver(Dependencies dependencies)
    : m_dependencies(std::move(dependencies)),
      m_notice(std::make_shared<RefusalNotice>(RefusalNotice{m_dependencies.reportFailure})) {
    if (!m_dependencies.store || !m_dependencies.state || !m_dependencies.scheduler || !m_dependencies.clock) {
        throw std::invalid_argument("OfflineSessionSaver needs a store, a state source, a scheduler and a clock");
    }
}

OfflineSessionSaver::~OfflineSessionSaver() = default;

SharedPreferencesService& OfflineSessionSaver::preferences() const {
    return m_dependencies.preferences ? *m_dependencies.preferences : SharedPreferencesService::instance();
}

void OfflineSessionSaver::scheduleSave() {
    if (m_pending.isScheduled()) {
        return;
    }
    // The timer is cancelled when the saver goes, so `this` outlives the callback.
    m_pending =
        ScopedTimer(*m_dependencies.scheduler, m_dependencies.scheduler->schedule(m_dependencies.intervalMs, [this] {
            m_pending = ScopedTimer();
            runDetached(saveNow(), QStringLiteral("saving the session for offline use"));
        }));
}

void OfflineSessionSaver::cancelScheduled() {
    m_pending.cancel();
    m_pending = ScopedTimer();
}

QCoro::Task<void> OfflineSessionSaver::saveNow() {
    const UserInformationState current = m_dependencies.state();
    const auto* defined = definedSession(current);
    if (!defined) {
        co_return;
    }
    try {
        auto saved = co_await save(*defined);
        if (!saved) {
            qCWarning(lcSessionSaver).noquote() << "The session was not saved:" << saved.error().message;
        }
    } catch (const std::exception& error) {
        qCWarning(lcSessionSaver).noquote() << "The session was not saved:" << error.what();
    } catch (...) {
        qCWarning(lcSessionSaver) << "The session was not saved";
    }
}

QCoro::Task<Result<void>> OfflineSessionSaver::save(UserInformationDefinedState state) {
    cancelScheduled();
    const SharedPreferencesService& prefs = preferences();
    OfflineSession session;
    session.userInformation = std::move(state);
    session.accessToken = readToken(prefs, QStringLiteral("accessToken"));
    session.refreshToken = readToken(prefs, QStringLiteral("refreshToken"));
    session.board = m_dependencies.board ? m_dependencies.board() : std::nullopt;
    session.savedAt = m_dependencies.clock->now().toLocal();
    // Nothing of the saver is touched once the store has the session.
    const std::shared_ptr<OfflineSessionStore> store = m_dependencies.store;
    const std::shared_ptr<RefusalNotice> notice = m_notice;
    auto saved = co_await store->saveSession(std::move(session));
    if (saved) {
        notice->told = false;
    } else if (saved.error() == OfflineSessionStore::notStored() && !notice->told) {
        notice->told = true;
        if (notice->report) {
            try {
                notice->report(kNotSavedMessage);
            } catch (const std::exception& error) {
                qCWarning(lcSessionSaver).noquote() << "Telling of the unsaved session failed:" << error.what();
            } catch (...) {
                qCWarning(lcSessionSaver) << "Telling of the unsaved session failed";
            }
        }
    }
    co_return saved;
}

}  // namespace kds
