import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Pellmar.shell
import Pellmar.shell.theme
import Pellmar.views

// A page pushed over the whole window that closes with a result: show(component, properties)
// builds it, the page's closeRequested(result) closes it, and finished(result) follows (none when
// it was dismissed with Escape).
Popup {
    id: side
    objectName: "sidePage"
    property var result
    property Item page: null
    signal finished(var result)

    parent: Overlay.overlay
    x: 0
    // Below the window's own title bar, which stays usable: the page is not modal, it covers the rest.
    y: AppTheme.titleBarHeight
    width: parent ? parent.width : 400
    height: parent ? parent.height - AppTheme.titleBarHeight : 600
    padding: 0
    modal: false
    dim: false
    // Focused, or Escape never reaches it; while an alert shows above the page (its group tools ask
    // through one), Escape is the alert's.
    focus: true
    closePolicy: Alerts.openCount > 0 ? Popup.NoAutoClose : Popup.CloseOnEscape
    enter: null
    exit: null
    background: null

    function show(component, properties) {
        if (page)
            page.destroy()
        result = undefined
        page = component.createObject(holder, properties || {})
        page.anchors.fill = holder
        if (page.closeRequested)
            page.closeRequested.connect(side.closeWith)
        open()
    }
    function closeWith(value) {
        result = value
        close()
    }
    onClosed: {
        const value = result
        if (page) {
            page.destroy()
            page = null
        }
        finished(value)
    }

    contentItem: ThemeScope {
        Item {
            id: holder
            anchors.fill: parent
        }
    }
}
