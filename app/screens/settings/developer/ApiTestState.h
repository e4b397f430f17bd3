// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/RecordListModel.h"
#include "services/api/debug/DebugRequest.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace pm {

/// One titled text of the result card.
struct ApiResultSection {
    QString key; // "url", "body", "decrypted", "raw", "error"
    QString title;
    QString text;
};

class ApiResultSectionModel : public RecordListModel<ApiResultSection> {
public:
    enum Role { KeyRole = Qt::UserRole + 1, TitleRole, TextRole };
    explicit ApiResultSectionModel(QObject *parent = nullptr);
};

/// The sections the result card shows, in order, each only with text: secrets masked, JSON
/// pretty-printed.
[[nodiscard]] QList<ApiResultSection> apiResultSections(const DebugRequestResult &result);

/// The API test page: a form for one request to the signed-in server and the card of its result.
class ApiTestState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
    Q_PROPERTY(QString endpoint READ endpoint WRITE setEndpoint NOTIFY formChanged)
    Q_PROPERTY(QString body READ body WRITE setBody NOTIFY formChanged)
    /// 0 GET, 1 POST.
    Q_PROPERTY(int method READ methodIndex WRITE setMethodIndex NOTIFY formChanged)
    Q_PROPERTY(bool includeCredentials READ includeCredentials WRITE setIncludeCredentials NOTIFY formChanged)
    Q_PROPERTY(bool attachJwt READ attachJwt WRITE setAttachJwt NOTIFY formChanged)
    Q_PROPERTY(bool encryptBody READ encryptBody WRITE setEncryptBody NOTIFY formChanged)
    Q_PROPERTY(bool credentialsAvailable READ credentialsAvailable NOTIFY formChanged)
    Q_PROPERTY(bool tokenSwitchEnabled READ tokenSwitchEnabled NOTIFY formChanged)
    Q_PROPERTY(bool encryptSwitchEnabled READ encryptSwitchEnabled NOTIFY formChanged)
    Q_PROPERTY(QString credentialsDescription READ credentialsDescription NOTIFY formChanged)
    Q_PROPERTY(QString tokenDescription READ tokenDescription NOTIFY formChanged)
    Q_PROPERTY(QString encryptDescription READ encryptDescription NOTIFY formChanged)
    Q_PROPERTY(QString parametersLabel READ parametersLabel NOTIFY formChanged)
    Q_PROPERTY(QString parametersHint READ parametersHint NOTIFY formChanged)
    Q_PROPERTY(bool sending READ sending NOTIFY sendingChanged)
    Q_PROPERTY(bool hasResult READ hasResult NOTIFY resultChanged)
    Q_PROPERTY(QString statusLine READ statusLine NOTIFY resultChanged)
    Q_PROPERTY(pm::ListModelBase *sections READ sections CONSTANT)

public:
    explicit ApiTestState(QObject *parent = nullptr);

    [[nodiscard]] QVariantMap texts() const;
    [[nodiscard]] QString endpoint() const { return m_endpoint; }
    void setEndpoint(const QString &text);
    [[nodiscard]] QString body() const { return m_body; }
    void setBody(const QString &text);
    [[nodiscard]] int methodIndex() const { return m_method == PmDebugRequestMethod::get ? 0 : 1; }
    void setMethodIndex(int index);
    [[nodiscard]] bool includeCredentials() const { return m_includeCredentials; }
    void setIncludeCredentials(bool on);
    [[nodiscard]] bool attachJwt() const { return m_attachJwt; }
    void setAttachJwt(bool on);
    [[nodiscard]] bool encryptBody() const { return m_encryptBody; }
    void setEncryptBody(bool on);

    [[nodiscard]] static bool credentialsAvailable();
    [[nodiscard]] static bool tokenSession();
    [[nodiscard]] bool tokenSwitchEnabled() const { return m_includeCredentials && tokenSession(); }
    [[nodiscard]] bool encryptSwitchEnabled() const { return m_method == PmDebugRequestMethod::post; }
    [[nodiscard]] QString credentialsDescription() const;
    [[nodiscard]] QString tokenDescription() const;
    [[nodiscard]] QString encryptDescription() const;
    [[nodiscard]] QString parametersLabel() const;
    [[nodiscard]] QString parametersHint() const;

    [[nodiscard]] bool sending() const { return m_sending; }
    [[nodiscard]] bool hasResult() const { return m_result.has_value(); }
    [[nodiscard]] const std::optional<DebugRequestResult> &result() const { return m_result; }
    [[nodiscard]] QString statusLine() const;
    [[nodiscard]] ApiResultSectionModel *sections() { return &m_sections; }

    Q_INVOKABLE void send();
    QCoro::Task<void> sendNow();

signals:
    void textsChanged();
    void formChanged();
    void sendingChanged();
    void resultChanged();

private:
    QString m_endpoint = QStringLiteral("/auth/login");
    QString m_body = QStringLiteral("{\n}");
    PmDebugRequestMethod m_method = PmDebugRequestMethod::post;
    bool m_includeCredentials = false;
    bool m_attachJwt = true;
    bool m_encryptBody = true;
    bool m_sending = false;
    std::optional<DebugRequestResult> m_result;
    ApiResultSectionModel m_sections;
};

} // namespace pm
