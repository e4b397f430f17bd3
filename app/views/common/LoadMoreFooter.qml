import QtQuick
import QtQuick.Controls
import Pellmar.services
import Pellmar.shell.theme

// The last row of a paged list: a ring while loading, nothing while more can come, "No more" at the end.
Item {
    id: footer
    objectName: "loadMoreFooter"
    property bool loading: false
    property bool hasMore: true

    implicitWidth: 200
    implicitHeight: loading ? 20 + 32 : (hasMore ? 0 : endLabel.implicitHeight + 32)

    BusyIndicator {
        objectName: "loadMoreRing"
        visible: footer.loading
        running: footer.loading
        anchors.centerIn: parent
        width: 20
        height: 20
        padding: 0
    }
    Label {
        id: endLabel
        objectName: "loadMoreEnd"
        visible: !footer.loading && !footer.hasMore
        anchors.centerIn: parent
        text: ViewTexts.texts.noMore
        textFormat: Text.PlainText
        font.pixelSize: AppTheme.typeCaption
        color: AppTheme.colors.onSurfaceVariant
    }
}
