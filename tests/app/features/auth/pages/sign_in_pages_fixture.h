#pragma once

// What the sign-in page tests stand on: the real sign-in state machine over fake use cases
// with the real offline session store in memory, the real session holder over a
// persisted-state file in a private folder, the real branch selection holder, the
// has-internet flag and a dialog service of the test's own.

#include "app/features/auth/auth_test_support.h"
#include "app/shared/session/session_test_support.h"

#include "core/services/internet_connection_status_service.h"
#include "core/services/navigation_service.h"
#include "core/widgets/dialog_service.h"
#include "features/auth/presentation/bloc/auth_login_bloc.h"
#include "shared/presentation/bloc/selected_branch_cubit.h"
#include "shared/presentation/bloc/user_information_cubit.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace kds::test {

class SignInPagesFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_folder.isValid());
        m_storage = openStateStorage(m_folder);
        newSessionHolder();
        m_bloc = std::make_shared<AuthLoginBloc>(m_login, m_checkBranches, m_store, m_encryptor);
    }

    // A fresh session holder, restored from what the persisted-state file holds now.
    void newSessionHolder() {
        UserInformationCubit::Dependencies session;
        session.authLogout = std::make_shared<AuthLogout>(m_repository);
        session.preferences = m_preferences;
        session.storage = m_storage;
        session.stopSocket = [] { return noSocket(); };
        m_userInformation = std::make_shared<UserInformationCubit>(std::move(session));
    }

    static QCoro::Task<void> noSocket() { co_return; }

    // Runs the sign-in state machine until it has left the loading state.
    bool settled() {
        return waitUntil([this] { return !m_bloc->isLoading(); });
    }

    [[nodiscard]] QString decrypted(const QString& sealed) const {
        auto plain = finished(m_encryptor->decryptPassword(sealed));
        return plain.value_or(QStringLiteral("<not decryptable>"));
    }

    QTemporaryDir m_folder;
    std::shared_ptr<SqlitePersistedStateStorage> m_storage;
    std::shared_ptr<FakePreferences> m_preferences = std::make_shared<FakePreferences>();
    std::shared_ptr<ScriptedAuthRepository> m_repository = std::make_shared<ScriptedAuthRepository>();
    std::shared_ptr<UserInformationCubit> m_userInformation;
    std::shared_ptr<SelectedBranchCubit> m_selectedBranch = std::make_shared<SelectedBranchCubit>();
    std::shared_ptr<MemorySessionStorage> m_sessions = std::make_shared<MemorySessionStorage>();
    std::shared_ptr<OfflineSessionStore> m_store =
        std::make_shared<OfflineSessionStore>(OfflineSessionStore::kIterations, m_sessions, nullptr, m_preferences);
    std::shared_ptr<PasswordEncryptorUtil> m_encryptor = memoryEncryptor();
    std::shared_ptr<FakeLogin> m_login = std::make_shared<FakeLogin>();
    std::shared_ptr<FakeCheckBranches> m_checkBranches = std::make_shared<FakeCheckBranches>();
    std::shared_ptr<AuthLoginBloc> m_bloc;
    ListenableFlag m_internet{true};
    NavigationService m_navigation;
    DialogService m_dialogs{m_navigation};
};

}  // namespace kds::test
