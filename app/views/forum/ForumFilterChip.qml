import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.views.forum

// A flat three-state filter chip: selected unless any; a tap moves any -> yes -> no -> any.
AbstractButton {
    id: chip
    objectName: "forumFilterChip"
    property string label
    property int value: TriStateFilter.Any
    signal valueChosen(int next)

    readonly property bool selected: value !== TriStateFilter.Any
    checkable: false
    padding: AppTheme.spaceS
    onClicked: valueChosen(TriStateFilter.next(value))

    background: Rectangle {
        radius: AppTheme.radiusS
        color: chip.selected ? AppTheme.colors.secondaryContainer : "transparent"
    }
    contentItem: RowLayout {
        spacing: AppTheme.spaceXs
        IconGlyph {
            objectName: "forumFilterIcon"
            size: AppTheme.iconXxs
            text: chip.value === TriStateFilter.Yes ? MaterialIcons.checkCircle
                : chip.value === TriStateFilter.No ? MaterialIcons.block : MaterialIcons.radioUnchecked
            color: chip.value === TriStateFilter.Yes ? AppTheme.colors.primary
                : chip.value === TriStateFilter.No ? AppTheme.colors.error : AppTheme.colors.onSurfaceVariant
        }
        Label { text: chip.label; textFormat: Text.PlainText; opacity: chip.enabled ? 1 : 0.5 }
    }
}
