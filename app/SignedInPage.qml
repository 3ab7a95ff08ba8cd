import QtQuick
import QtQuick.Layouts
import Kds.Theme
import Kds.Widgets
import Kds.Dashboard

// SignedInPage: the kitchen board of a signed-in session (SignedInPage in C++), with the
// session's side of the app menu in its top bar: who is signed in where, and "Log out".
// Parts: "signedInPage", "signedInDetail", "signedInLogOut", and the board's.
Item {
    id: root
    objectName: "signedInPage"

    required property QtObject presenter

    DashboardPage {
        anchors.fill: parent
        presenter: root.presenter.dashboard
        topBar: Component {
            RowLayout {
                spacing: 12

                CustomButtonWidget {
                    objectName: "signedInLogOut"
                    Layout.fillHeight: true
                    Layout.preferredWidth: Math.max(120, implicitWidth)
                    label: root.presenter.session.logOutLabel
                    backgroundColor: AppColor.redColor
                    font: Qt.font({family: AppTheme.bodySmall.family, pixelSize: AppTheme.bodySmall.pixelSize,
                                   weight: Font.Bold})
                    busy: root.presenter.session.loggingOut
                    onTapped: root.presenter.session.logOut()
                }
                Text {
                    objectName: "signedInDetail"
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignVCenter
                    text: root.presenter.session.detail
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font: AppTheme.bodySmall
                    color: AppColor.greyTextColor
                }
            }
        }
    }
}
