import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.screens.settings

// One of the list rows of the connection settings ("trustedDomains", "ipOverrideDomains",
// "ipOverrideEntries"): its summary, or the description when the list is empty, and its editor.
ItemDelegate {
    id: row
    objectName: "connectionListRow_" + key
    required property string key
    property string rowIcon
    property string title
    property string description
    padding: 0

    readonly property string summary: key === "trustedDomains" ? actions.trustedSummary
        : key === "ipOverrideDomains" ? actions.domainsSummary : actions.entriesSummary
    readonly property string listText: key === "trustedDomains" ? actions.trustedText
        : key === "ipOverrideDomains" ? actions.domainsText : actions.entriesText

    ConnectionSettingsActions { id: actions }

    onClicked: {
        editor.initialText = row.listText
        editor.open()
    }

    contentItem: SettingRow {
        icon: row.rowIcon
        title: row.title
        description: row.summary !== "" ? row.summary : row.description
        IconGlyph { text: MaterialIcons.chevronRight; size: AppTheme.iconS; color: AppTheme.colors.onSurfaceVariant }
    }

    TextInputDialog {
        id: editor
        parent: Overlay.overlay
        title: row.title
        icon: row.rowIcon
        hint: row.key === "ipOverrideEntries" ? actions.texts.entriesHint : row.description
        maxLines: row.key === "trustedDomains" ? 8 : 6
        // An empty list is a real answer: it brings the built-in trusted domains back.
        allowEmpty: true
        extraLabel: row.key === "trustedDomains" ? actions.texts.resetDefault : ""
        cancelLabel: actions.texts.cancel
        confirmLabel: actions.texts.confirm
        onSubmitted: (typed) => {
            if (row.key === "trustedDomains")
                actions.applyTrustedDomains(typed)
            else if (row.key === "ipOverrideDomains")
                actions.applyIpOverrideDomains(typed)
            else
                actions.applyIpOverrideEntries(typed)
        }
        // Asked only once the editor has gone, so the question is not under its popup.
        onExtraChosen: actions.confirmResetTrustedDomains()
    }
}
