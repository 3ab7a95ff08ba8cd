#pragma once

// AllPagesMenuSummaryPanel's and MenuSummaryResizeHandle's presenter: the column at the
// board's right edge that totals the dishes still to prepare across all pages of the shown
// mode ("3x" beside a dish), and the strip between board and panel that, in edit mode, drags
// the panel's width.
//
// Both show only while the summary is switched on and the board shows its current or held
// orders; otherwise they take no space. The panel and handle take `width` together: the
// handle is 26 pixels in edit mode, 2 otherwise. The width is the stored one (or 260 on a
// screen of 1080 pixels and more, else 180), clamped to 140 ... 40 % of the screen. A drag to
// the left widens the panel in steps of 4 pixels; the width is stored when the drag ends,
// not when it is cancelled. A tap on a dish highlights it on the cards; a second tap clears it.
//
// QML reads shown, width, panelWidth, handleWidth, editMode, handleActive, rowModel (the
// rows as a list model, roles quantityText, name, highlighted, rowColor: a change of totals
// changes the rows that differ, and the panel keeps the delegates of the others), emptyTitle,
// emptySubtitle and textScale; rows gives the same rows as maps ("quantityText" (empty for a
// weighed dish), "name", "highlighted", "color"); it reports the screen width (setScreenWidth) and calls
// dragStarted(), dragUpdated(dx), dragEnded(), dragCanceled(), setHovering(on), tapRow(k).

#include "core/enums/enums.h"
#include "features/orders/presentation/bloc/order_pagination_state.h"
#include "features/orders/presentation/widgets/keyed_list_model.h"

#include <QColor>
#include <QObject>
#include <QVariantList>

#include <optional>

namespace kds {

class EditModeCubit;
class MenuSummaryLayoutCubit;
class MenuSummaryVisibilityCubit;
class OrderPaginationCubit;
class TicketTextScaleCubit;

[[nodiscard]] bool menuSummaryShouldShow(bool visible, std::optional<SelectedCategoryType> activeMode);
// 260 from 1080 screen pixels on, else 180.
[[nodiscard]] double menuSummaryDefaultWidth(double screenWidth);
// What panel and handle take together.
[[nodiscard]] double menuSummaryWidth(std::optional<double> storedWidth, double screenWidth);
// 0 when not shown, 26 in edit mode, else 2.
[[nodiscard]] double menuSummaryHandleWidth(bool shown, bool editMode);
// The drag width to the nearest 4 pixels (halves away from zero), clamped.
[[nodiscard]] double menuSummarySnappedWidth(double dragWidth, double screenWidth);
// Row k's background: the highlight, else alternating from 0xFFC2D8FC at row 0.
[[nodiscard]] QColor menuSummaryRowColor(int row, bool highlighted);

// One row of the panel.
struct MenuSummaryRow {
    QString quantityText;
    QString name;
    bool highlighted = false;
    QColor color;

    bool operator==(const MenuSummaryRow&) const = default;
};

// The panel's rows keyed by dish, changed by diffing.
class MenuSummaryRowsModel final : public KeyedListModel<MenuSummaryRow> {
    Q_OBJECT

public:
    enum Role { QuantityTextRole = Qt::UserRole + 1, NameRole, HighlightedRole, RowColorRole };

    using KeyedListModel::KeyedListModel;

    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;
    void setRows(const QList<MenuSummaryRow>& rows);
};

class MenuSummaryPanelPresenter final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool shown READ shown NOTIFY layoutChanged)
    Q_PROPERTY(qreal width READ width NOTIFY layoutChanged)
    Q_PROPERTY(qreal panelWidth READ panelWidth NOTIFY layoutChanged)
    Q_PROPERTY(qreal handleWidth READ handleWidth NOTIFY layoutChanged)
    Q_PROPERTY(bool editMode READ editMode NOTIFY layoutChanged)
    Q_PROPERTY(bool dragging READ dragging NOTIFY handleChanged)
    Q_PROPERTY(bool handleActive READ handleActive NOTIFY handleChanged)
    Q_PROPERTY(QVariantList rows READ rows NOTIFY rowsChanged)
    Q_PROPERTY(QAbstractListModel* rowModel READ rowModel CONSTANT)
    Q_PROPERTY(QString emptyTitle READ emptyTitle NOTIFY rowsChanged)
    Q_PROPERTY(QString emptySubtitle READ emptySubtitle NOTIFY rowsChanged)
    Q_PROPERTY(double textScale READ textScale NOTIFY textScaleChanged)

public:
    static constexpr double editHandleWidth = 26.0;
    static constexpr double idleHandleWidth = 2.0;

    MenuSummaryPanelPresenter(MenuSummaryVisibilityCubit& visibility, MenuSummaryLayoutCubit& layout,
                              EditModeCubit& editMode, OrderPaginationCubit& pagination,
                              TicketTextScaleCubit& textScale, QObject* parent = nullptr);

    [[nodiscard]] bool shown() const;
    [[nodiscard]] qreal width() const;
    [[nodiscard]] qreal panelWidth() const;
    [[nodiscard]] qreal handleWidth() const;
    [[nodiscard]] bool editMode() const;
    [[nodiscard]] bool dragging() const { return m_dragging; }
    [[nodiscard]] bool handleActive() const { return m_dragging || m_hovering; }
    [[nodiscard]] QVariantList rows() const;
    [[nodiscard]] MenuSummaryRowsModel* rowModel() { return &m_rowModel; }
    [[nodiscard]] QString emptyTitle() const;
    [[nodiscard]] QString emptySubtitle() const;
    [[nodiscard]] double textScale() const;

    Q_INVOKABLE void setScreenWidth(qreal screenWidth);
    Q_INVOKABLE void dragStarted();
    // dx: the horizontal movement since the last update, positive to the right.
    Q_INVOKABLE void dragUpdated(qreal dx);
    Q_INVOKABLE void dragEnded();
    Q_INVOKABLE void dragCanceled();
    Q_INVOKABLE void setHovering(bool hovering);
    Q_INVOKABLE void tapRow(int row);

Q_SIGNALS:
    void layoutChanged();
    void handleChanged();
    void rowsChanged();
    void textScaleChanged();

private:
    [[nodiscard]] double storedOrDefault() const;
    [[nodiscard]] QList<MenuSummaryRow> summaryRows() const;
    void refreshRows();

    MenuSummaryVisibilityCubit& m_visibility;
    MenuSummaryLayoutCubit& m_layout;
    EditModeCubit& m_editMode;
    OrderPaginationCubit& m_pagination;
    TicketTextScaleCubit& m_textScale;
    double m_screenWidth = 0;
    double m_dragWidth = 0;
    bool m_dragging = false;
    bool m_hovering = false;
    MenuSummaryRowsModel m_rowModel;
};

}  // namespace kds
