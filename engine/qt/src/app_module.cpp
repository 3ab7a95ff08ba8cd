#include "app_module.h"

#include "engine_log.h"

#include <QFile>
#include <QLibrary>

#include <system_error>

namespace kds::engine::qtimpl {

AppEntryPoint loadAppModule(const std::filesystem::path& modulePath) {
    const QString path = pathText(modulePath);
    // QLibrary would go on to try other names ("libapp.so", the search path) for a
    // missing file; only the project's own module may be started.
    if (modulePath.empty()) {
        qCCritical(lcEngine) << "no application module: the program's own folder could not be read";
        return nullptr;
    }
    std::error_code error;
    if (!std::filesystem::is_regular_file(modulePath, error)) {
        qCCritical(lcEngine) << "no application module at" << path;
        return nullptr;
    }

    // Never unloaded, and the QLibrary is leaked on purpose: the module's code and
    // static objects (its service container, QML types, resources) may still be
    // referenced until the very end of the process, by Qt's own clean-up at exit
    // included, so unmapping it early would leave those pointing into nothing.
    auto* library = new QLibrary(path);
    // Resolving every symbol now turns a module built against another engine into
    // a clear load error here instead of a crash later.
    library->setLoadHints(QLibrary::ResolveAllSymbolsHint | QLibrary::PreventUnloadHint);
    if (!library->load()) {
        qCCritical(lcEngine) << "the application module could not be loaded:" << library->errorString();
        return nullptr;
    }
    auto entry = reinterpret_cast<AppEntryPoint>(library->resolve(kAppEntrySymbol));
    if (!entry) {
        qCCritical(lcEngine) << "the application module" << path << "has no entry point" << kAppEntrySymbol;
        return nullptr;
    }
    return entry;
}

}  // namespace kds::engine::qtimpl
