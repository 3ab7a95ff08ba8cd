#include "features/auth/presentation/pages/branch_list_model.h"

#include <QSet>

namespace kds {

BranchListModel::BranchListModel(QList<Row> rows, QObject* parent)
    : QAbstractListModel(parent), m_rows(std::move(rows)) {}

void BranchListModel::show(const QList<int>& rows) {
    const QSet<int> wanted(rows.cbegin(), rows.cend());
    for (auto row = static_cast<int>(m_shown.size()) - 1; row >= 0; --row) {
        if (!wanted.contains(m_shown.at(row))) {
            beginRemoveRows({}, row, row);
            m_shown.removeAt(row);
            endRemoveRows();
        }
    }
    // What is left is in `rows`, in the same order: only insertions remain.
    for (int row = 0; row < rows.size(); ++row) {
        if (row >= m_shown.size() || m_shown.at(row) != rows.at(row)) {
            beginInsertRows({}, row, row);
            m_shown.insert(row, rows.at(row));
            endInsertRows();
        }
    }
}

void BranchListModel::setSelectedId(std::optional<QString> branchId) {
    if (branchId == m_selectedId) {
        return;
    }
    m_selectedId = std::move(branchId);
    if (!m_shown.isEmpty()) {
        Q_EMIT dataChanged(index(0), index(static_cast<int>(m_shown.size()) - 1), {SelectedRole});
    }
}

std::optional<BranchEntity> BranchListModel::branchAt(int row) const {
    if (row < 0 || row >= m_shown.size()) {
        return std::nullopt;
    }
    return m_rows.at(m_shown.at(row)).branch;
}

QStringList BranchListModel::shownNames() const {
    QStringList names;
    for (const int row : m_shown) {
        names.append(m_rows.at(row).branch.name);
    }
    return names;
}

int BranchListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_shown.size());
}

QVariant BranchListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_shown.size()) {
        return {};
    }
    const Row& row = m_rows.at(m_shown.at(index.row()));
    switch (role) {
    case BranchIdRole:
        return row.branch.id;
    case NameRole:
        return row.branch.name;
    case SavedLabelRole:
        return row.savedLabel;
    case SelectedRole:
        return m_selectedId.has_value() && *m_selectedId == row.branch.id;
    default:
        return {};
    }
}

QHash<int, QByteArray> BranchListModel::roleNames() const {
    return {{BranchIdRole, "branchId"}, {NameRole, "name"}, {SavedLabelRole, "savedLabel"}, {SelectedRole, "selected"}};
}

}  // namespace kds
