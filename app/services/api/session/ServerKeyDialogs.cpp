// SPDX-License-Identifier: GPL-3.0-or-later
#include "ServerKeyDialogs.h"

#include "ServerKeyTexts.h"
#include "core/Log.h"
#include "services/l10n/L10n.h"

#include <QCoro/QCoroSignal>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QVariantList>

namespace pm::server_key_dialogs {

namespace {

// Fingerprints stay whole and selectable; the primary button is highlighted.
const QByteArray kDialogQml = R"QML(
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

Dialog {
    id: dialog
    objectName: "serverKeyDialog"
    property string heading
    property var rows: []
    property string note
    property var buttons: []
    property int primary: -1
    property bool errorTone: false
    property bool closesOutside: false
    property int answer: -1
    signal chosen(int index)

    modal: true
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 32 : 480, 480)
    closePolicy: closesOutside ? Popup.CloseOnEscape | Popup.CloseOnPressOutside : Popup.CloseOnEscape
    onClosed: chosen(answer)

    header: Label {
        objectName: "serverKeyDialogTitle"
        text: dialog.heading
        wrapMode: Text.Wrap
        font.bold: true
        padding: 20
        color: dialog.errorTone ? "#b3261e" : palette.windowText
    }
    contentItem: ColumnLayout {
        spacing: 8
        Repeater {
            model: dialog.rows
            delegate: ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label { text: modelData.label; font.pixelSize: 12; opacity: 0.7 }
                TextEdit {
                    objectName: "serverKeyFingerprint" + index
                    Layout.fillWidth: true
                    text: modelData.fingerprint
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.WrapAnywhere
                    font.family: "monospace"
                    color: palette.windowText
                }
            }
        }
        Item { implicitHeight: 8 }
        Label {
            objectName: "serverKeyDialogNote"
            Layout.fillWidth: true
            text: dialog.note
            wrapMode: Text.Wrap
        }
    }
    footer: DialogButtonBox {
        Repeater {
            model: dialog.buttons
            delegate: Button {
                objectName: "serverKeyButton" + index
                text: modelData
                highlighted: index === dialog.primary
                flat: index !== dialog.primary
                onClicked: { dialog.answer = index; dialog.close() }
            }
        }
    }
}
)QML";

// The dialog created last. Being a QPointer, it becomes null by itself once that dialog is
// deleted.
QPointer<QObject> s_open;

// Gives the dialog's answer a C++ signal. chosen(int) is declared in QML and has no member pointer
// that qCoro could wait on, so relay() passes it on as done().
class ChoiceRelay : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
signals:
    void done(int index);
public slots:
    void relay(int index) { emit done(index); }
};

QString text(const char *key) { return lookupText(serverKeyTexts(), QString::fromLatin1(key)); }

QVariantMap row(const QString &label, const QString &fingerprint)
{
    // The names must match what the QML delegate reads, modelData.label and modelData.fingerprint.
    return QVariantMap{{QStringLiteral("label"), label}, {QStringLiteral("fingerprint"), fingerprint}};
}

/// Shows the dialog and waits for the index of the button pressed; -1 when closed otherwise.
QCoro::Task<int> ask(QPointer<QQuickItem> context, QVariantMap properties)
{
    // An item that is in no window has nothing to show a dialog over, so the caller gets the same
    // -1 as for a dialog closed without a button.
    if (!context || !context->window())
        co_return -1;
    QQmlEngine *engine = qmlEngine(context.data());
    if (!engine) {
        appLogger().warning(QStringLiteral("Server key dialog: the view has no QML engine"));
        co_return -1;
    }
    QQmlComponent component(engine);
    component.setData(kDialogQml, QUrl(QStringLiteral("qrc:/pellmar/session/ServerKeyDialog.qml")));
    // The dialog centres itself in its parent and takes its width from it: a window 400 wide gives
    // 368, one of 1000 gives the maximum of 480.
    properties.insert(QStringLiteral("parent"), QVariant::fromValue<QObject *>(context->window()->contentItem()));
    QObject *dialog = component.createWithInitialProperties(properties, qmlContext(context.data()));
    if (!dialog) {
        appLogger().error(QStringLiteral("Server key dialog could not be created"), component.errorString());
        co_return -1;
    }
    // The dialog may be destroyed while the answer is awaited, for instance together with its
    // window.
    QPointer guard(dialog);
    ChoiceRelay relay;
    // The string form of connect is needed because the signal exists only in the QML type.
    QObject::connect(dialog, SIGNAL(chosen(int)), &relay, SLOT(relay(int)));
    // The dialog goes with the window it was shown over.
    QObject::connect(context->window(), &QObject::destroyed, &relay, [&relay] { emit relay.done(-1); });
    s_open = dialog;
    QMetaObject::invokeMethod(dialog, "open");
    // Suspends until the first done(). The dialog emits chosen from onClosed, so Escape also
    // arrives here, with answer still at its initial -1. relay lives in the coroutine frame and
    // therefore outlasts the wait.
    const int index = co_await qCoro(&relay, &ChoiceRelay::done);
    if (guard)
        guard->deleteLater();
    co_return index;
}

} // namespace

// Null before the first dialog and again after the last one created has been deleted.
QObject *openDialog() { return s_open.data(); }

QCoro::Task<RsaFirstConnectChoice> showFirstConnect(QPointer<QQuickItem> context, QString fingerprint)
{
    QVariantMap p;
    p[QStringLiteral("heading")] = text("firstConnectTitle");
    p[QStringLiteral("rows")] = QVariantList{row(text("keySha"), fingerprint)};
    p[QStringLiteral("note")] = text("firstConnectNote");
    // The position in this list is the index that ask() returns, so the switch below and the
    // primary index must follow any reordering.
    p[QStringLiteral("buttons")] = QStringList{text("disconnect"), text("dontSave"), text("saveKey")};
    // Highlights the third button, the one that saves the key.
    p[QStringLiteral("primary")] = 2;
    // Pressing beside the dialog closes it with -1, which ends as askLater and stores nothing.
    p[QStringLiteral("closesOutside")] = true;
    const int index = co_await ask(context, p);
    switch (index) {
    case 0: co_return RsaFirstConnectChoice::disconnect;
    case 1: co_return RsaFirstConnectChoice::dontSave;
    case 2: co_return RsaFirstConnectChoice::save;
    default: co_return RsaFirstConnectChoice::askLater; // closed without a button: no decision taken
    }
}

QCoro::Task<bool> showKeyChanged(QPointer<QQuickItem> context, QString newFingerprint, QString oldFingerprint)
{
    QVariantMap p;
    p[QStringLiteral("heading")] = text("keyChangedTitle");
    // The new fingerprint is listed above the old one, in the order of the parameters.
    p[QStringLiteral("rows")] = QVariantList{row(text("newKeySha"), newFingerprint),
                                             row(text("oldKeySha"), oldFingerprint)};
    p[QStringLiteral("note")] = text("keyChangedNote");
    p[QStringLiteral("buttons")] = QStringList{text("replaceKey"), text("disconnect")};
    // Here the highlighted button is the one that disconnects, so accepting the new key takes a
    // deliberate click on the other. closesOutside keeps its default of false, and a press beside
    // the dialog does not close it.
    p[QStringLiteral("primary")] = 1;
    p[QStringLiteral("errorTone")] = true;
    const int index = co_await ask(context, p);
    // Only the replace button gives true. Disconnecting, Escape, and a dialog that could not be
    // shown (1 or -1) all count as refusing the new key.
    co_return index == 0;
}

} // namespace pm::server_key_dialogs

#include "ServerKeyDialogs.moc"
