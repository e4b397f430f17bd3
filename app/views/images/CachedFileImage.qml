import QtQuick
import Pellmar.shell.theme
import Pellmar.views

// A network picture that, under data saving, waits for a tap unless the file cache holds it.
Item {
    id: view
    objectName: "cachedFileImage"
    property alias url: cachedState.url
    property int fit: Image.PreserveAspectCrop
    // The caller's rule let the address through: no further tap for an address off the server.
    property bool cleared: false
    readonly property alias state: cachedState

    implicitHeight: cachedState.showsPlaceholder ? 120 : 0

    CachedImageState { id: cachedState }

    Rectangle {
        objectName: "cachedImagePlaceholder"
        anchors.fill: parent
        visible: cachedState.showsPlaceholder
        color: AppTheme.colors.surfaceContainerHigh
        IconGlyph {
            anchors.centerIn: parent
            text: MaterialIcons.image
            color: AppTheme.colors.onSurfaceVariant
        }
        TapHandler { onTapped: cachedState.requestLoad() }
    }
    Loader {
        anchors.fill: parent
        active: !cachedState.showsPlaceholder
        sourceComponent: SizedNetworkImage {
            url: view.url
            fit: view.fit
            cleared: view.cleared
        }
    }
}
