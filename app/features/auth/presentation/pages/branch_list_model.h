#pragma once

// The branches the branch selection page shows, as its grid reads them: a fixed list
// (sorted once by SelectBranchController), of which the rows that match the search are
// shown. A new search removes and inserts rows rather than resetting the model, so the
// tiles that stay keep their items. Roles, one per line:
//   branchId    the branch's id text
//   name        its name (plain text)
//   savedLabel  "Saved 3 Feb, 14:05" offline for a branch with a saved time, else ""
//   selected    SelectedBranchCubit holds a branch with this id

#include "shared/domain/entities/branch_entity.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>

#include <optional>

namespace kds {

class BranchListModel final : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role { BranchIdRole = Qt::UserRole + 1, NameRole, SavedLabelRole, SelectedRole };

    struct Row {
        BranchEntity branch;
        QString savedLabel;
    };

    explicit BranchListModel(QList<Row> rows, QObject* parent = nullptr);

    // Shows these rows of the list (indices into it, increasing).
    void show(const QList<int>& rows);
    void setSelectedId(std::optional<QString> branchId);

    // The branch shown in this row; none outside the rows shown.
    [[nodiscard]] std::optional<BranchEntity> branchAt(int row) const;
    [[nodiscard]] QStringList shownNames() const;

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

private:
    QList<Row> m_rows;
    // Indices into m_rows, increasing.
    QList<int> m_shown;
    std::optional<QString> m_selectedId;
};

}  // namespace kds
