#include "features/orders/presentation/helpers/ticket_text_metrics.h"

#include <QFont>
#include <QFontMetricsF>

#include <cmath>

namespace kds {

TicketTextMetrics TicketTextMetrics::fromFont(const QFont& font) {
    // Glyph metrics are kept to 1/64 px; at 1,000 px that is well below the estimate's precision.
    constexpr int measuringPixelSize = 1000;
    QFont large(font);
    large.setPixelSize(measuringPixelSize);
    large.setHintingPreference(QFont::PreferNoHinting);
    const QFontMetricsF metrics(large);
    TicketTextMetrics measured = reference();
    const double lineBox = metrics.lineSpacing() / measuringPixelSize;
    if (std::isfinite(lineBox) && lineBox > 0)
        measured.lineBoxPerEm = lineBox;
    return measured;
}

}  // namespace kds
