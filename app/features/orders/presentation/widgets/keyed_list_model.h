#pragma once

// A list model whose rows carry keys and change by diffing, never by a reset: a new list of
// rows keeps the rows whose keys stay (updating them in place), moves them to where they
// now stand, inserts the new ones and removes the gone ones. A view's delegates therefore
// live as long as their rows: a changed ticket changes its own delegate and no other.

#include <QAbstractListModel>
#include <QList>

#include <utility>

namespace kds {

template <class Row>
class KeyedListModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(m_rows.size());
    }
    [[nodiscard]] const QList<Row>& rows() const { return m_rows; }

protected:
    // Makes the rows those of `next`, in its order. keyOf(row) and keyOfNext(entry) give the
    // keys (unique within each list); make(entry) builds a new row; update(row, entry)
    // brings a kept row up to date in place and returns the roles that changed (none: no
    // signal).
    template <class Next, class KeyOfRow, class KeyOfNext, class Make, class Update>
    void replaceRows(const QList<Next>& next, KeyOfRow keyOf, KeyOfNext keyOfNext, Make make, Update update) {
        for (qsizetype at = 0; at < next.size(); ++at) {
            const auto key = keyOfNext(next[at]);
            qsizetype found = -1;
            for (qsizetype i = at; i < m_rows.size(); ++i) {
                if (keyOf(m_rows[i]) == key) {
                    found = i;
                    break;
                }
            }
            if (found < 0) {
                beginInsertRows({}, int(at), int(at));
                m_rows.insert(at, make(next[at]));
                endInsertRows();
                continue;
            }
            if (found != at) {
                beginMoveRows({}, int(found), int(found), {}, int(at));
                m_rows.move(found, at);
                endMoveRows();
            }
            const QList<int> roles = update(m_rows[at], next[at]);
            if (!roles.isEmpty()) {
                const QModelIndex changed = index(int(at));
                Q_EMIT dataChanged(changed, changed, roles);
            }
        }
        if (m_rows.size() > next.size()) {
            beginRemoveRows({}, int(next.size()), int(m_rows.size() - 1));
            m_rows.remove(next.size(), m_rows.size() - next.size());
            endRemoveRows();
        }
    }

    QList<Row> m_rows;
};

} // namespace kds
