#pragma once

// The board's bottom bar (OrderBottom.qml) and its page row (OrderNavigationPageRow.qml).
//
// The bar holds, outside edit mode, the action row of the cook's selection on the left and
// the page row on the right; in edit mode the whole bar is the board edit bar; when the
// board's mode has no pages it is empty. The page row reads "<page> of <pages>" and has
// four buttons: first, previous, next and last page.
//
// orderBottomFor and pageNavigationFor decide; OrderBottomPresenter follows the edit mode
// and the pagination and hands the page buttons to the pagination. QML reads:
//   content                Content: EditBar, Empty or Actions (OrderBottomContent)
//   editMode               the top border line turns to the primary colour in edit mode
//   pageNumber, pagesText  "2" and " of 3"
//   pagesTextMuted         the " of n" part in grey at weight 700 (several pages), else
//                          black at weight 500
//   canGoFirst, canGoPrevious, canGoNext, canGoLast
// and calls goToFirst, goPrevious, goNext, goToLast.

#include <QObject>
#include <QString>

namespace kds {

class EditModeCubit;
class OrderPaginationCubit;

enum class OrderBottomContent { editBar, empty, actions };

[[nodiscard]] OrderBottomContent orderBottomFor(bool editMode, bool hasNoPages);

struct PageNavigation {
    QString pageNumber{};
    QString pagesText{};
    bool pagesTextMuted = false;
    bool canGoFirst = false;
    bool canGoPrevious = false;
    bool canGoNext = false;
    bool canGoLast = false;

    bool operator==(const PageNavigation&) const = default;
};

// pageIndex counts from 0.
[[nodiscard]] PageNavigation pageNavigationFor(int pageIndex, int pageCount);

class OrderBottomPresenter final : public QObject {
    Q_OBJECT
    Q_PROPERTY(Content content READ content NOTIFY contentChanged)
    Q_PROPERTY(bool editMode READ editMode NOTIFY contentChanged)
    Q_PROPERTY(QString pageNumber READ pageNumber NOTIFY pagesChanged)
    Q_PROPERTY(QString pagesText READ pagesText NOTIFY pagesChanged)
    Q_PROPERTY(bool pagesTextMuted READ pagesTextMuted NOTIFY pagesChanged)
    Q_PROPERTY(bool canGoFirst READ canGoFirst NOTIFY pagesChanged)
    Q_PROPERTY(bool canGoPrevious READ canGoPrevious NOTIFY pagesChanged)
    Q_PROPERTY(bool canGoNext READ canGoNext NOTIFY pagesChanged)
    Q_PROPERTY(bool canGoLast READ canGoLast NOTIFY pagesChanged)

public:
    enum class Content { EditBar, Empty, Actions };
    Q_ENUM(Content)

    // Both must outlive the presenter.
    OrderBottomPresenter(EditModeCubit& editMode, OrderPaginationCubit& pagination, QObject* parent = nullptr);

    [[nodiscard]] Content content() const;
    [[nodiscard]] bool editMode() const { return m_editMode; }
    [[nodiscard]] QString pageNumber() const { return m_pages.pageNumber; }
    [[nodiscard]] QString pagesText() const { return m_pages.pagesText; }
    [[nodiscard]] bool pagesTextMuted() const { return m_pages.pagesTextMuted; }
    [[nodiscard]] bool canGoFirst() const { return m_pages.canGoFirst; }
    [[nodiscard]] bool canGoPrevious() const { return m_pages.canGoPrevious; }
    [[nodiscard]] bool canGoNext() const { return m_pages.canGoNext; }
    [[nodiscard]] bool canGoLast() const { return m_pages.canGoLast; }

    Q_INVOKABLE void goToFirst();
    Q_INVOKABLE void goPrevious();
    Q_INVOKABLE void goNext();
    Q_INVOKABLE void goToLast();

Q_SIGNALS:
    void contentChanged();
    void pagesChanged();

private:
    void update();

    EditModeCubit& m_editModeCubit;
    OrderPaginationCubit& m_pagination;
    bool m_editMode = false;
    OrderBottomContent m_content = OrderBottomContent::empty;
    PageNavigation m_pages;
};

}  // namespace kds
