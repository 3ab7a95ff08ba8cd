#pragma once

// The licences of what ships with the application, each read only when someone asks for
// the list (the text is loaded from the assets then, not at start-up).

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace kds {

struct LicenceEntry {
    QStringList packages;
    std::function<QString()> load;
};

class LicenceRegistry {
public:
    static void add(LicenceEntry entry) { entries().append(std::move(entry)); }
    [[nodiscard]] static QList<LicenceEntry>& entries() {
        static auto* list = new QList<LicenceEntry>();
        return *list;
    }
};

}  // namespace kds
