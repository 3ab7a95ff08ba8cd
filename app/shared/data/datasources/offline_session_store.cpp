#include "shared/data/datasources/offline_session_store.h"

#include "core/extensions/date_extension.h"
#include "core/services/offline_session_key.h"
#include "core/services/shared_preferences_service.h"
#include "core/utils/background_job.h"
#include "core/utils/password_hasher.h"
#include "shared/data/models/branch_model.h"

#include <QLoggingCategory>
#include <QThreadPool>

#include <exception>
#include <limits>
#include <stdexcept>
#include <utility>

namespace kds {

namespace {

Q_LOGGING_CATEGORY(lcOfflineSessions, "kds.offline.sessions")

const QString kAccessToken = QStringLiteral("accessToken");
const QString kRefreshToken = QStringLiteral("refreshToken");
const QString kSelectedBranch = QStringLiteral("selectedBranch");

QString sessionKey(const QString& key) {
    return QStringLiteral("session:") + key;
}

QString userNameOf(const std::optional<QString>& userName) {
    return userName.value_or(QString());
}

// The record as a document whose root is an object; none for no text, bad JSON or any
// other root.
std::optional<JsonDocument> objectDocument(const std::optional<QByteArray>& utf8) {
    if (!utf8) {
        return std::nullopt;
    }
    auto parsed = parseJson(QByteArrayView(*utf8));
    if (!parsed || !parsed->root().is_object()) {
        return std::nullopt;
    }
    return std::move(*parsed);
}

std::optional<JsonDocument> objectDocument(const std::optional<QString>& text) {
    return objectDocument(text ? std::optional<QByteArray>(text->toUtf8()) : std::nullopt);
}

std::optional<QString> optionalText(const JsonValue& document, std::string_view key) {
    const std::optional<JsonValue> value = jsonField(document, key);
    if (!value) {
        return std::nullopt;
    }
    std::optional<QString> text = asString(*value);
    if (!text) {
        throw std::runtime_error("a token of the saved session is not a text");
    }
    return text;
}

QString savedAtText(const DateTime& savedAt) {
    return savedAt.toLocal().toIsoString();
}

std::optional<DateTime> parseSavedAt(const QString& text) {
    const std::optional<DateTime> parsed = DateTime::parseIso(text);
    if (!parsed) {
        return std::nullopt;
    }
    return parsed->toLocal();
}

// Where a session record with a board is made and read: a board of a few thousand tickets is
// megabytes of JSON, tens to hundreds of milliseconds to write or read, which the UI thread
// cannot spare. One thread, so that records are made and read in the order they were asked for.
QThreadPool& offlineSessionThread() {
    struct Pool {
        Pool() {
            thread.setMaxThreadCount(1);
            thread.setObjectName(QStringLiteral("kds-offline-sessions"));
        }
        QThreadPool thread;
    };
    static Pool pool;
    return pool.thread;
}

// A session record as it is written, or why its board could not be.
struct SessionRecordText {
    QByteArray utf8;
    std::optional<Failure> failure;
};

// The session record: the board through the codec when it is shown, else the board of the
// record saved before (previous), else null. A board the codec cannot write is the failure;
// anything else thrown reaches the caller.
SessionRecordText sessionRecordText(const OfflineSession& session, const OfflineBoardCodec* codec,
                                    const std::optional<QByteArray>& previous) {
    // The board goes straight into the record, and the record to the storage as UTF-8: a
    // board of a few thousand tickets is megabytes, and every copy of it on the way counts.
    const bool boardShown = session.board && codec;
    std::optional<JsonDocument> previousDocument;
    std::optional<JsonValue> previousBoard;
    if (!boardShown) {
        // No board on screen: keep the one saved before.
        previousDocument = objectDocument(previous);
        previousBoard = previousDocument ? jsonField(previousDocument->root(), "board") : std::nullopt;
    }
    JsonWriter writer;
    writer.startObject();
    writer.field("saved_at", savedAtText(session.savedAt));
    writer.key("user_information");
    session.userInformation.toJson(writer);
    writer.field("access_token", session.accessToken);
    writer.field("refresh_token", session.refreshToken);
    writer.key("board");
    if (boardShown) {
        try {
            writeOfflineBoard(writer, *session.board, *codec);
        } catch (const std::exception& error) {
            return {{},
                    Failure::unknown(
                        QStringLiteral("The board could not be saved: %1").arg(QString::fromUtf8(error.what())))};
        }
    } else if (previousBoard) {
        writer.value(*previousBoard);
    } else {
        writer.null();
    }
    writer.endObject();
    return {writer.toByteArray(), std::nullopt};
}

// The session in its record; none when there is none or it does not read.
std::optional<OfflineSession> readSessionRecord(const std::optional<QByteArray>& record,
                                                const OfflineBoardCodec* codec) {
    const std::optional<JsonDocument> document = objectDocument(record);
    if (!document) {
        return std::nullopt;
    }
    try {
        const JsonValue root = document->root();
        const std::optional<JsonValue> userInformation = jsonField(root, "user_information");
        if (!userInformation || !userInformation->is_object()) {
            return std::nullopt;
        }
        OfflineSession session;
        session.userInformation = UserInformationDefinedState::fromJson(*userInformation);
        session.accessToken = optionalText(root, "access_token");
        session.refreshToken = optionalText(root, "refresh_token");
        if (const std::optional<JsonValue> board = jsonField(root, "board"); board && board->is_object() && codec) {
            session.board = decodeOfflineBoard(*board, *codec);
        }
        const std::optional<JsonValue> savedAtValue = jsonField(root, "saved_at");
        const std::optional<QString> savedAtString = savedAtValue ? asString(*savedAtValue) : std::nullopt;
        const std::optional<DateTime> savedAt = savedAtString ? parseSavedAt(*savedAtString) : std::nullopt;
        if (!savedAt) {
            return std::nullopt;
        }
        session.savedAt = *savedAt;
        return session;
    } catch (const std::exception& error) {
        qCInfo(lcOfflineSessions).noquote() << "A saved session could not be read:" << error.what();
    } catch (...) {
        qCInfo(lcOfflineSessions) << "A saved session could not be read";
    }
    return std::nullopt;
}

// The user's saved branches, oldest save first.
QCoro::Task<QList<SavedBranch>> readSavedBranchIndex(std::shared_ptr<OfflineSessionStorage> storage, QString userName) {
    auto text = co_await storage->read(OfflineSessionStore::branchesKey(userName));
    QList<SavedBranch> branches;
    if (!text) {
        co_return branches;
    }
    const QByteArray utf8 = text->toUtf8();
    const auto parsed = parseJson(QByteArrayView(utf8));
    if (!parsed) {
        co_return branches;
    }
    const std::optional<JsonArray> list = asArray(parsed->root());
    if (!list) {
        co_return branches;
    }
    try {
        for (const JsonValue element : *list) {
            const std::optional<JsonValue> branch = jsonField(element, "branch");
            if (!branch || !branch->is_object()) {
                continue;
            }
            const std::optional<JsonValue> savedAtValue = jsonField(element, "saved_at");
            std::optional<QString> savedAtString;
            if (savedAtValue) {
                savedAtString = asString(*savedAtValue);
                if (!savedAtString) {
                    savedAtString = jsonTextForm(*savedAtValue);
                }
            }
            const std::optional<DateTime> savedAt = savedAtString ? parseSavedAt(*savedAtString) : std::nullopt;
            if (!savedAt) {
                continue;
            }
            branches.append(SavedBranch{BranchModel::fromMap(*branch), *savedAt});
        }
    } catch (const std::exception& error) {
        qCInfo(lcOfflineSessions).noquote() << "The saved-branch index could not be read:" << error.what();
        branches.clear();
    }
    co_return branches;
}

// Writes the session's record under key and moves its branch to the end of its user's index.
// A record with a board is made on the offline sessions' thread.
QCoro::Task<Result<void>> writeSessionRecords(std::shared_ptr<OfflineSessionStorage> storage,
                                              std::shared_ptr<const OfflineBoardCodec> codec, OfflineSession session,
                                              QString key, BranchEntity branch, QString userName) {
    const DateTime savedAt = session.savedAt;
    std::optional<QByteArray> previous;
    if (!session.board || !codec) {
        previous = co_await storage->readUtf8(key);
    }
    SessionRecordText document;
    if (codec) {
        // The session, its board with it, is let go there too.
        auto make = [session = std::move(session), codec, previous = std::move(previous)] {
            return sessionRecordText(session, codec.get(), previous);
        };
        document = co_await inBackground(offlineSessionThread(), std::move(make));
    } else {
        document = sessionRecordText(session, nullptr, previous);
        previous.reset();
        session.board.reset();
    }
    if (document.failure) {
        co_return std::unexpected(*document.failure);
    }
    const bool sessionStored = co_await storage->writeUtf8(std::move(key), std::move(document.utf8));
    if (!sessionStored) {
        co_return std::unexpected(OfflineSessionStore::notStored());
    }

    auto saved = co_await readSavedBranchIndex(storage, userName);
    QList<SavedBranch> index = std::move(saved);
    index.removeIf([&](const SavedBranch& entry) { return entry.branch.id == branch.id; });
    index.append(SavedBranch{branch, savedAt});

    JsonWriter indexWriter;
    indexWriter.startArray();
    for (const SavedBranch& entry : std::as_const(index)) {
        indexWriter.startObject();
        indexWriter.key("branch");
        BranchModel::fromEntity(entry.branch).toMap(indexWriter);
        indexWriter.field("saved_at", savedAtText(entry.savedAt));
        indexWriter.endObject();
    }
    indexWriter.endArray();
    const QString indexText = QString::fromUtf8(indexWriter.toByteArray());
    const bool indexStored = co_await storage->write(OfflineSessionStore::branchesKey(userName), indexText);
    if (!indexStored) {
        co_return std::unexpected(OfflineSessionStore::notStored());
    }
    co_return Result<void>{};
}

}  // namespace

OfflineSessionStore::OfflineSessionStore(int iterations, std::shared_ptr<OfflineSessionStorage> storage,
                                         std::shared_ptr<const OfflineBoardCodec> boardCodec,
                                         std::shared_ptr<SharedPreferencesService> preferences)
    : m_iterations(iterations),
      m_storage(std::move(storage)),
      m_boardCodec(std::move(boardCodec)),
      m_preferences(std::move(preferences)) {
    if (!m_storage) {
        throw std::invalid_argument("OfflineSessionStore needs a storage");
    }
    if (m_iterations > kMaxIterations) {
        throw std::invalid_argument("OfflineSessionStore's iteration count is above the records' limit");
    }
}

QString OfflineSessionStore::credentialKey(const QString& userName) {
    return QStringLiteral("credential:") + OfflineSessionKey::normalizeUsername(userName);
}

QString OfflineSessionStore::branchesKey(const QString& userName) {
    return QStringLiteral("branches:") + OfflineSessionKey::normalizeUsername(userName);
}

SharedPreferencesService& OfflineSessionStore::preferences() const {
    return m_preferences ? *m_preferences : SharedPreferencesService::instance();
}

QCoro::Task<Result<void>> OfflineSessionStore::rememberCredentials(QString userName, QString password) {
    const Result<QString> salt = PasswordHasher::newSalt();
    if (!salt) {
        co_return std::unexpected(salt.error());
    }
    const Result<QString> hash = PasswordHasher::hash(password, m_iterations, *salt);
    if (!hash) {
        co_return std::unexpected(hash.error());
    }
    JsonWriter writer;
    writer.startObject();
    writer.field("username", userName.trimmed());
    writer.field("salt", *salt);
    writer.field("hash", *hash);
    writer.field("iterations", m_iterations);
    writer.endObject();
    const QString key = credentialKey(userName);
    const QString record = QString::fromUtf8(writer.toByteArray());
    const std::shared_ptr<OfflineSessionStorage> storage = m_storage;
    // A credential the disk refused leaves the one before; the sign-in it follows stands.
    co_await storage->write(key, record);
    co_return Result<void>{};
}

QCoro::Task<bool> OfflineSessionStore::hasCredentials(QString userName) {
    const std::shared_ptr<OfflineSessionStorage> storage = m_storage;
    auto text = co_await storage->read(credentialKey(userName));
    co_return objectDocument(text).has_value();
}

QCoro::Task<bool> OfflineSessionStore::verifyCredentials(QString userName, QString password) {
    const std::shared_ptr<OfflineSessionStorage> storage = m_storage;
    auto text = co_await storage->read(credentialKey(userName));
    const std::optional<JsonDocument> record = objectDocument(text);
    if (!record) {
        co_return false;
    }
    const JsonValue root = record->root();
    const std::optional<JsonValue> saltValue = jsonField(root, "salt");
    const std::optional<JsonValue> hashValue = jsonField(root, "hash");
    const std::optional<JsonValue> iterationsValue = jsonField(root, "iterations");
    const std::optional<QString> salt = saltValue ? asString(*saltValue) : std::nullopt;
    const std::optional<QString> hash = hashValue ? asString(*hashValue) : std::nullopt;
    if (!salt || !hash || !iterationsValue || !iterationsValue->is_int64()) {
        co_return false;
    }
    const qint64 iterations = iterationsValue->get_int64().value();
    if (iterations > kMaxIterations) {
        qCInfo(lcOfflineSessions) << "A credential record names" << iterations
                                  << "iterations, more than the limit; it is not checked";
        co_return false;
    }
    if (iterations < std::numeric_limits<int>::min()) {
        co_return false;
    }
    const Result<bool> verified = PasswordHasher::verify(password, *hash, static_cast<int>(iterations), *salt);
    co_return verified.value_or(false);
}

QCoro::Task<Result<void>> OfflineSessionStore::saveSession(OfflineSession session) {
    const std::optional<BranchEntity> branch = session.userInformation.branch;
    const QString userName = userNameOf(session.userInformation.user.username);
    const std::optional<QString> key = branch ? OfflineSessionKey::of(userName, branch->id) : std::optional<QString>();
    if (!key) {
        co_return Result<void>{};
    }
    const std::shared_ptr<OfflineSessionStorage> storage = m_storage;
    const std::shared_ptr<const OfflineBoardCodec> codec = m_boardCodec;
    // One save at a time, in the order they were asked for. Once a record reaches the box
    // storage its one worker keeps that order, but a record still being made on the offline
    // sessions' thread could be overtaken: by a later save (the one before a logout, the
    // session's last), or by a save that keeps the board saved before and so would read the
    // record ahead of the earlier save that writes it.
    QPromise<void> turn;
    turn.start();
    const QFuture<void> before = std::exchange(m_lastSave, turn.future());
    co_await QFuture<void>(before);
    // However the save ends, the turn ends with it: a promise left unfinished finishes
    // (cancelled) as it goes.
    auto saved = co_await writeSessionRecords(storage, codec, std::move(session), sessionKey(*key), *branch, userName);
    turn.finish();
    co_return saved;
}

QCoro::Task<void> OfflineSessionStore::whenSaved() const {
    const QFuture<void> saving = m_lastSave;
    co_await QFuture<void>(saving);
}

Failure OfflineSessionStore::notStored() {
    return Failure::unknown(QStringLiteral("The session could not be stored on this device"));
}

QCoro::Task<std::optional<OfflineSession>> OfflineSessionStore::loadSession(QString userName, QString branchId) {
    const std::optional<QString> key = OfflineSessionKey::of(userName, branchId);
    if (!key) {
        co_return std::nullopt;
    }
    const std::shared_ptr<OfflineSessionStorage> storage = m_storage;
    const std::shared_ptr<const OfflineBoardCodec> codec = m_boardCodec;
    // What every save asked for before has been written.
    const QFuture<void> saving = m_lastSave;
    co_await QFuture<void>(saving);
    auto record = co_await storage->readUtf8(sessionKey(*key));
    if (!codec) {
        co_return readSessionRecord(record, nullptr);
    }
    // The record is parsed and its board decoded on the offline sessions' thread; the bytes
    // and the parsed document are let go there.
    auto read = [record = std::move(record), codec] { return readSessionRecord(record, codec.get()); };
    auto session = co_await inBackground(offlineSessionThread(), std::move(read));
    co_return session;
}

QCoro::Task<QList<SavedBranch>> OfflineSessionStore::savedBranches(QString userName) {
    const std::shared_ptr<OfflineSessionStorage> storage = m_storage;
    const QFuture<void> saving = m_lastSave;
    co_await QFuture<void>(saving);
    auto branches = co_await readSavedBranchIndex(storage, std::move(userName));
    co_return branches;
}

QCoro::Task<Result<void>> OfflineSessionStore::resumeSession(OfflineSession session) {
    SharedPreferencesService& prefs = preferences();
    if (session.accessToken) {
        auto written = co_await prefs.setValue(kAccessToken, *session.accessToken);
        if (!written) {
            co_return std::unexpected(written.error());
        }
    }
    if (session.refreshToken) {
        auto written = co_await prefs.setValue(kRefreshToken, *session.refreshToken);
        if (!written) {
            co_return std::unexpected(written.error());
        }
    }
    if (const std::optional<BranchEntity>& branch = session.userInformation.branch) {
        auto written = co_await prefs.setValue(kSelectedBranch, branch->id);
        if (!written) {
            co_return std::unexpected(written.error());
        }
        DateExtension::checkBranchTimeZone(branch->timezone);
    }
    co_return Result<void>{};
}

}  // namespace kds
