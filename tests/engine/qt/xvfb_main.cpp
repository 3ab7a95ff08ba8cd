// The main of the tests that need real native windows: each run starts a private
// Xvfb (it picks a free display itself), runs Qt's xcb platform on it and ends it
// again. Listing the tests needs no display and starts none.

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class PrivateDisplay {
public:
    PrivateDisplay() {
        int pipeFds[2];
        if (pipe(pipeFds) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0) {
            // Ends with this process, even one a failed test aborts.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            close(pipeFds[0]);
            const int quiet = open("/dev/null", O_RDWR);
            dup2(quiet, STDIN_FILENO);
            dup2(quiet, STDOUT_FILENO);
            dup2(quiet, STDERR_FILENO);
            const std::string fd = std::to_string(pipeFds[1]);
            execl(KDS_XVFB_PROGRAM, "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        close(pipeFds[1]);
        if (m_pid > 0)
            m_display = readDisplay(pipeFds[0]);
        close(pipeFds[0]);
    }

    ~PrivateDisplay() {
        if (m_pid <= 0)
            return;
        kill(m_pid, SIGTERM);
        int status = 0;
        while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
        }
    }

    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;

    // ":N", or empty when Xvfb did not come up.
    [[nodiscard]] const std::string& display() const { return m_display; }

private:
    // Xvfb writes the display number and a newline once it accepts clients.
    static std::string readDisplay(int fd) {
        std::string number;
        pollfd waiting{fd, POLLIN, 0};
        while (poll(&waiting, 1, 20000) > 0) {
            char c = 0;
            if (read(fd, &c, 1) != 1 || c == '\n')
                break;
            number += c;
        }
        return number.empty() ? std::string() : ":" + number;
    }

    pid_t m_pid = -1;
    std::string m_display;
};

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();

    PrivateDisplay xvfb;
    if (xvfb.display().empty()) {
        std::fprintf(stderr, "could not start %s\n", KDS_XVFB_PROGRAM);
        return 1;
    }
    // That display only: never the session's own X server or compositor.
    setenv("DISPLAY", xvfb.display().c_str(), 1);
    unsetenv("XAUTHORITY");
    unsetenv("WAYLAND_DISPLAY");
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");

    int result = 1;
    {
        QGuiApplication app(argc, argv);
        result = RUN_ALL_TESTS();
    }
    return result;
}
