// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace pm {

/// The debug options page: the sample dialogs, clearing the local message database and the forced
/// update flow. Every reply of a dialog is dropped once the page is gone.
class DebugOptionsState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)

public:
    explicit DebugOptionsState(QObject *parent = nullptr);

    [[nodiscard]] QVariantMap texts() const;

    Q_INVOKABLE void showServerProfileUpdatedDialog();
    Q_INVOKABLE void showSyncFailedDialog();
    Q_INVOKABLE void confirmClearMessageDatabase();
    Q_INVOKABLE void forceUpdateFlow();

    QCoro::Task<void> runServerProfileUpdatedDialog();
    QCoro::Task<void> runSyncFailedDialog();
    QCoro::Task<void> runClearMessageDatabase();
    /// "Selected action: " and the label, as a snackbar.
    static void showSelectedAction(const QString &label);

signals:
    void textsChanged();
};

/// The Markdown test page: the source starts as the sample every time the page opens.
class MarkdownTestState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY sourceChanged)
    /// The source holds more than white space.
    Q_PROPERTY(bool hasContent READ hasContent NOTIFY sourceChanged)

public:
    explicit MarkdownTestState(QObject *parent = nullptr);
    [[nodiscard]] QVariantMap texts() const;
    [[nodiscard]] QString source() const { return m_source; }
    void setSource(const QString &source);
    [[nodiscard]] bool hasContent() const { return !m_source.trimmed().isEmpty(); }

signals:
    void textsChanged();
    void sourceChanged();

private:
    QString m_source;
};

} // namespace pm
