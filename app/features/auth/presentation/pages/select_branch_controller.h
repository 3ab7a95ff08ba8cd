#pragma once

// SelectBranchController: what the branch selection page (SelectBranchPage.qml) shows and
// does. The login page opens it over itself when a user must choose a branch, online with
// the server's branches, offline with the branches saved on this device and the time each
// was saved. The choice lives in SelectedBranchCubit, so it outlives the page; "Select
// Branch" sends the sign-in for it, whose results the login page beneath handles.
//
// The branches are sorted once by their lower-cased names (plain character-code order, a
// stable sort); the search keeps, in that order, those whose lower-cased name contains the
// trimmed, lower-cased query.
//
// QML reads:
//   branches                      BranchListModel (branch_list_model.h)
//   query                         the search text; setQuery on every change
//   noMatch, noMatchText          nothing matches: the text that says so
//   offline, offlineNotice        the offline row under the title
//   hasSelection, selectButtonColor
//   loading                       the spinner in place of the content
//   and the page's fixed texts (title, searchHint, selectLabel)
// and calls setQuery, selectRow, submit, back.

#include "core/state/state_holder.h"
#include "features/auth/presentation/pages/branch_list_model.h"
#include "features/auth/presentation/pages/login_controller.h"

#include <QColor>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace kds {

class AuthLoginBloc;
class SelectedBranchCubit;

class SelectBranchController final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QAbstractListModel* branches READ branches CONSTANT)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(bool noMatch READ noMatch NOTIFY queryChanged)
    Q_PROPERTY(QString noMatchText READ noMatchText NOTIFY queryChanged)
    Q_PROPERTY(bool offline READ offline CONSTANT)
    Q_PROPERTY(QString offlineNotice READ offlineNotice CONSTANT)
    Q_PROPERTY(bool hasSelection READ hasSelection NOTIFY selectionChanged)
    Q_PROPERTY(QColor selectButtonColor READ selectButtonColor NOTIFY selectionChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString searchHint READ searchHint CONSTANT)
    Q_PROPERTY(QString selectLabel READ selectLabel CONSTANT)

public:
    struct Dependencies {
        std::shared_ptr<AuthLoginBloc> authLogin;
        std::shared_ptr<SelectedBranchCubit> selectedBranch;
        // Takes this page off the navigator.
        std::function<void()> closePage;
    };

    SelectBranchController(BranchSelectionRequest request, Dependencies dependencies, QObject* parent = nullptr);
    // Hides the on-screen keyboard.
    ~SelectBranchController() override;

    [[nodiscard]] QAbstractListModel* branches() { return &m_model; }
    [[nodiscard]] const BranchListModel& model() const { return m_model; }
    [[nodiscard]] QString query() const { return m_query; }
    void setQuery(const QString& query);
    [[nodiscard]] bool noMatch() const { return m_model.rowCount() == 0; }
    [[nodiscard]] QString noMatchText() const { return noMatchTextFor(m_query); }
    [[nodiscard]] bool offline() const { return m_request.savedTimes.has_value(); }
    [[nodiscard]] bool hasSelection() const;
    [[nodiscard]] QColor selectButtonColor() const;
    [[nodiscard]] bool loading() const { return m_loading; }

    [[nodiscard]] static QString offlineNotice() {
        return QStringLiteral("Offline \u2014 branches with data saved on this device");
    }
    [[nodiscard]] static QString title() { return QStringLiteral("Select Branch"); }
    [[nodiscard]] static QString searchHint() { return QStringLiteral("Search branch"); }
    [[nodiscard]] static QString selectLabel() { return QStringLiteral("Select Branch"); }

    // A tap on the tile in this row chooses its branch.
    Q_INVOKABLE void selectRow(int row);
    // "Select Branch": the sign-in at the chosen branch; nothing without a choice, and
    // nothing online for a branch id that is not a decimal integer.
    Q_INVOKABLE void submit();
    // The back arrow: the sign-in starts over and the page closes.
    Q_INVOKABLE void back();

    // By lower-cased name, in character-code order; equal names keep their order.
    [[nodiscard]] static QList<BranchEntity> sortedBranches(QList<BranchEntity> branches);
    // The rows of `sorted` whose lower-cased name contains the trimmed, lower-cased query;
    // all of them for a blank query.
    [[nodiscard]] static QList<int> matchingRows(const QList<BranchEntity>& sorted, const QString& query);
    [[nodiscard]] static QString noMatchTextFor(const QString& query);
    // "Saved " and the local time in "d MMM, HH:mm" (en_US); "" without a saved time.
    [[nodiscard]] static QString savedLabel(const std::optional<DateTime>& savedAt);

Q_SIGNALS:
    void queryChanged();
    void selectionChanged();
    void loadingChanged();

private:
    void onSelection();

    BranchSelectionRequest m_request;
    Dependencies m_deps;
    QList<BranchEntity> m_sorted;
    BranchListModel m_model;
    QString m_query;
    bool m_loading = false;
    Subscription m_signIn;
    Subscription m_selection;
};

}  // namespace kds
