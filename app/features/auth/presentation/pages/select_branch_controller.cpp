/*
 * Turns a branch selection request into a sorted, searchable list and sends the sign-in for the
 * branch picked from it. The constructor sorts the branches once and builds one model row for
 * each; a search then only changes which row numbers the model shows. A tap writes to the shared
 * SelectedBranchCubit, and the listener on that cubit brings the choice back to the model and the
 * page. Submitting reads the choice from the cubit and hands an event to AuthLoginBloc, whose
 * loading state drives the spinner here.
 */
#include "features/auth/presentation/pages/select_branch_controller.h"

#include "core/theme/app_color.h"
#include "core/widgets/on_screen_keyboard.h"
#include "features/auth/presentation/bloc/auth_login_bloc.h"
#include "shared/presentation/bloc/selected_branch_cubit.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>

namespace kds {
namespace {

// Rows keep the order of `sorted`, so a row number from matchingRows means the same branch in
// both. The label is empty online and for a branch whose id has no entry in the map.
QList<BranchListModel::Row> rowsFor(const QList<BranchEntity>& sorted,
                                    const std::optional<QMap<QString, DateTime>>& savedTimes) {
    QList<BranchListModel::Row> rows;
    rows.reserve(sorted.size());
    for (const BranchEntity& branch : sorted) {
        std::optional<DateTime> savedAt;
        if (savedTimes) {
            if (const auto found = savedTimes->constFind(branch.id); found != savedTimes->cend()) {
                savedAt = *found;
            }
        }
        rows.append({branch, SelectBranchController::savedLabel(savedAt)});
    }
    return rows;
}

QList<int> everyRow(qsizetype count) {
    QList<int> rows;
    for (int row = 0; row < count; ++row) {
        rows.append(row);
    }
    return rows;
}

// A decimal integer as the branch sign-in sends it; none for anything else.
std::optional<qint64> decimalId(const QString& id) {
    // The pattern is checked on the trimmed id: " 42 " gives 42, while "", "4.2" and "12a" give
    // none.
    static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]+$"));
    const QString trimmed = id.trimmed();
    if (!decimal.match(trimmed).hasMatch()) {
        return std::nullopt;
    }
    bool ok = false;
    // Digits alone are not enough: 9223372036854775808 passes the pattern but exceeds qint64, so
    // `ok` turns false and the result is none.
    const qint64 value = trimmed.toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

}  // namespace

// Members initialise in the order the class declares them, and each step here reads an earlier
// one: m_sorted needs m_request, and m_model needs both. Keep that order when moving fields.
SelectBranchController::SelectBranchController(BranchSelectionRequest request, Dependencies dependencies,
                                               QObject* parent)
    : QObject(parent),
      m_request(std::move(request)),
      m_deps(std::move(dependencies)),
      m_sorted(sortedBranches(m_request.branches)),
      m_model(rowsFor(m_sorted, m_request.savedTimes)) {
    m_model.show(everyRow(m_sorted.size()));
    m_loading = std::holds_alternative<AuthLoginLoading>(m_deps.authLogin->state());
    m_signIn = m_deps.authLogin->listen([this](const AuthLoginState& state) {
        // The one-shot results leave the page as it was.
        if (isAuthLoginActionState(state)) {
            return;
        }
        const bool loading = std::holds_alternative<AuthLoginLoading>(state);
        if (loading != m_loading) {
            m_loading = loading;
            Q_EMIT loadingChanged();
        }
    });
    m_selection = m_deps.selectedBranch->listen([this](const SelectedBranchState&) { onSelection(); });
    // The cubit may already hold a choice from before this page opened, so its mark is set now and
    // not left to the next change.
    m_model.setSelectedId(hasSelection() ? std::optional<QString>(m_deps.selectedBranch->branchId()) : std::nullopt);
}

SelectBranchController::~SelectBranchController() {
    OnScreenKeyboard::shared().hide();
}

QList<BranchEntity> SelectBranchController::sortedBranches(QList<BranchEntity> branches) {
    std::stable_sort(branches.begin(), branches.end(),
                     [](const BranchEntity& a, const BranchEntity& b) { return a.name.toLower() < b.name.toLower(); });
    return branches;
}

// Returns positions in `sorted`, not branches. With "Airport", "Harbour", "Old Port" the query "
// PORT " becomes "port" and gives 0 and 2.
QList<int> SelectBranchController::matchingRows(const QList<BranchEntity>& sorted, const QString& query) {
    const QString wanted = query.trimmed().toLower();
    if (wanted.isEmpty()) {
        return everyRow(sorted.size());
    }
    QList<int> rows;
    for (int row = 0; row < sorted.size(); ++row) {
        if (sorted.at(row).name.toLower().contains(wanted)) {
            rows.append(row);
        }
    }
    return rows;
}

QString SelectBranchController::noMatchTextFor(const QString& query) {
    return QStringLiteral("No branch matches \"%1\".\nTry a different name.").arg(query.trimmed());
}

QString SelectBranchController::savedLabel(const std::optional<DateTime>& savedAt) {
    if (!savedAt) {
        return {};
    }
    // A fixed locale keeps the month names English whatever the device's language: 5 March, 14:07
    // local time gives "Saved 5 Mar, 14:07".
    static const QLocale english(QLocale::English, QLocale::UnitedStates);
    return QStringLiteral("Saved ")
           + english.toString(savedAt->toLocal().toQDateTime(), QStringLiteral("d MMM, HH:mm"));
}

void SelectBranchController::setQuery(const QString& query) {
    if (query == m_query) {
        return;
    }
    m_query = query;
    // The model changes before the signal because noMatch, read again on queryChanged, counts the
    // model's rows.
    m_model.show(matchingRows(m_sorted, m_query));
    Q_EMIT queryChanged();
}

bool SelectBranchController::hasSelection() const {
    return m_deps.selectedBranch->hasBranch();
}

QColor SelectBranchController::selectButtonColor() const {
    return hasSelection() ? AppColor::secondaryColor() : AppColor::brightGreyColor();
}

void SelectBranchController::onSelection() {
    m_model.setSelectedId(hasSelection() ? std::optional<QString>(m_deps.selectedBranch->branchId()) : std::nullopt);
    Q_EMIT selectionChanged();
}

void SelectBranchController::selectRow(int row) {
    if (const std::optional<BranchEntity> branch = m_model.branchAt(row)) {
        m_deps.selectedBranch->selectBranch(*branch);
    }
}

// The choice comes from the cubit, so a search that hides the chosen tile does not stop the
// sign-in. Offline the id goes out as text and need not be a number.
void SelectBranchController::submit() {
    const std::optional<BranchEntity> chosen = m_deps.selectedBranch->branch();
    if (!chosen) {
        return;
    }
    if (offline()) {
        m_deps.authLogin->add(AuthInitiateOfflineLoginEvent(m_request.userName, m_request.password, chosen->id));
        return;
    }
    if (const std::optional<qint64> id = decimalId(chosen->id)) {
        m_deps.authLogin->add(AuthInitiateLoginEvent(m_request.userName, m_request.password, *id));
    }
}

void SelectBranchController::back() {
    m_deps.authLogin->add(AuthResetEvent{});
    if (m_deps.closePage) {
        m_deps.closePage();
    }
}

}  // namespace kds
