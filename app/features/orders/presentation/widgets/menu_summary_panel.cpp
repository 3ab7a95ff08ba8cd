/*
 * Joins five cubits into what the summary panel shows: its place and width, its rows and its text
 * scale. The presenter keeps little itself, just the screen width, the drag and hover state and
 * the row model; the rest is read from the cubits at each call, and their change signals are
 * passed on as the presenter's own. Rows run from the pagination cubit's totals through
 * summaryRows into the model, which changes by diffing. A drag goes the other way: it gathers
 * movement here and hands snapped widths to the layout cubit, whose change then comes back as
 * layoutChanged.
 */
#include "features/orders/presentation/widgets/menu_summary_panel.h"

#include "core/theme/app_color.h"
#include "features/orders/presentation/bloc/order_pagination_cubit.h"
#include "shared/presentation/bloc/edit_mode_cubit.h"
#include "shared/presentation/bloc/menu_summary_layout_cubit.h"
#include "shared/presentation/bloc/menu_summary_visibility_cubit.h"
#include "shared/presentation/bloc/ticket_text_scale_cubit.h"

#include <QVariantMap>

#include <cmath>

namespace kds {

bool menuSummaryShouldShow(bool visible, std::optional<SelectedCategoryType> activeMode) {
    // Without an active mode nothing is shown, even when the summary is switched on.
    return visible && activeMode
           && (*activeMode == SelectedCategoryType::currentOrders || *activeMode == SelectedCategoryType::hold);
}

double menuSummaryDefaultWidth(double screenWidth) {
    return screenWidth >= 1080.0 ? 260.0 : 180.0;
}

double menuSummaryWidth(std::optional<double> storedWidth, double screenWidth) {
    // The stored width is clamped at each reading too, because it may have been chosen on a wider
    // screen than the one reported now.
    return MenuSummaryLayoutCubit::clampWidth(storedWidth.value_or(menuSummaryDefaultWidth(screenWidth)), screenWidth);
}

double menuSummaryHandleWidth(bool shown, bool editMode) {
    if (!shown) {
        return 0.0;
    }
    return editMode ? MenuSummaryPanelPresenter::editHandleWidth : MenuSummaryPanelPresenter::idleHandleWidth;
}

double menuSummarySnappedWidth(double dragWidth, double screenWidth) {
    // Rounding comes before clamping, so a limit that is no multiple of 4 still holds exactly.
    // Within the limits, 201 gives 200 and 202 (50.5 steps) gives 204.
    return MenuSummaryLayoutCubit::clampWidth(std::round(dragWidth / 4.0) * 4.0, screenWidth);
}

QColor menuSummaryRowColor(int row, bool highlighted) {
    if (highlighted) {
        QColor color = AppColor::primaryColor();
        color.setAlphaF(0.3F);
        return color;
    }
    return row % 2 == 1 ? QColor::fromRgba(0xFFDCE6F7) : QColor::fromRgba(0xFFC2D8FC);
}

MenuSummaryPanelPresenter::MenuSummaryPanelPresenter(MenuSummaryVisibilityCubit& visibility,
                                                     MenuSummaryLayoutCubit& layout, EditModeCubit& editMode,
                                                     OrderPaginationCubit& pagination, TicketTextScaleCubit& textScale,
                                                     QObject* parent)
    : QObject(parent),
      m_visibility(visibility),
      m_layout(layout),
      m_editMode(editMode),
      m_pagination(pagination),
      m_textScale(textScale) {
    connect(&m_visibility, &MenuSummaryVisibilityCubit::stateChanged, this, &MenuSummaryPanelPresenter::layoutChanged);
    connect(&m_layout, &MenuSummaryLayoutCubit::stateChanged, this, &MenuSummaryPanelPresenter::layoutChanged);
    connect(&m_editMode, &EditModeCubit::stateChanged, this, &MenuSummaryPanelPresenter::layoutChanged);
    // The pagination state holds both the active mode, which decides whether the panel shows and
    // which empty texts it has, and the highlighted dish, so its change touches layout and rows
    // alike.
    connect(&m_pagination, &OrderPaginationCubit::stateChanged, this, [this] {
        Q_EMIT layoutChanged();
        refreshRows();
    });
    connect(&m_pagination, &OrderPaginationCubit::menuItemTotalsChanged, this, &MenuSummaryPanelPresenter::refreshRows);
    connect(&m_textScale, &TicketTextScaleCubit::stateChanged, this, &MenuSummaryPanelPresenter::textScaleChanged);
    // Fills the model at once, so that a view finds the rows without waiting for a first change.
    m_rowModel.setRows(summaryRows());
}

void MenuSummaryPanelPresenter::refreshRows() {
    m_rowModel.setRows(summaryRows());
    // The model has told its views of the differences already; this signal serves the rows
    // property and the two empty texts, which notify through it.
    Q_EMIT rowsChanged();
}

bool MenuSummaryPanelPresenter::shown() const {
    return menuSummaryShouldShow(m_visibility.state(), m_pagination.state().activeCategoryType);
}

qreal MenuSummaryPanelPresenter::width() const {
    return shown() ? menuSummaryWidth(m_layout.state().width, m_screenWidth) : 0.0;
}

qreal MenuSummaryPanelPresenter::panelWidth() const {
    // Panel and handle share the width: 204 in edit mode leaves 178 for the panel. The floor keeps
    // the result from going below zero if the width is ever less than the handle's.
    return shown() ? std::max(0.0, width() - handleWidth()) : 0.0;
}

qreal MenuSummaryPanelPresenter::handleWidth() const {
    return menuSummaryHandleWidth(shown(), editMode());
}

bool MenuSummaryPanelPresenter::editMode() const {
    return m_editMode.state();
}

QList<MenuSummaryRow> MenuSummaryPanelPresenter::summaryRows() const {
    QList<MenuSummaryRow> rows;
    const QList<MenuItemTotal> totals = m_pagination.allPagesMenuItemTotals();
    const std::optional<QString>& highlighted = m_pagination.state().highlightedMenuItemName;
    rows.reserve(totals.size());
    // The position decides the stripe, so a dish that moves from an even to an odd row gets
    // another colour, and setRows reports that as a changed role.
    for (qsizetype k = 0; k < totals.size(); ++k) {
        const MenuItemTotal& total = totals.at(k);
        const bool isHighlighted = highlighted && *highlighted == total.name;
        rows.append(MenuSummaryRow{
            .quantityText = total.isWeighted ? QString() : QString::number(total.quantity) + QStringLiteral("x"),
            .name = total.name,
            .highlighted = isHighlighted,
            .color = menuSummaryRowColor(static_cast<int>(k), isHighlighted)});
    }
    return rows;
}

QVariantList MenuSummaryPanelPresenter::rows() const {
    QVariantList rows;
    for (const MenuSummaryRow& row : summaryRows()) {
        rows.append(QVariantMap{{QStringLiteral("quantityText"), row.quantityText},
                                {QStringLiteral("name"), row.name},
                                {QStringLiteral("highlighted"), row.highlighted},
                                {QStringLiteral("color"), row.color}});
    }
    return rows;
}

QString MenuSummaryPanelPresenter::emptyTitle() const {
    // No active mode reads like the current orders, here and in emptySubtitle.
    return m_pagination.state().activeCategoryType == SelectedCategoryType::hold ? QStringLiteral("Nothing on hold")
                                                                                 : QStringLiteral("Nothing to prepare");
}

QString MenuSummaryPanelPresenter::emptySubtitle() const {
    return m_pagination.state().activeCategoryType == SelectedCategoryType::hold
               ? QStringLiteral("Held orders appear here")
               : QStringLiteral("New orders appear here");
}

double MenuSummaryPanelPresenter::textScale() const {
    return m_textScale.state();
}

void MenuSummaryPanelPresenter::setScreenWidth(qreal screenWidth) {
    if (screenWidth != m_screenWidth) {
        m_screenWidth = screenWidth;
        Q_EMIT layoutChanged();
    }
}

double MenuSummaryPanelPresenter::storedOrDefault() const {
    return m_layout.state().width.value_or(menuSummaryDefaultWidth(m_screenWidth));
}

void MenuSummaryPanelPresenter::dragStarted() {
    // Starts from the clamped width, the one on screen. From a stored width beyond the limit, the
    // first movements would be used up before the panel followed.
    m_dragWidth = MenuSummaryLayoutCubit::clampWidth(storedOrDefault(), m_screenWidth);
    if (!m_dragging) {
        m_dragging = true;
        Q_EMIT handleChanged();
    }
}

void MenuSummaryPanelPresenter::dragUpdated(qreal dx) {
    if (!m_dragging) {
        return;
    }
    // The panel lies to the right of its handle, so a movement to the left (negative dx) widens
    // it. The running width stays unsnapped, or slow drags would be lost: from 200, two steps of
    // -1 give 201, shown as 200, then 202, shown as 204. Clamping the sum lets the panel follow at
    // once when the pointer turns back after passing a limit.
    m_dragWidth = MenuSummaryLayoutCubit::clampWidth(m_dragWidth - dx, m_screenWidth);
    // False marks a width on its way, true in dragEnded the final one that is to be stored.
    m_layout.changeWidth(false, menuSummarySnappedWidth(m_dragWidth, m_screenWidth));
}

void MenuSummaryPanelPresenter::dragEnded() {
    if (!m_dragging) {
        return;
    }
    // Cleared before the signal, so that a reader of dragging or handleActive sees the new state.
    m_dragging = false;
    Q_EMIT handleChanged();
    m_layout.changeWidth(true, menuSummarySnappedWidth(m_dragWidth, m_screenWidth));
}

void MenuSummaryPanelPresenter::dragCanceled() {
    if (m_dragging) {
        m_dragging = false;
        Q_EMIT handleChanged();
    }
}

void MenuSummaryPanelPresenter::setHovering(bool hovering) {
    if (hovering != m_hovering) {
        m_hovering = hovering;
        Q_EMIT handleChanged();
    }
}

QVariant MenuSummaryRowsModel::data(const QModelIndex& index, int role) const {
    // A valid index has no negative row, so the upper bound is all that is left to check.
    if (!index.isValid() || index.row() >= m_rows.size()) {
        return {};
    }
    const MenuSummaryRow& row = m_rows[index.row()];
    switch (role) {
    case QuantityTextRole:
        return row.quantityText;
    case NameRole:
        return row.name;
    case HighlightedRole:
        return row.highlighted;
    case RowColorRole:
        return row.color;
    default:
        return {};
    }
}

QHash<int, QByteArray> MenuSummaryRowsModel::roleNames() const {
    return {{QuantityTextRole, "quantityText"},
            {NameRole, "name"},
            {HighlightedRole, "highlighted"},
            {RowColorRole, "rowColor"}};
}

void MenuSummaryRowsModel::setRows(const QList<MenuSummaryRow>& rows) {
    replaceRows(
        rows, [](const MenuSummaryRow& row) { return row.name; }, [](const MenuSummaryRow& row) { return row.name; },
        [](const MenuSummaryRow& row) { return row; },
        [](MenuSummaryRow& row, const MenuSummaryRow& next) {
            // The name needs no comparison: it is the key, so a kept row has the same one. The old
            // values must be compared before next overwrites the row, or no change would be found
            // and the views would keep the old look.
            QList<int> roles;
            if (row.quantityText != next.quantityText) {
                roles.append(QuantityTextRole);
            }
            if (row.highlighted != next.highlighted) {
                roles.append(HighlightedRole);
            }
            if (row.color != next.color) {
                roles.append(RowColorRole);
            }
            row = next;
            return roles;
        });
}

void MenuSummaryPanelPresenter::tapRow(int row) {
    // The row number refers to the order of the totals, which summaryRows keeps. They are read
    // afresh here, and the bounds check drops a tap on a row that has gone meanwhile.
    const QList<MenuItemTotal> totals = m_pagination.allPagesMenuItemTotals();
    if (row >= 0 && row < totals.size()) {
        m_pagination.toggleHighlight(totals.at(row).name);
    }
}

}  // namespace kds
