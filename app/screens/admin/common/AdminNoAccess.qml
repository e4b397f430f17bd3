import QtQuick
import QtQuick.Controls
import Pellmar.shell.theme
import Pellmar.views

// What an admin page shows to a user who is neither admin nor root.
EmptyMessageView {
    objectName: "adminNoAccess"
    icon: MaterialIcons.lock
    message: "You do not have administrator access."
}
