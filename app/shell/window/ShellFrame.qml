import QtQuick
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.shell

// The title bar above the page of the top shell route; the page takes all remaining space. The
// resize grips of a frameless window lie over both. Where the on-screen keyboard is the input
// method, it takes the bottom of the frame: the page shrinks above it and moves up so that the
// focused field stays in view.
ThemeScope {
    id: frame
    objectName: "shellFrame"
    property Item page
    readonly property Item focusItem: Window.activeFocusItem
    // Untyped on purpose: naming the keyboard's type here would load the keyboard with the window.
    readonly property var keyboard: keyboardLoader.item
    readonly property bool keyboardShown: keyboard !== null && keyboard.active
    readonly property real keyboardHeight: keyboardShown ? keyboard.height : 0
    property real pageShift: 0

    onPageChanged: {
        if (!page)
            return
        page.parent = pageHolder
        page.anchors.fill = pageHolder
    }
    onFocusItemChanged: {
        if (OnScreenKeyboardPolicy.enabled && OnScreenKeyboardPolicy.acceptsText(focusItem))
            keyboardLoader.wanted = true
        revealFocus()
    }
    onKeyboardHeightChanged: revealFocus()

    function inPage(item) {
        for (let i = item; i; i = i.parent)
            if (i === pageHolder)
                return true
        return false
    }
    // Moves the page up just enough for the focused field to clear the keyboard.
    function revealFocus() {
        if (!keyboardShown || !inPage(focusItem)) {
            pageShift = 0
            return
        }
        const bottom = focusItem.mapToItem(pageHolder, 0, focusItem.height).y + pageShift
        pageShift = Math.max(0, Math.min(bottom + 8 - pageHolder.height, pageHolder.height - 48))
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        WindowTitleBar {
            Layout.fillWidth: true
            z: 1
            title: "Pellmar Client"
        }
        Item {
            id: pageHolder
            objectName: "shellPage"
            Layout.fillWidth: true
            Layout.fillHeight: true
            onHeightChanged: frame.revealFocus()
            transform: Translate { y: -frame.pageShift }
        }
        Item {
            objectName: "keyboardSpace"
            Layout.fillWidth: true
            Layout.preferredHeight: frame.keyboardHeight
        }
    }

    Loader {
        id: keyboardLoader
        objectName: "onScreenKeyboardLoader"
        property bool wanted: false
        anchors.left: parent.left
        anchors.right: parent.right
        y: frame.height - frame.keyboardHeight
        z: 2
        active: OnScreenKeyboardPolicy.enabled && wanted
        source: active ? "OnScreenKeyboard.qml" : ""
        // The field that asked for the keyboard got its focus before the keyboard existed.
        onLoaded: Qt.inputMethod.show() // qmllint disable type
    }

    // Puts the keyboard away; the keyboard's own layouts have no key for it.
    Rectangle {
        objectName: "hideKeyboardButton"
        visible: frame.keyboardShown
        z: 2
        width: 44
        height: 32
        radius: AppTheme.radiusS
        anchors.right: parent.right
        anchors.rightMargin: AppTheme.spaceS
        y: keyboardLoader.y - height - 4
        color: AppTheme.colors.surfaceContainerHigh
        border.color: AppTheme.colors.outlineVariant
        Accessible.role: Accessible.Button
        Accessible.name: "Hide keyboard"
        IconGlyph {
            anchors.centerIn: parent
            size: AppTheme.iconS
            text: MaterialIcons.keyboardHide
            color: AppTheme.colors.onSurface
        }
        MouseArea {
            anchors.fill: parent
            onClicked: Qt.inputMethod.hide() // qmllint disable type
        }
    }
    Shortcut {
        sequence: "Escape"
        enabled: frame.keyboardShown
        onActivated: Qt.inputMethod.hide() // qmllint disable type
    }
    TapHandler {
        enabled: frame.keyboardShown
        onTapped: (eventPoint, button) => {
            const p = eventPoint.position
            const inField = frame.focusItem && frame.focusItem.contains(frame.mapToItem(frame.focusItem, p.x, p.y))
            if (p.y < keyboardLoader.y && !inField)
                Qt.inputMethod.hide()
        }
    }

    WindowResizeHandles {
        anchors.fill: parent
        z: 1
    }
}
