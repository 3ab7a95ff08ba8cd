#include "core/utils/color_util.h"

#include <stdexcept>

namespace kds {
namespace {

int hexDigit(char16_t c) {
    if (c >= u'0' && c <= u'9') {
        return c - u'0';
    }
    if (c >= u'a' && c <= u'f') {
        return c - u'a' + 10;
    }
    if (c >= u'A' && c <= u'F') {
        return c - u'A' + 10;
    }
    return -1;
}

}  // namespace

QColor ColorUtil::hexToColor(QStringView hex) {
    if (hex.size() < 7) {
        throw std::invalid_argument("colour text is shorter than #RRGGBB");
    }
    unsigned rgb = 0;
    for (const QChar c : hex.sliced(1, 6)) {
        const int digit = hexDigit(c.unicode());
        if (digit < 0) {
            throw std::invalid_argument("colour text holds a character that is not a hexadecimal digit");
        }
        rgb = (rgb << 4) | unsigned(digit);
    }
    return QColor(int((rgb >> 16) & 0xFF), int((rgb >> 8) & 0xFF), int(rgb & 0xFF), 255);
}

}  // namespace kds
