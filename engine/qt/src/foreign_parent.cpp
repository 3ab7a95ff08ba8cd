#include "foreign_parent.h"

#include "engine_log.h"

namespace kds::engine::qtimpl {

std::unique_ptr<ForeignParent> ForeignParent::adopt(QWindow& view, WId native) {
    std::unique_ptr<QWindow> wrapper(QWindow::fromWinId(native));
    if (!wrapper) {
        qCCritical(lcEngine) << "the platform cannot hold the view in a foreign window";
        return nullptr;
    }
    // Only the view points at the wrapper: a QWindow deletes its children, so the
    // wrapper must never be the view's child as well (each would delete the other).
    view.setParent(wrapper.get());
    // A plain child, not a window of its own: no type, no frame.
    view.setFlags(Qt::FramelessWindowHint);
    view.setPosition(0, 0);
    view.show();
    return std::unique_ptr<ForeignParent>(new ForeignParent(std::move(wrapper)));
}

ForeignParent::~ForeignParent() {
    // A view still inside is not ours to delete. Its native window goes now, while
    // the foreign window it sits in still exists; the QWindow itself stays with its
    // owner, outside any parent.
    const auto children = m_window->findChildren<QWindow*>(Qt::FindDirectChildrenOnly);
    for (QWindow* child : children) {
        child->destroy();
        child->setParent(nullptr);
    }
    // Deleting the wrapper leaves the foreign window itself alone.
}

}  // namespace kds::engine::qtimpl
