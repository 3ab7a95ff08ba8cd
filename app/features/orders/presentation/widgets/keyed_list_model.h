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
        (void)replaceRows(next, keyOf, keyOfNext, make, update, [] { return true; });
    }

    // The same, but a new row is made only when admit() says so, just before it is made; a
    // refused one is left out for now (the rows after it close up) and false is returned.
    // Kept rows are updated and moved, and gone rows removed, whatever admit() says, so a
    // later call with the same `next` goes on from where this one stopped.
    template <class Next, class KeyOfRow, class KeyOfNext, class Make, class Update, class Admit>
    [[nodiscard]] bool replaceRows(const QList<Next>& next, KeyOfRow keyOf, KeyOfNext keyOfNext, Make make,
                                   Update update, Admit admit) {
        bool complete = true;
        qsizetype at = 0;
        for (const Next& entry : next) {
            const auto key = keyOfNext(entry);
            qsizetype found = -1;
            for (qsizetype i = at; i < m_rows.size(); ++i) {
                if (keyOf(m_rows[i]) == key) {
                    found = i;
                    break;
                }
            }
            if (found < 0) {
                if (!admit()) {
                    complete = false;
                    continue;
                }
                beginInsertRows({}, int(at), int(at));
                m_rows.insert(at, make(entry));
                endInsertRows();
                ++at;
                continue;
            }
            if (found != at) {
                beginMoveRows({}, int(found), int(found), {}, int(at));
                m_rows.move(found, at);
                endMoveRows();
            }
            const QList<int> roles = update(m_rows[at], entry);
            if (!roles.isEmpty()) {
                const QModelIndex changed = index(int(at));
                Q_EMIT dataChanged(changed, changed, roles);
            }
            ++at;
        }
        if (m_rows.size() > at) {
            beginRemoveRows({}, int(at), int(m_rows.size() - 1));
            m_rows.remove(at, m_rows.size() - at);
            endRemoveRows();
        }
        return complete;
    }

    QList<Row> m_rows;
};

}  // namespace kds
