import QtQuick
import Pellmar.views

// The ticket form in the app's bottom sheet: open() shows it with the type to start with and,
// for a report, its title and target; finished(id) follows with the new ticket's id, or
// undefined when the sheet was closed without submitting.
AppBottomSheet {
    id: dialog
    objectName: "ticketDialog"
    property string initialType: "consult"
    property string initialTitle
    property string targetId
    property string targetType
    height: Math.min(parent ? parent.height * 0.8 : 600, implicitContentHeight + topPadding + bottomPadding)
    builder: Component {
        TicketFormSheet {
            initialType: dialog.initialType
            initialTitle: dialog.initialTitle
            targetId: dialog.targetId
            targetType: dialog.targetType
        }
    }
}
