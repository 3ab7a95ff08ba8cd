#pragma once

// Saves the signed-in session for offline use: ten seconds after the board has loaded
// (one pending save at a time, which later board states do not postpone, so a steady
// stream of updates still saves about every ten seconds), at once when the window is
// hidden or the application exits, and right before a logout.
//
// A save the disk refuses (full, or not writable) is told to the person once, through
// reportFailure: not again at every later save while the disk keeps refusing, but again
// after a save has gone through.

#include "core/errors/result.h"
#include "core/time/scheduler.h"
#include "shared/data/datasources/offline_session_store.h"
#include "shared/presentation/bloc/user_information_state.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace kds {

class SharedPreferencesService;

class OfflineSessionSaver {
public:
    static constexpr qint64 kDefaultIntervalMs = 10'000;

    // The session holder's current state.
    using StateSource = std::function<UserInformationState()>;
    // The board on screen when the board has loaded, none otherwise.
    using BoardSource = std::function<std::optional<OfflineBoard>()>;

    // The text for the person, whom the board's red snack bar tells.
    using FailureReporter = std::function<void(const QString& message)>;
    static inline const QString kNotSavedMessage = QStringLiteral(
        "The board could not be saved on this device for offline use: the disk is full or not writable.");

    struct Dependencies {
        std::shared_ptr<OfflineSessionStore> store;
        StateSource state;
        BoardSource board;
        SchedulerPtr scheduler;
        ClockPtr clock;
        // Null: SharedPreferencesService::instance() at each save.
        std::shared_ptr<SharedPreferencesService> preferences;
        qint64 intervalMs = kDefaultIntervalMs;
        // Empty: a refused save is only logged.
        FailureReporter reportFailure;
    };

    explicit OfflineSessionSaver(Dependencies dependencies);
    ~OfflineSessionSaver();
    OfflineSessionSaver(const OfflineSessionSaver&) = delete;
    OfflineSessionSaver& operator=(const OfflineSessionSaver&) = delete;

    // Starts the save timer unless one is pending; when it fires, saveNow runs.
    void scheduleSave();
    // Saves the signed-in session, if there is one; every error is swallowed.
    QCoro::Task<void> saveNow();
    // Saves this session with the stored tokens, the board on screen and the current local
    // time, cancelling the pending timer. Errors reach the caller.
    QCoro::Task<Result<void>> save(UserInformationDefinedState state);
    // Cancels the pending timer, if any.
    void cancelScheduled();

    [[nodiscard]] bool isSavePending() const { return m_pending.isScheduled(); }

private:
    // Whether the person has been told of the disk's refusal since the last save it took.
    // Shared with the saves under way, which may end after the saver.
    struct RefusalNotice {
        FailureReporter report;
        bool told = false;
    };

    [[nodiscard]] SharedPreferencesService& preferences() const;

    Dependencies m_dependencies;
    std::shared_ptr<RefusalNotice> m_notice;
    ScopedTimer m_pending;
};

}  // namespace kds
