#pragma once

#include <QColor>
#include <QObject>

namespace kds {

// The named palette of the display. The ticket and item status colours carry meaning for
// the kitchen (cooking, ready, on hold, voided, overdue, another station), so each one is
// fixed here once and every view takes it by name.
//
// C++ reads the colours through the static functions (AppColor::cookStatusColor()); QML
// reads the same functions as the constant properties of the AppColor singleton
// (AppColor.cookStatusColor), registered by registerThemeTypes(). The colours are made once,
// on first use, from their "#RRGGBB" texts.
class AppColor final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QColor primaryColor READ primaryColor CONSTANT)
    Q_PROPERTY(QColor selectedColor READ selectedColor CONSTANT)
    Q_PROPERTY(QColor orderNumberColorOnOverTime READ orderNumberColorOnOverTime CONSTANT)
    Q_PROPERTY(QColor defaulTextHeaderColor READ defaulTextHeaderColor CONSTANT)
    Q_PROPERTY(QColor orderNumberColorOnDefaultHeaderColor READ orderNumberColorOnDefaultHeaderColor CONSTANT)
    Q_PROPERTY(QColor secondaryColor READ secondaryColor CONSTANT)
    Q_PROPERTY(QColor whiteTextColor READ whiteTextColor CONSTANT)
    Q_PROPERTY(QColor defaultHeadercolor READ defaultHeadercolor CONSTANT)
    Q_PROPERTY(QColor orderNumberColorOnWarning READ orderNumberColorOnWarning CONSTANT)
    Q_PROPERTY(QColor closeToServeColor READ closeToServeColor CONSTANT)
    Q_PROPERTY(QColor customerBgColor READ customerBgColor CONSTANT)
    Q_PROPERTY(QColor customerPrepTextColor READ customerPrepTextColor CONSTANT)
    Q_PROPERTY(QColor blackTextColor READ blackTextColor CONSTANT)
    Q_PROPERTY(QColor greyTextColor READ greyTextColor CONSTANT)
    Q_PROPERTY(QColor lightGreyColor READ lightGreyColor CONSTANT)
    Q_PROPERTY(QColor brightGreyColor READ brightGreyColor CONSTANT)
    Q_PROPERTY(QColor darkGreyColor READ darkGreyColor CONSTANT)
    Q_PROPERTY(QColor redColor READ redColor CONSTANT)
    Q_PROPERTY(QColor processStatusColor READ processStatusColor CONSTANT)
    Q_PROPERTY(QColor cookStatusColor READ cookStatusColor CONSTANT)
    Q_PROPERTY(QColor readyStatusColor READ readyStatusColor CONSTANT)
    Q_PROPERTY(QColor holdStatusColor READ holdStatusColor CONSTANT)
    Q_PROPERTY(QColor voidNoticeStatusColor READ voidNoticeStatusColor CONSTANT)
    Q_PROPERTY(QColor overtimeColor READ overtimeColor CONSTANT)
    Q_PROPERTY(QColor differentStationColor READ differentStationColor CONSTANT)
    Q_PROPERTY(QColor customerMutedTextColor READ customerMutedTextColor CONSTANT)
    Q_PROPERTY(QColor customerPanelPrepColor READ customerPanelPrepColor CONSTANT)
    Q_PROPERTY(QColor customerPanelReadyColor READ customerPanelReadyColor CONSTANT)
    Q_PROPERTY(QColor customerPrepCardColor READ customerPrepCardColor CONSTANT)
    Q_PROPERTY(QColor customerReadyColor READ customerReadyColor CONSTANT)

public:
    // Only the QML singleton is an instance; C++ code uses the static functions.
    explicit AppColor(QObject* parent = nullptr);

    // The accent: icons, active controls, confirmations.
    [[nodiscard]] static QColor primaryColor();
    // Selected tickets and items on the board.
    [[nodiscard]] static QColor selectedColor();
    // Order number on the header of an overdue ticket.
    [[nodiscard]] static QColor orderNumberColorOnOverTime();
    // Header text of held, recent and menu tickets.
    [[nodiscard]] static QColor defaulTextHeaderColor();
    // Order number on the header of a ticket that is not overdue.
    [[nodiscard]] static QColor orderNumberColorOnDefaultHeaderColor();
    // Secondary accent: edit-bar and keyboard action buttons, the login page.
    [[nodiscard]] static QColor secondaryColor();
    // White text and surfaces, the app bar, the application colour.
    [[nodiscard]] static QColor whiteTextColor();
    // Header background of a ticket that is not overdue.
    [[nodiscard]] static QColor defaultHeadercolor();
    // Order number on the header of a critically overdue ticket.
    [[nodiscard]] static QColor orderNumberColorOnWarning();
    // An item close to the end of its cook time.
    [[nodiscard]] static QColor closeToServeColor();
    // Customer pick-up display.
    [[nodiscard]] static QColor customerBgColor();
    [[nodiscard]] static QColor customerPrepTextColor();
    // Main text.
    [[nodiscard]] static QColor blackTextColor();
    // Secondary text (hints, dialog messages): black at 60 % opacity.
    [[nodiscard]] static QColor greyTextColor();
    // Borders and dividers of controls.
    [[nodiscard]] static QColor lightGreyColor();
    // Dividers and outlines.
    [[nodiscard]] static QColor brightGreyColor();
    // Screen background, neutral buttons.
    [[nodiscard]] static QColor darkGreyColor();
    // Failure texts and snack bars, offline notes, the sign-out icon.
    [[nodiscard]] static QColor redColor();
    // The offline notice of the change-table dialog.
    [[nodiscard]] static QColor processStatusColor();
    // Item states on the board.
    [[nodiscard]] static QColor cookStatusColor();
    [[nodiscard]] static QColor readyStatusColor();
    [[nodiscard]] static QColor holdStatusColor();
    [[nodiscard]] static QColor voidNoticeStatusColor();
    [[nodiscard]] static QColor overtimeColor();
    [[nodiscard]] static QColor differentStationColor();
    // Customer pick-up display: muted text (white at 75 % opacity), panels, cards, the
    // ready highlight.
    [[nodiscard]] static QColor customerMutedTextColor();
    [[nodiscard]] static QColor customerPanelPrepColor();
    [[nodiscard]] static QColor customerPanelReadyColor();
    [[nodiscard]] static QColor customerPrepCardColor();
    [[nodiscard]] static QColor customerReadyColor();
};

}  // namespace kds
