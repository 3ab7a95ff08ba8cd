#pragma once

// BoardEditBar's presenter: the bar that stands in the bottom bar while the board is in edit
// mode. It sets the ticket text scale (0.5 to 1.5 in steps of 0.1), shows or hides the menu
// summary panel ("Item tally"), resets the panel's width, and leaves edit mode ("DONE").
// Every value lives in the view-setting holders, which store it.
//
// QML reads scale, percentText, canDecrease, canIncrease, resetEnabled, tallyOn,
// tallyTooltip, resetWidthVisible, resetWidthEnabled and the labels, and calls decrease(),
// increase(), change(value), reset(), toggleTally(), resetWidth() and done().

#include <QObject>
#include <QString>

#include <functional>

namespace kds {

class EditModeCubit;
class MenuSummaryLayoutCubit;
class MenuSummaryVisibilityCubit;
class TicketTextScaleCubit;

// The scale as a whole percentage, halves away from zero: "100%", "130%".
[[nodiscard]] QString ticketTextScalePercent(double scale);

struct BoardEditBarDependencies {
    TicketTextScaleCubit* textScale = nullptr;
    MenuSummaryVisibilityCubit* summaryVisibility = nullptr;
    MenuSummaryLayoutCubit* summaryLayout = nullptr;
    EditModeCubit* editMode = nullptr;
    // OrderPaginationCubit::clearHighlight.
    std::function<void()> clearHighlight;
};

class BoardEditBarPresenter final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString modeLabel READ modeLabel CONSTANT)
    Q_PROPERTY(QString textSizeLabel READ textSizeLabel CONSTANT)
    Q_PROPERTY(QString tallyLabel READ tallyLabel CONSTANT)
    Q_PROPERTY(double scale READ scale NOTIFY scaleChanged)
    Q_PROPERTY(QString percentText READ percentText NOTIFY scaleChanged)
    Q_PROPERTY(bool canDecrease READ canDecrease NOTIFY scaleChanged)
    Q_PROPERTY(bool canIncrease READ canIncrease NOTIFY scaleChanged)
    Q_PROPERTY(bool resetEnabled READ resetEnabled NOTIFY scaleChanged)
    Q_PROPERTY(bool tallyOn READ tallyOn NOTIFY tallyChanged)
    Q_PROPERTY(QString tallyTooltip READ tallyTooltip NOTIFY tallyChanged)
    Q_PROPERTY(bool resetWidthVisible READ resetWidthVisible NOTIFY tallyChanged)
    Q_PROPERTY(bool resetWidthEnabled READ resetWidthEnabled NOTIFY tallyChanged)

public:
    explicit BoardEditBarPresenter(BoardEditBarDependencies dependencies, QObject* parent = nullptr);

    [[nodiscard]] static QString modeLabel() { return QStringLiteral("Editing board"); }
    [[nodiscard]] static QString textSizeLabel() { return QStringLiteral("Text size"); }
    [[nodiscard]] static QString tallyLabel() { return QStringLiteral("Item tally"); }
    [[nodiscard]] double scale() const;
    [[nodiscard]] QString percentText() const { return ticketTextScalePercent(scale()); }
    [[nodiscard]] bool canDecrease() const;
    [[nodiscard]] bool canIncrease() const;
    [[nodiscard]] bool resetEnabled() const;
    [[nodiscard]] bool tallyOn() const;
    [[nodiscard]] QString tallyTooltip() const;
    [[nodiscard]] bool resetWidthVisible() const { return tallyOn(); }
    [[nodiscard]] bool resetWidthEnabled() const;

    Q_INVOKABLE void decrease();
    Q_INVOKABLE void increase();
    Q_INVOKABLE void change(double value);
    Q_INVOKABLE void reset();
    // Hiding the panel also clears the highlighted menu item; showing it does not.
    Q_INVOKABLE void toggleTally();
    Q_INVOKABLE void resetWidth();
    Q_INVOKABLE void done();

Q_SIGNALS:
    void scaleChanged();
    void tallyChanged();

private:
    BoardEditBarDependencies m_deps;
};

}  // namespace kds
