#pragma once

// What the session and reload tests share: a signed-in session built the way sign-in builds
// it (models read from server records), a scriptable auth repository, storage in a private
// temporary folder, and an offline session storage in memory.

#include "core/services/persisted_state_storage.h"
#include "features/auth/domain/repositories/auth_repository.h"
#include "features/auth/domain/usecases/auth_logout.h"
#include "shared/data/datasources/offline_session_storage.h"
#include "shared/data/models/area_model.h"
#include "shared/data/models/branch_model.h"
#include "shared/data/models/category_kds_model.h"
#include "shared/data/models/category_model.h"
#include "shared/data/models/config_model.h"
#include "shared/data/models/course_alias_model.h"
#include "shared/data/models/note_model.h"
#include "shared/data/models/printer_group_model.h"
#include "shared/data/models/table_model.h"
#include "shared/data/models/user_model.h"
#include "shared/presentation/bloc/user_information_state.h"
#include "support/gate.h"
#include "support/task_runner.h"

#include <QHash>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace kds::test {

// Reads one record with reader(root) while its document lives.
template <class Reader>
auto readRecord(const std::string& json, Reader reader) {
    auto document = parseJson(std::string_view(json));
    if (!document) {
        ADD_FAILURE() << "fixture is not JSON: " << json;
        auto fallback = parseJson(std::string_view("{}"));
        return reader(fallback->root());
    }
    return reader(document->root());
}

inline BranchModel branchRecord(const QString& id, const QString& timezone = QStringLiteral("Australia/Melbourne"),
                                const QString& name = QStringLiteral("Harbour &amp; Co")) {
    const std::string json = QStringLiteral(R"({"company_name":"Tembra Foods","fk_company":2,"id":"%1","name":"%2",)"
                                            R"("country":"AU","timezone":"%3"})")
                                 .arg(id, name, timezone)
                                 .toStdString();
    return readRecord(json, [](JsonValue v) { return BranchModel::fromMap(v); });
}

// A whole session as sign-in would set it up: every list filled, a configuration with
// tables, a two-level tree of kitchen display categories.
inline UserInformationDefinedState sampleSession(const QString& branchId = QStringLiteral("3"),
                                                 const QString& userName = QStringLiteral("Anna")) {
    UserInformationDefinedState session;
    session.user = UserModel::signedIn(userName, QStringLiteral("at-1"), QStringLiteral("rt-1"));
    session.branch = branchRecord(branchId);
    const TableModel table = readRecord(
        R"({"id":11,"fk_branch":3,"fk_area":4,"name":"T1","area_name":"Patio","capacity":4,"shape":"round",)"
        R"("width":120,"length":80.5,"position_x":10,"position_y":20,"rotation":0,"ordinal":1,"active":true})",
        [](JsonValue v) { return TableModel::fromMap(v); });
    const ConfigModel config =
        readRecord(R"({"POS_ENV":"FINEDINING","KDS_ALLOW_EDIT_TABLE":1,"TICKET_KDS_OVERDUE":"20","KDS_MAX_HEIGHT":1.5,)"
                   R"("KDS_SHOW_SERVICE":"true"})",
                   [](JsonValue v) { return ConfigModel::fromMap(v); });
    session.config = config.copyWith({table});
    session.notes = {readRecord(R"({"id":1,"fk_branch":3,"name":"No salt","ordinal":1,"active":1})",
                                [](JsonValue v) { return NoteModel::fromMap(v); })};
    session.printerGroups = {readRecord(R"({"id":2,"fk_branch":3,"name":"Grill","ordinal":1,"active":1})",
                                        [](JsonValue v) { return PrinterGroupModel::fromMap(v); })};
    session.courseAliases = {readRecord(R"({"id":"7","course_number":1,"alias":"Entree"})",
                                        [](JsonValue v) { return CourseAliasModel::fromMap(v); })};
    const CategoryKdsModel child =
        readRecord(R"({"id":21,"fk_branch":3,"fk_category_kds":20,"name":"Fryer","ordinal":1,"active":1})",
                   [](JsonValue v) { return CategoryKdsModel::fromMapParent(v, {}); })
            .copyWith(true);
    session.categoriesKds = {readRecord(R"({"id":20,"fk_branch":3,"name":"Hot","ordinal":1,"active":1})",
                                        [&](JsonValue v) { return CategoryKdsModel::fromMapParent(v, {child}); })};
    session.categories = {
        readRecord(R"({"id":5,"name":"Mains","ordinal":2})", [](JsonValue v) { return CategoryModel::fromMap(v); })};
    session.areas = {
        readRecord(R"({"id":4,"fk_branch":3,"name":"Patio","width":10,"length":8,"ordinal":1,"active":"TRUE"})",
                   [](JsonValue v) { return AreaModel::fromMap(v); })};
    return session;
}

// An auth repository whose logout and reload the test scripts. The sign-in operations are
// not used here.
class ScriptedAuthRepository final : public AuthRepository {
public:
    QCoro::Task<Result<SignInAnswer>> handleMultiBranchLogin(QString, QString) override {
        return unused<SignInAnswer>();
    }
    QCoro::Task<Result<LoginDataEntity>> login(QString, QString, qint64) override { return unused<LoginDataEntity>(); }
    QCoro::Task<Result<QString>> broadcastAuthentication(QString, QString) override { return unused<QString>(); }

    QCoro::Task<Result<void>> logout() override {
        ++logoutCalls;
        Result<void> result = logoutResult;
        co_return result;
    }

    // Waits for the test to open reloadGate; throws what the gate fails with.
    QCoro::Task<Result<LoginDataEntity>> reloadData(QString userName) override {
        reloadUserNames.append(userName);
        auto result = co_await reloadGate.wait();
        co_return result;
    }

    Result<void> logoutResult;
    int logoutCalls = 0;
    Gate<Result<LoginDataEntity>> reloadGate;
    QStringList reloadUserNames;

private:
    template <class T>
    static QCoro::Task<Result<T>> unused() {
        ADD_FAILURE() << "a sign-in operation was called";
        co_return std::unexpected(Failure::unknown(QStringLiteral("unused")));
    }
};

// The real persisted-state storage in a private folder, opened.
inline std::shared_ptr<SqlitePersistedStateStorage> openStateStorage(const QTemporaryDir& folder) {
    auto storage = std::make_shared<SqlitePersistedStateStorage>(folder.path());
    runTask(storage->init());
    return storage;
}

// Offline session records in memory; reads and writes complete at once, or writes once the
// test opens `disk` while `slow` is set.
class MemoryOfflineSessionStorage final : public OfflineSessionStorage {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override {
        std::optional<QString> value;
        if (const auto found = records.constFind(key); found != records.cend()) {
            value = *found;
        }
        co_return value;
    }
    QCoro::Task<bool> write(QString key, QString text) override {
        if (slow) {
            co_await disk.wait();
        }
        ++writeCount;
        if (refusing) {
            co_return false;
        }
        records.insert(key, text);
        co_return true;
    }

    QHash<QString, QString> records;
    int writeCount = 0;
    // Refuses every write, as a full disk would.
    bool refusing = false;
    bool slow = false;
    Gate<> disk;
};

}  // namespace kds::test
