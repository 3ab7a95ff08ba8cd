import QtQuick
import QtQuick.Controls.Basic
import Kds.Widgets

// PageStackView: draws the top page of a PageStack (C++) and follows its moves at once,
// without transitions. Each page is made from its component with the stack's presenter as
// its `presenter` property.
//   pages   the PageStack to follow
StackView {
    id: root

    property PageStack pages

    function follow() {
        root.clear(StackView.Immediate);
        if (!root.pages)
            return;
        const current = root.pages.pagesForQml();
        for (let i = 0; i < current.length; ++i)
            root.push(current[i].page, {presenter: current[i].presenter}, StackView.Immediate);
    }

    onPagesChanged: follow()
    Component.onCompleted: follow()

    Connections {
        target: root.pages

        function onPushed(page, presenter) {
            root.push(page, {presenter: presenter}, StackView.Immediate);
        }
        function onPopped() {
            root.pop(StackView.Immediate);
        }
        function onReplacedAll(page, presenter) {
            root.replace(null, page, {presenter: presenter}, StackView.Immediate);
        }
    }
}
