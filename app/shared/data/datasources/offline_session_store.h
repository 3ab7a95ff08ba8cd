#pragma once

// What a device keeps so that a user can sign in and see the last board without a server,
// per user (the user name trimmed and lower-cased, so " Anna" and "anna" are one user):
//
//   "credential:<user>"        proof of the password of the last online sign-in: the user
//                              name as typed (trimmed), a fresh 16-byte salt, the
//                              PBKDF2-HMAC-SHA256 hash and its iteration count;
//   "session:<user>@<branch>"  the saved session of one branch: saved-at time, session
//                              document, tokens, board;
//   "branches:<user>"          the branches with a saved session, the latest saved last.
//
// Records are never deleted: a logout keeps exactly what the next offline sign-in needs.
// Unreadable records read as absent (none, false or an empty list).
//
//     auto store = serviceLocator().get<OfflineSessionStore>();
//     auto remembered = co_await store->rememberCredentials(userName, password);
//     const bool ok = co_await store->verifyCredentials(userName, password);
//     auto branches = co_await store->savedBranches(userName);
//     auto session = co_await store->loadSession(userName, branchId);
//     if (session) { auto resumed = co_await store->resumeSession(*session); }

#include "core/errors/result.h"
#include "core/time/date_time.h"
#include "shared/data/datasources/offline_board.h"
#include "shared/data/datasources/offline_session_storage.h"
#include "shared/domain/entities/branch_entity.h"
#include "shared/presentation/bloc/user_information_state.h"

#include <QCoro/QCoroTask>
#include <QFuture>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace kds {

class SharedPreferencesService;

// A session saved for offline use.
struct OfflineSession {
    UserInformationDefinedState userInformation;
    std::optional<QString> accessToken;
    std::optional<QString> refreshToken;
    std::optional<OfflineBoard> board;
    DateTime savedAt;  // local

    bool operator==(const OfflineSession&) const = default;
};

// A branch with a saved session, and when it was saved (local).
struct SavedBranch {
    BranchEntity branch;
    DateTime savedAt;

    bool operator==(const SavedBranch&) const = default;
};

class OfflineSessionStore {
public:
    static constexpr int kIterations = 10000;
    // The highest count a record may name. A hash is checked on the UI thread, so an
    // edited record must not be able to hold the offline sign-in for minutes; at this
    // count a check takes about a tenth of a second. Records of any count up to it stay
    // valid, so the store's own count can still be raised that far.
    static constexpr int kMaxIterations = 100'000;

    // boardCodec null: boards are neither written nor read (a save keeps the board saved
    // before). preferences null: SharedPreferencesService::instance() at each call.
    // Throws std::invalid_argument for no storage, or for iterations above kMaxIterations
    // (records it wrote could never verify).
    OfflineSessionStore(int iterations, std::shared_ptr<OfflineSessionStorage> storage,
                        std::shared_ptr<const OfflineBoardCodec> boardCodec = nullptr,
                        std::shared_ptr<SharedPreferencesService> preferences = nullptr);

    [[nodiscard]] int iterations() const { return m_iterations; }

    // Replaces the user's credential record with a new one (fresh salt). Fails only when
    // the secure random source does.
    QCoro::Task<Result<void>> rememberCredentials(QString userName, QString password);
    // Whether the user has a credential record that reads as a JSON object.
    QCoro::Task<bool> hasCredentials(QString userName);
    // Whether the password matches the user's record, with the salt, hash and iteration
    // count read from it; false for a missing or malformed record, and for a count above
    // kMaxIterations.
    QCoro::Task<bool> verifyCredentials(QString userName, QString password);

    // Writes the session of its user and branch and moves the branch to the end of the
    // index. Nothing is written for a session without a branch, user name or branch id.
    // A session without a board keeps the board saved before. A write the disk refused
    // gives notStored(); a board the codec cannot write is returned as the failure.
    // Saves are written one at a time, in the order they were asked for; with a board codec
    // the record is made on a thread of its own (the session and its board are immutable
    // shared values, so the caller's copies may change meanwhile).
    QCoro::Task<Result<void>> saveSession(OfflineSession session);
    // The failure of a save the disk refused (full, or not writable).
    [[nodiscard]] static Failure notStored();
    // Finishes once every save asked for so far has been written or has failed: for the
    // test bench, which takes the storage away between two starts of the display.
    QCoro::Task<void> whenSaved() const;
    // The saved session of the user at the branch; none when there is none or it does not
    // read. A branch time-zone name the zone database does not know is logged, as at
    // sign-in, and does not make the session unreadable. With a board codec the record is
    // parsed and decoded on the thread saves are made on. Like savedBranches, it reads what
    // the saves asked for before it have written.
    QCoro::Task<std::optional<OfflineSession>> loadSession(QString userName, QString branchId);
    // The user's saved branches, oldest save first.
    QCoro::Task<QList<SavedBranch>> savedBranches(QString userName);
    // Makes a loaded session the current one: its tokens go back into the preferences
    // "accessToken" and "refreshToken" (a missing token leaves the preference as it is),
    // its branch id into "selectedBranch". A failed preference write is returned.
    QCoro::Task<Result<void>> resumeSession(OfflineSession session);

    [[nodiscard]] static QString credentialKey(const QString& userName);
    [[nodiscard]] static QString branchesKey(const QString& userName);

private:
    [[nodiscard]] SharedPreferencesService& preferences() const;

    int m_iterations;
    std::shared_ptr<OfflineSessionStorage> m_storage;
    std::shared_ptr<const OfflineBoardCodec> m_boardCodec;
    std::shared_ptr<SharedPreferencesService> m_preferences;
    // The last save asked for, finished once it has been written (or has failed).
    QFuture<void> m_lastSave;
};

}  // namespace kds
