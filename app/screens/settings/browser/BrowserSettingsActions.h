// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace pm {

/// The built-in browser's rows of the security settings: the search engine and the user agent,
/// what their dialogs start from and what a confirmed dialog stores.
class BrowserSettingsActions : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
    /// {id, name, privacyUrl} of each built-in engine, in their fixed order.
    Q_PROPERTY(QVariantList engines READ engines NOTIFY textsChanged)
    /// The stored engine when it is a built-in one, else the default ("bing").
    Q_PROPERTY(QString engineId READ engineId NOTIFY settingsChanged)
    Q_PROPERTY(QString engineName READ engineName NOTIFY settingsChanged)
    /// The stored user agent, as stored.
    Q_PROPERTY(QString userAgent READ userAgent NOTIFY settingsChanged)
    /// The user agent, or "Default (automatic)" while none is stored.
    Q_PROPERTY(QString userAgentText READ userAgentText NOTIFY settingsChanged)
public:
    explicit BrowserSettingsActions(QObject *parent = nullptr);

    [[nodiscard]] QVariantMap texts() const;
    [[nodiscard]] QVariantList engines() const;
    [[nodiscard]] QString engineId() const;
    [[nodiscard]] QString engineName() const;
    [[nodiscard]] QString userAgent() const;
    [[nodiscard]] QString userAgentText() const;

    /// Stores a built-in engine's id; any other text is not stored.
    Q_INVOKABLE void chooseSearchEngine(const QString &id);
    /// Stores the text trimmed; empty brings the browser's own user agent back.
    Q_INVOKABLE void setBrowserUserAgent(const QString &text);

    QCoro::Task<void> storeSearchEngine(QString id);
    QCoro::Task<void> storeUserAgent(QString text);

signals:
    void textsChanged();
    void settingsChanged();
};

} // namespace pm
