// SPDX-License-Identifier: GPL-3.0-or-later
#include "ServerKeyDialogs.h"

#include "core/Log.h"
#include "services/l10n/AppLocalizations.h"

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

QPointer<QObject> s_open;

class ChoiceRelay : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
signals:
    void done(int index);
public slots:
    void relay(int index) { emit done(index); }
};

QVariantMap row(const QString &label, const QString &fingerprint)
{
    return QVariantMap{{QStringLiteral("label"), label}, {QStringLiteral("fingerprint"), fingerprint}};
}

/// Shows the dialog and waits for the index of the button pressed; -1 when closed otherwise.
QCoro::Task<int> ask(QPointer<QQuickItem> context, QVariantMap properties)
{
    if (!context || !context->window())
        co_return -1;
    QQmlEngine *engine = qmlEngine(context.data());
    if (!engine) {
        appLogger().warning(QStringLiteral("Server key dialog: the view has no QML engine"));
        co_return -1;
    }
    QQmlComponent component(engine);
    component.setData(kDialogQml, QUrl(QStringLiteral("qrc:/pellmar/session/ServerKeyDialog.qml")));
    properties.insert(QStringLiteral("parent"), QVariant::fromValue<QObject *>(context->window()->contentItem()));
    QObject *dialog = component.createWithInitialProperties(properties, qmlContext(context.data()));
    if (!dialog) {
        appLogger().error(QStringLiteral("Server key dialog could not be created"), component.errorString());
        co_return -1;
    }
    QPointer guard(dialog);
    ChoiceRelay relay;
    QObject::connect(dialog, SIGNAL(chosen(int)), &relay, SLOT(relay(int)));
    // The dialog goes with the window it was shown over.
    QObject::connect(context->window(), &QObject::destroyed, &relay, [&relay] { emit relay.done(-1); });
    s_open = dialog;
    QMetaObject::invokeMethod(dialog, "open");
    const int index = co_await qCoro(&relay, &ChoiceRelay::done);
    if (guard)
        guard->deleteLater();
    co_return index;
}

} // namespace

QObject *openDialog() { return s_open.data(); }

QCoro::Task<RsaFirstConnectChoice> showFirstConnect(QPointer<QQuickItem> context, QString fingerprint)
{
    const AppLocalizations *l = context ? AppLocalizations::of(context.data()) : nullptr;
    QVariantMap p;
    p[QStringLiteral("heading")] = pickText(l,
        QStringLiteral("This appears to be your first connection to this server. Save the RSA encryption key?"),
        QStringLiteral("这似乎是你初次连接到该服务器，是否保存 RSA 加密密钥？"),
        QStringLiteral("此似為初次連接此伺服器，是否保存 RSA 加密密鑰？"));
    p[QStringLiteral("rows")] = QVariantList{
        row(pickText(l, QStringLiteral("Key SHA"), QStringLiteral("密钥 SHA"), QStringLiteral("密鑰 SHA")), fingerprint)};
    p[QStringLiteral("note")] = pickText(l,
        QStringLiteral("Once saved, the client verifies the server key on every connection to protect against "
                       "man-in-the-middle attacks."),
        QStringLiteral("保存后，客户端将在每次连接时校验服务器密钥是否一致，防止中间人攻击。"),
        QStringLiteral("保存後，客戶端將於每次連接時校驗伺服器密鑰是否一致，以防中間人攻擊。"));
    p[QStringLiteral("buttons")] = QStringList{
        pickText(l, QStringLiteral("Disconnect from Server"), QStringLiteral("断开服务器连接"), QStringLiteral("斷開伺服器連接")),
        pickText(l, QStringLiteral("Don't Save"), QStringLiteral("不保存"), QStringLiteral("不保存")),
        pickText(l, QStringLiteral("Save Key"), QStringLiteral("保存密钥"), QStringLiteral("保存密鑰"))};
    p[QStringLiteral("primary")] = 2;
    p[QStringLiteral("closesOutside")] = true;
    const int index = co_await ask(context, p);
    switch (index) {
    case 0:
        co_return RsaFirstConnectChoice::disconnect;
    case 1:
        co_return RsaFirstConnectChoice::dontSave;
    case 2:
        co_return RsaFirstConnectChoice::save;
    default:
        co_return RsaFirstConnectChoice::askLater; // closed without a button: no decision taken
    }
}

QCoro::Task<bool> showKeyChanged(QPointer<QQuickItem> context, QString newFingerprint, QString oldFingerprint)
{
    const AppLocalizations *l = context ? AppLocalizations::of(context.data()) : nullptr;
    QVariantMap p;
    p[QStringLiteral("heading")] = pickText(l, QStringLiteral("Warning: Server RSA Encryption Key Changed"),
                                            QStringLiteral("警告：服务器 RSA 加密密钥变更"),
                                            QStringLiteral("警告：伺服器 RSA 加密密鑰已變更"));
    p[QStringLiteral("rows")] = QVariantList{
        row(pickText(l, QStringLiteral("New RSA key SHA"), QStringLiteral("新的 RSA 密钥的 SHA"), QStringLiteral("新 RSA 密鑰之 SHA")),
            newFingerprint),
        row(pickText(l, QStringLiteral("Old RSA key SHA"), QStringLiteral("旧的 RSA 密钥的 SHA"), QStringLiteral("舊 RSA 密鑰之 SHA")),
            oldFingerprint)};
    p[QStringLiteral("note")] = pickText(l,
        QStringLiteral("Note: A MitM attacker could tamper with the RSA key to intercept communications between you and "
                       "the server. Please confirm the key change with the server administrator!"),
        QStringLiteral("请注意：MitM 攻击者可能通过篡改 RSA 密钥获取您与服务器间的通信，请向服务器管理员确认密钥变更！"),
        QStringLiteral("請注意：MitM 攻擊者可能藉篡改 RSA 密鑰以竊取您與伺服器間之通信，請向伺服器管理員確認密鑰變更！"));
    p[QStringLiteral("buttons")] = QStringList{
        pickText(l, QStringLiteral("Replace with New Key"), QStringLiteral("使用新密钥替换旧的"), QStringLiteral("以新密鑰替換舊者")),
        pickText(l, QStringLiteral("Disconnect from Server"), QStringLiteral("断开服务器连接"), QStringLiteral("斷開伺服器連接"))};
    p[QStringLiteral("primary")] = 1;
    p[QStringLiteral("errorTone")] = true;
    const int index = co_await ask(context, p);
    co_return index == 0;
}

} // namespace pm::server_key_dialogs

#include "ServerKeyDialogs.moc"
