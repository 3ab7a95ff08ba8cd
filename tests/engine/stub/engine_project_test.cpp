/*
 * Checks how a project turns its data directory into the paths of the module and the assets. A
 * relative directory is resolved against the folder of the running program and an absolute one is
 * taken as it is; module and assets paths then follow from the result. Some cases switch the
 * working directory first, so that a path resolved against it by mistake would differ from the
 * expected one.
 */
#include "kds/engine/engine_project.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;
using kds::engine::EngineProject;

namespace {

// Runs a test from another working directory and goes back afterwards.
class OtherWorkingDirectory {
public:
    // The old directory is stored in the initialiser, before the body changes it; the destructor
    // relies on that to go back, also when an assertion leaves the test early.
    OtherWorkingDirectory() : m_previous(fs::current_path()) { fs::current_path(fs::temp_directory_path()); }
    ~OtherWorkingDirectory() { fs::current_path(m_previous); }
    OtherWorkingDirectory(const OtherWorkingDirectory&) = delete;
    OtherWorkingDirectory& operator=(const OtherWorkingDirectory&) = delete;

private:
    fs::path m_previous;
};

}  // namespace

TEST(EngineProjectTest, ExecutableDirectoryHoldsThisProgram) {
    const auto dir = EngineProject::executableDirectory();
    ASSERT_TRUE(dir.is_absolute());
    EXPECT_TRUE(fs::exists(dir / "kds_engine_stub_tests") || fs::exists(dir / "kds_engine_stub_tests.exe"));
}

TEST(EngineProjectTest, RelativeDataDirFollowsTheProgramNotTheWorkingDirectory) {
    OtherWorkingDirectory cwd;
    const EngineProject project;  // "data"
    EXPECT_EQ(project.dataPath(), EngineProject::executableDirectory() / "data");
    EXPECT_EQ(project.modulePath(), EngineProject::executableDirectory() / "data" / "app.so");
    EXPECT_EQ(project.assetsPath(), EngineProject::executableDirectory() / "data" / "app_assets");

    // Paths compare element by element, so this passes only if "stage/.." has been folded away.
    const EngineProject nested("stage/../data2");
    EXPECT_EQ(nested.dataPath(), EngineProject::executableDirectory() / "data2");
}

TEST(EngineProjectTest, AbsoluteDataDirIsKept) {
    const auto dir = fs::temp_directory_path() / "kds-project";
    const EngineProject project(dir);
    EXPECT_EQ(project.dataPath(), dir);
    EXPECT_EQ(project.modulePath(), dir / "app.so");
    EXPECT_EQ(project.assetsPath(), dir / "app_assets");
}

TEST(EngineProjectTest, EntrypointArgumentsAreHandedOnAsGiven) {
    EngineProject project;
    EXPECT_TRUE(project.entrypointArguments().empty());
    project.setEntrypointArguments({"--station", "grill \xC3\xA9"});
    EXPECT_EQ(project.entrypointArguments(), (std::vector<std::string>{"--station", "grill \xC3\xA9"}));
}

TEST(EngineProjectTest, WithoutTheProgramsFolderARelativeDirGivesNoPathsNeverTheWorkingDirectory) {
    OtherWorkingDirectory cwd;
    const auto absolute = fs::temp_directory_path() / "kds-project";
    struct Case {
        const char* what;
        fs::path dataDir;
        fs::path programDirectory;
        fs::path expected;
    };
    const Case cases[] = {
        {"program folder unreadable", "data", "", ""},
        {"program folder not absolute", "data", "bin", ""},
        {"absolute dir needs no program folder", absolute, "", absolute},
        {"program folder known", "data", "/opt/kds", "/opt/kds/data"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The second argument replaces the program's real folder, which makes an unknown folder
        // testable.
        const EngineProject project(c.dataDir, c.programDirectory);
        EXPECT_EQ(project.dataPath(), c.expected);
        // An empty data path must stay empty here: joining it with "app.so" would give the
        // relative path "app.so", which opens from the working directory.
        EXPECT_EQ(project.modulePath(), c.expected.empty() ? fs::path() : c.expected / "app.so");
        EXPECT_EQ(project.assetsPath(), c.expected.empty() ? fs::path() : c.expected / "app_assets");
    }
}
