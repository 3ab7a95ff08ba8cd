#pragma once

// What the sign-in tests share: the password key and the offline session records in memory,
// a real offline session store over them, and a saved session as a logout leaves it.

#include "core/time/date_time.h"
#include "core/usecase/usecase.h"
#include "features/auth/domain/repositories/sign_in_answer.h"
#include "features/auth/domain/usecases/login_params.h"
#include "core/utils/encryption_key_store.h"
#include "core/utils/password_encryptor_util.h"
#include "shared/data/datasources/offline_session_storage.h"
#include "shared/data/datasources/offline_session_store.h"
#include "shared/data/models/branch_model.h"
#include "shared/data/models/user_model.h"
#include "shared/presentation/bloc/user_information_state.h"
#include "support/fake_preferences.h"
#include "support/gate.h"
#include "support/task_runner.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QHash>
#include <QTimer>
#include <QString>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace kds::test {

// The installation's password key, in memory.
class MemoryKeyStore final : public EncryptionKeyStore {
public:
    std::optional<QString> read() override { return m_text; }
    QCoro::Task<Result<void>> write(QString keyText) override {
        m_text = keyText;
        co_return Result<void>();
    }

private:
    std::optional<QString> m_text;
};

inline std::shared_ptr<PasswordEncryptorUtil> memoryEncryptor() {
    return std::make_shared<PasswordEncryptorUtil>(std::make_shared<MemoryKeyStore>());
}

// Offline session records in memory. With failWrites set a write throws, as a store whose
// disk gave out would.
class MemorySessionStorage final : public OfflineSessionStorage {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override {
        std::optional<QString> value;
        if (const auto found = records.constFind(key); found != records.cend()) {
            value = *found;
        }
        co_return value;
    }
    QCoro::Task<bool> write(QString key, QString text) override {
        if (failWrites) {
            throw std::runtime_error("offline storage unwritable");
        }
        records.insert(key, text);
        co_return true;
    }

    QHash<QString, QString> records;
    bool failWrites = false;
};

// A branch as the server sends it.
inline BranchModel branchNamed(const QString& id, const QString& name,
                               const QString& timezone = QStringLiteral("Australia/Sydney")) {
    const QByteArray json = QStringLiteral(R"({"company_name":"Test Kitchens","fk_company":3,"id":"%1","name":"%2",)"
                                           R"("country":"Australia","timezone":"%3"})")
                                .arg(id, name, timezone)
                                .toUtf8();
    auto document = parseJson(QByteArrayView(json));
    if (!document) {
        ADD_FAILURE() << "branch fixture is not JSON";
        return BranchModel();
    }
    return BranchModel::fromMap(document->root());
}

// The session a logout at branchId saves for offline use, with its own tokens.
inline OfflineSession savedSession(const QString& userName, const QString& branchId, const QString& branchName,
                                   const DateTime& savedAt) {
    OfflineSession session;
    session.userInformation.user =
        UserModel::signedIn(userName, QStringLiteral("at-saved-") + branchId, QStringLiteral("rt-saved-") + branchId);
    session.userInformation.branch = branchNamed(branchId, branchName);
    session.accessToken = QStringLiteral("at-saved-") + branchId;
    session.refreshToken = QStringLiteral("rt-saved-") + branchId;
    session.savedAt = savedAt;
    return session;
}

// A use case that answers what the test set, throws when told, or waits on a gate.
template <class T, class Params>
class FakeUsecase final : public Usecase<T, Params> {
public:
    QCoro::Task<Result<T>> call(Params params) override {
        calls.append(params);
        if (gate) {
            auto waited = co_await gate->wait();
            co_return waited;
        }
        if (throws) {
            throw std::runtime_error("use case failed");
        }
        Result<T> result = answer;
        co_return result;
    }

    Result<T> answer = std::unexpected(Failure::unknown(QStringLiteral("no answer set")));
    bool throws = false;
    std::shared_ptr<Gate<Result<T>>> gate;
    QList<Params> calls;
};

using FakeCheckBranches = FakeUsecase<SignInAnswer, MultiBranchLoginParams>;
using FakeLogin = FakeUsecase<LoginDataEntity, LoginParams>;

// Runs a task that must finish, giving its value.
template <class T>
T finished(QCoro::Task<T> task) {
    auto value = runTask(std::move(task));
    if (!value) {
        throw std::runtime_error("the task did not finish");
    }
    return std::move(*value);
}

}  // namespace kds::test
