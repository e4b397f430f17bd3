// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace pm {

/// What the master password dialog is asked for; the order fixes the index.
enum class MasterPasswordMode { set = 0, change = 1, disable = 2 };

/// The dialog's answer. The texts are as typed, never trimmed.
struct MasterPasswordResult {
    std::optional<QString> currentPassword; // none when setting
    std::optional<QString> newPassword;     // none when disabling
};

/// The dialog's checks, in their order: the first failing one gives its error text; none means
/// the input is complete.
[[nodiscard]] std::optional<QString> masterPasswordInputError(MasterPasswordMode mode, const QString &current,
                                                              const QString &next, const QString &confirmation);

/// State of the master password dialog: its texts and the check of one submit. It never sees the
/// stored password; the settings check the current one after the dialog has closed.
class MasterPasswordDialogState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    /// 0 set, 1 change, 2 disable.
    Q_PROPERTY(int mode READ mode WRITE setMode NOTIFY modeChanged)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
    Q_PROPERTY(QString title READ title NOTIFY textsChanged)
    Q_PROPERTY(bool showsCurrent READ showsCurrent NOTIFY modeChanged)
    Q_PROPERTY(bool showsNew READ showsNew NOTIFY modeChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
public:
    explicit MasterPasswordDialogState(QObject *parent = nullptr);

    [[nodiscard]] int mode() const { return static_cast<int>(m_mode); }
    void setMode(int mode);
    [[nodiscard]] QVariantMap texts() const;
    [[nodiscard]] QString title() const;
    [[nodiscard]] bool showsCurrent() const { return m_mode != MasterPasswordMode::set; }
    [[nodiscard]] bool showsNew() const { return m_mode != MasterPasswordMode::disable; }
    [[nodiscard]] QString errorText() const { return m_error; }

    /// Checks the fields: on an error keeps it as the error text and answers undefined; else the
    /// result as { currentPassword, newPassword }, each left out where the mode has none.
    Q_INVOKABLE QVariant submit(const QString &current, const QString &next, const QString &confirmation);
    /// A new opening starts without an error.
    Q_INVOKABLE void reset();

    [[nodiscard]] static QString modeTitle(MasterPasswordMode mode);

signals:
    void modeChanged();
    void textsChanged();
    void errorTextChanged();

private:
    MasterPasswordMode m_mode = MasterPasswordMode::set;
    QString m_error;
};

} // namespace pm
