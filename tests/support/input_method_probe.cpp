/*
 * Puts a counting input context in place of the platform's own. The environment variable makes Qt
 * ask its plugins for the probe's key, the plugin at the end answers with a context, and that
 * context reports to two globals which the free functions read.
 */
#include "support/input_method_probe.h"

#include <QGuiApplication>
#include <QtGui/qpa/qplatforminputcontext.h>
#include <QtGui/qpa/qplatforminputcontextplugin_p.h>
#include <QtPlugin>

namespace kds::test {

namespace {

const char kProbeKey[] = "kdsprobe";

// Outlives the context and is never set back, so a test compares the values before and after a
// step.
int g_showRequests = 0;
bool g_installed = false;

class ProbeInputContext final : public QPlatformInputContext {
public:
    ProbeInputContext() { g_installed = true; }
    ~ProbeInputContext() override { g_installed = false; }

    [[nodiscard]] bool isValid() const override { return true; }
    void showInputPanel() override { ++g_showRequests; }
    void hideInputPanel() override {}
    // Stays false even after a show request, as no panel ever appears.
    [[nodiscard]] bool isInputPanelVisible() const override { return false; }
};

}  // namespace

void selectInputMethodProbe() {
    qputenv("QT_IM_MODULE", kProbeKey);
}

bool inputMethodProbeInstalled() {
    return g_installed;
}

int inputPanelShowRequests() {
    return g_showRequests;
}

}  // namespace kds::test

// A static plugin, registered with Qt by the program that links this file (Qt names the
// plugin by its class, which therefore stands outside any namespace).
class KdsInputMethodProbePlugin final : public QPlatformInputContextPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QPlatformInputContextFactoryInterface_iid FILE "input_method_probe.json")

public:
    QPlatformInputContext* create(const QString& key, const QStringList&) override {
        // Null for a foreign key leaves that key to other plugins.
        return key.compare(QLatin1StringView(kds::test::kProbeKey), Qt::CaseInsensitive) == 0
                   ? new kds::test::ProbeInputContext
                   : nullptr;
    }
};

Q_IMPORT_PLUGIN(KdsInputMethodProbePlugin)

#include "input_method_probe.moc"
