/*
 * Holds the colour values behind the static functions and hands them out as copies. A call goes
 * through palette(), which builds the one constant Palette the first time and returns the same
 * object afterwards, so callers share the values but cannot alter them. Each Palette member is
 * parsed from its text by hex(), and the translucent ones then pass through withOpacity(). Several
 * functions may read one member, so changing a member can recolour more than one role.
 */
#include "core/theme/app_color.h"

#include "core/utils/color_util.h"

namespace kds {
namespace {

QColor hex(QStringView text) {
    return ColorUtil::hexToColor(text);
}

// The colour comes in by value, so the alpha is set on a copy and red, green and blue stay as they
// were. The opacity must lie between 0 and 1, because the alpha channel runs from 0 to 255.
QColor withOpacity(QColor color, qreal opacity) {
    // An 8-bit alpha rounded the way the palette's opacities are meant: 60 % is 153, 75 % is 191.
    color.setAlpha(qRound(opacity * 255));
    return color;
}

// Built on first use rather than at static initialisation, so a colour is never read
// before it exists whatever the order in which translation units start.
struct Palette {
    QColor primary = hex(u"#3371F5");
    QColor secondary = hex(u"#33B5F5");
    QColor white = hex(u"#FFFFFF");
    QColor closeToServe = hex(u"#FFFFFF");
    QColor customerBg = hex(u"#FFFFFF");
    QColor customerPrepText = hex(u"#FFFFFF");
    QColor black = hex(u"#000000");
    // Not a solid grey: black with alpha 153, so the shade seen depends on what lies beneath it.
    QColor grey = withOpacity(hex(u"#000000"), 0.6);
    QColor lightGrey = hex(u"#CCCED1");
    QColor brightGrey = hex(u"#C1C1C1");
    QColor darkGrey = hex(u"#EAEAEA");
    QColor red = hex(u"#DC3545");
    QColor processStatus = hex(u"#FFC107");
    QColor cookStatus = hex(u"#FF5FAF");
    QColor readyStatus = hex(u"#4FE3C1");
    QColor holdStatus = hex(u"#8FB4FF");
    QColor voidNoticeStatus = hex(u"#FF7A85");
    QColor overtime = hex(u"#FFA726");
    QColor differentStation = hex(u"#D8D8D8");
    // 0.75 × 255 is 191.25, which rounds to alpha 191; the panel behind shows through.
    QColor customerMutedText = withOpacity(hex(u"#FFFFFF"), 0.75);
    QColor customerPanelPrep = hex(u"#48555e");
    QColor customerPanelReady = hex(u"#2c353a");
    QColor customerPrepCard = hex(u"#2c353a");
    QColor customerReady = hex(u"#22C55E");
};

// A function-local static is initialised once even when several threads make the first call, and
// it lives until the program ends, so the returned reference stays valid.
const Palette& palette() {
    static const Palette instance;
    return instance;
}

}  // namespace

AppColor::AppColor(QObject* parent) : QObject(parent) {}

QColor AppColor::primaryColor() {
    return palette().primary;
}
// Shares the primary member with four other functions here. Giving this role a colour of its own
// takes a new Palette member, not a new value for primary.
QColor AppColor::selectedColor() {
    return palette().primary;
}
QColor AppColor::orderNumberColorOnOverTime() {
    return palette().primary;
}
QColor AppColor::defaulTextHeaderColor() {
    return palette().primary;
}
QColor AppColor::orderNumberColorOnDefaultHeaderColor() {
    return palette().primary;
}
QColor AppColor::secondaryColor() {
    return palette().secondary;
}
QColor AppColor::whiteTextColor() {
    return palette().white;
}
QColor AppColor::defaultHeadercolor() {
    return palette().white;
}
QColor AppColor::orderNumberColorOnWarning() {
    return palette().white;
}
// Has its own member although its value equals white, so it can change without touching the white
// text and headers.
QColor AppColor::closeToServeColor() {
    return palette().closeToServe;
}
QColor AppColor::customerBgColor() {
    return palette().customerBg;
}
QColor AppColor::customerPrepTextColor() {
    return palette().customerPrepText;
}
QColor AppColor::blackTextColor() {
    return palette().black;
}
QColor AppColor::greyTextColor() {
    return palette().grey;
}
QColor AppColor::lightGreyColor() {
    return palette().lightGrey;
}
QColor AppColor::brightGreyColor() {
    return palette().brightGrey;
}
QColor AppColor::darkGreyColor() {
    return palette().darkGrey;
}
QColor AppColor::redColor() {
    return palette().red;
}
QColor AppColor::processStatusColor() {
    return palette().processStatus;
}
QColor AppColor::cookStatusColor() {
    return palette().cookStatus;
}
QColor AppColor::readyStatusColor() {
    return palette().readyStatus;
}
QColor AppColor::holdStatusColor() {
    return palette().holdStatus;
}
QColor AppColor::voidNoticeStatusColor() {
    return palette().voidNoticeStatus;
}
QColor AppColor::overtimeColor() {
    return palette().overtime;
}
QColor AppColor::differentStationColor() {
    return palette().differentStation;
}
QColor AppColor::customerMutedTextColor() {
    return palette().customerMutedText;
}
QColor AppColor::customerPanelPrepColor() {
    return palette().customerPanelPrep;
}
QColor AppColor::customerPanelReadyColor() {
    return palette().customerPanelReady;
}
// Equal to the ready panel's colour today but stored apart, so either can change alone.
QColor AppColor::customerPrepCardColor() {
    return palette().customerPrepCard;
}
QColor AppColor::customerReadyColor() {
    return palette().customerReady;
}

}  // namespace kds
