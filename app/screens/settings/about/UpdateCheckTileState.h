// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "services/update/UpdateChecker.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace pm {

/// State of the settings' update tile: the installed and the latest version, the notes of the
/// latest release and the user's own check, which alone may lead to the prompt.
class UpdateCheckTileState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)
    Q_PROPERTY(QString currentVersionText READ currentVersionText NOTIFY changed)
    Q_PROPERTY(QString latestStatusText READ latestStatusText NOTIFY changed)
    Q_PROPERTY(QString notes READ notes NOTIFY changed)
    Q_PROPERTY(bool checking READ checking NOTIFY changed)
    Q_PROPERTY(bool configured READ configured CONSTANT)

public:
    explicit UpdateCheckTileState(QObject *parent = nullptr);

    [[nodiscard]] QVariantMap texts() const;
    /// The installed version, "—" until it is read.
    [[nodiscard]] QString currentVersionText() const;
    [[nodiscard]] QString latestStatusText() const;
    /// The trimmed notes of the latest result.
    [[nodiscard]] QString notes() const;
    [[nodiscard]] bool checking() const { return m_checking; }
    /// Whether this build has an update server; without one the tile offers no check.
    [[nodiscard]] static bool configured();

    /// The tile's creation: the version, then (once the user has answered the update opt-in
    /// page) a check that never prompts.
    Q_INVOKABLE void load();
    QCoro::Task<void> runLoad();
    /// "Check for updates".
    Q_INVOKABLE void checkNow();
    QCoro::Task<void> runCheckNow();
    /// "View full changelog".
    Q_INVOKABLE void showChangelog();

signals:
    void changed();
    /// The toolkit's floating message at the bottom of the window (4 s).
    void floatingMessage(const QString &text);

private:
    [[nodiscard]] QString text(const char *key) const;

    std::optional<QString> m_current;
    std::optional<update::UpdateCheckResult> m_result;
    bool m_checking = false;
};

} // namespace pm
