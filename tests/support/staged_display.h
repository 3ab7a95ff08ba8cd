#pragma once

// The staged display run as programs, as scripts/run runs it: kds-backoffice on a free
// loopback port and a project folder of its own for kds-launch (the staged module and
// assets, with an environment file pointed at that back office), so that runs never
// touch the staged folder's own environment file. For the tests and benchmarks that
// start the real launcher.

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <unistd.h>

#include <chrono>
#include <expected>
#include <memory>
#include <optional>

namespace kds::test {

// The monotonic clock in ns: the one the launcher's "shown" and "ui-gap" lines are on.
inline qint64 monotonicNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A line of the process's standard output, waiting for it up to guardMs (a hung run, not
// a timing rule).
inline std::optional<QByteArray> readProcessLine(QProcess& process, int guardMs) {
    QElapsedTimer waited;
    waited.start();
    while (!process.canReadLine()) {
        if (process.state() == QProcess::NotRunning || waited.elapsed() > guardMs)
            return std::nullopt;
        process.waitForReadyRead(100);
    }
    return process.readLine().trimmed();
}

// The value of the launcher's "shown NAME NS" line for this name; other lines are passed over.
inline std::optional<qint64> waitForShown(QProcess& launcher, const QByteArray& name, int guardMs) {
    const QByteArray prefix = "shown " + name + ' ';
    while (const auto line = readProcessLine(launcher, guardMs)) {
        if (line->startsWith(prefix))
            return line->mid(prefix.size()).toLongLong();
    }
    return std::nullopt;
}

struct StagedBackOffice {
    std::unique_ptr<QProcess> process;
    QString project;  // for kds-launch --project
    QString account;  // the first demo user, for kds-launch --sign-in-from
};

// Starts the back office with these further arguments and makes the project folder
// `under`/`name`; the reason when either fails.
inline std::expected<StagedBackOffice, QString> startStagedBackOffice(const QString& backOfficePath,
                                                                      const QString& stagedData, const QString& under,
                                                                      const QString& name,
                                                                      const QStringList& extra = {}) {
    StagedBackOffice run{std::make_unique<QProcess>(), {}, QDir(under).filePath(name + QStringLiteral("-account"))};
    run.process->setStandardErrorFile(QProcess::nullDevice());
    run.process->start(backOfficePath, QStringList{QStringLiteral("--port"), QStringLiteral("0"),
                                                   QStringLiteral("--demo-account-file"), run.account}
                                           + extra);
    const auto restUrl = readProcessLine(*run.process, 20000);
    const auto socketUrl = readProcessLine(*run.process, 20000);
    if (!restUrl || !socketUrl)
        return std::unexpected(QStringLiteral("the back office did not say where it listens"));

    const QDir root(QDir(under).filePath(name));
    root.mkpath(QStringLiteral("app_assets"));
    run.project = root.path();
    const QDir staged(stagedData);
    // Linked, not copied: the module is large. A hard link keeps it in a folder of its own.
    const QString module = root.filePath(QStringLiteral("app.so"));
    if (::link(QFile::encodeName(staged.filePath(QStringLiteral("app.so"))).constData(),
               QFile::encodeName(module).constData())
            != 0
        && !QFile::copy(staged.filePath(QStringLiteral("app.so")), module))
        return std::unexpected(QStringLiteral("cannot put the module into ") + run.project);
    const QDir assets(staged.filePath(QStringLiteral("app_assets")));
    for (const QString& entry : assets.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (entry != QStringLiteral(".env"))
            QFile::link(assets.filePath(entry), root.filePath(QStringLiteral("app_assets/") + entry));
    }
    const QByteArray environment = "PRODUCTION_URL=" + *restUrl + "\nPRODUCTION_WEBSOCKET_URL=" + *socketUrl
                                   + "\nDEVICE_APP=kds\nDEVICE_TYPE=kitchen-display\nSENTRY_URL=\n";
    QFile env(root.filePath(QStringLiteral("app_assets/.env")));
    if (!env.open(QIODevice::WriteOnly) || env.write(environment) != environment.size())
        return std::unexpected(QStringLiteral("cannot write ") + env.fileName());
    return run;
}

// kds-launch offscreen on the project, as a new device whose files live in deviceData; its
// log is read from the process when asked for, else dropped.
inline void startStagedLauncher(QProcess& launcher, const QString& launcherPath, const QString& project,
                                const QString& deviceData, const QStringList& arguments, bool keepLog = false) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), deviceData);
    launcher.setProcessEnvironment(env);
    if (!keepLog)
        launcher.setStandardErrorFile(QProcess::nullDevice());
    launcher.start(launcherPath, QStringList{QStringLiteral("--project"), project} + arguments);
}

// Ends the process: asked first, then killed.
inline void stopProcess(QProcess& process) {
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished();
    }
}

}  // namespace kds::test
