import QtQuick

// A Loader whose view, when its build fails, is replaced by the rendering-failed panel;
// the rest of the window keeps working.
Loader {
    id: loader
    onStatusChanged: {
        if (status === Loader.Error)
            loader.sourceComponent = failed
    }

    Component {
        id: failed
        RenderFailedView {}
    }
}
