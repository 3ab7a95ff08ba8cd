#include "core/theme/theme_registration.h"

// Written by qmltyperegistrar from theme_qml_types.h, in this library.
void qml_register_types_Kds_Theme();

namespace kds {

void registerThemeTypes() {
    // QML types are registered process-wide, and only from the UI thread.
    static bool registered = false;
    if (registered) {
        return;
    }
    registered = true;
    qml_register_types_Kds_Theme();
}

}  // namespace kds
