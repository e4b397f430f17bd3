import QtQuick
import Pellmar.shell.theme
import Pellmar.views

// The glyph of a task's status, in its status colour.
IconGlyph {
    id: glyph
    property string statusKey
    readonly property color statusColor: statusKey === "completed" ? Qt.rgba(76 / 255, 175 / 255, 80 / 255, 1)
                                        : statusKey === "failed" ? AppTheme.colors.error : AppTheme.colors.primary
    color: statusColor
    // An upload is the download arrow turned over.
    rotation: statusKey === "uploading" ? 180 : 0
    text: statusKey === "preparing" ? MaterialIcons.hourglassEmpty
        : statusKey === "completed" ? MaterialIcons.checkCircle
        : statusKey === "failed" ? MaterialIcons.error
        : MaterialIcons.fileDownload
}
