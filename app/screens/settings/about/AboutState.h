// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/SystemInfoChannels.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QRandomGenerator>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace pm {

/// What the About page reads from outside; the defaults are the platform's.
struct AboutPorts {
    /// The package information; none when it cannot be read.
    std::function<QCoro::Task<std::optional<platform::PackageInfo>>()> readPackage;
    /// A text asset of the app by its name ("LICENSE"); none when it is missing.
    std::function<std::optional<QString>(const QString &name)> readAsset;
    /// 0..19, the text a title tap shows.
    std::function<int()> drawTextIndex;
};

/// State of the About page: the package information (loading, failed, shown), the easter egg's
/// count and level, the licence texts and the page's links.
class AboutState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool loadFailed READ loadFailed NOTIFY changed)
    Q_PROPERTY(QString appName READ appName CONSTANT)
    Q_PROPERTY(QString packageName READ packageName NOTIFY changed)
    Q_PROPERTY(QString version READ version NOTIFY changed)
    Q_PROPERTY(QString buildNumber READ buildNumber NOTIFY changed)
    Q_PROPERTY(QString versionLine READ versionLine NOTIFY changed)
    Q_PROPERTY(int tapCount READ tapCount NOTIFY eggChanged)
    Q_PROPERTY(int level READ level NOTIFY eggChanged)
    Q_PROPERTY(QString headLine READ headLine NOTIFY eggChanged)
    Q_PROPERTY(QString nextLevelText READ nextLevelText NOTIFY eggChanged)
    Q_PROPERTY(double levelProgress READ levelProgress NOTIFY eggChanged)
    Q_PROPERTY(bool topLevel READ topLevel NOTIFY eggChanged)
    Q_PROPERTY(QVariantMap links READ links CONSTANT)

public:
    explicit AboutState(QObject *parent = nullptr);
    AboutState(AboutPorts ports, QObject *parent = nullptr);

    [[nodiscard]] QVariantMap texts() const;
    [[nodiscard]] bool loading() const { return m_loading; }
    [[nodiscard]] bool loadFailed() const { return m_loadFailed; }
    [[nodiscard]] QString appName() const { return QStringLiteral("Pellmar Client"); }
    [[nodiscard]] QString packageName() const { return m_info.packageName; }
    [[nodiscard]] QString version() const { return m_info.version; }
    [[nodiscard]] QString buildNumber() const { return m_info.buildNumber; }
    [[nodiscard]] QString versionLine() const;
    [[nodiscard]] int tapCount() const { return int(std::min<qint64>(m_taps, INT_MAX)); }
    [[nodiscard]] int level() const;
    [[nodiscard]] QString headLine() const;
    [[nodiscard]] QString nextLevelText() const;
    [[nodiscard]] double levelProgress() const;
    [[nodiscard]] bool topLevel() const;
    [[nodiscard]] QVariantMap links() const;

    /// The page's start: the package information and the stored tap count.
    Q_INVOKABLE void start();
    /// Also "Retry".
    Q_INVOKABLE void loadPackageInfo();
    QCoro::Task<void> runLoadPackageInfo();
    void loadTapCount();

    Q_INVOKABLE void titleTapped();
    Q_INVOKABLE void logoTapped();
    Q_INVOKABLE void resetEasterEgg();
    QCoro::Task<void> runResetEasterEgg();

    /// A copy button is offered for a value that is an address or holds an e-mail address.
    Q_INVOKABLE [[nodiscard]] bool offersCopy(const QString &value) const;
    Q_INVOKABLE void copy(const QString &text, const QString &successKey = QStringLiteral("copied"));
    Q_INVOKABLE void openLink(const QString &address);
    /// "software" or "font": reads its licence and asks the view to show it (licenseReady).
    Q_INVOKABLE void showLicense(const QString &kind);

signals:
    void textsChanged();
    void changed();
    void eggChanged();
    /// A message of the page's own bar; hideCurrent: the message showing now goes first.
    void pageMessage(const QString &text, int durationMs, int pixelSize, bool hideCurrent);
    void titleShakeRequested();
    void logoSpinRequested();
    void licenseReady(const QString &kind, const QString &text);

private:
    void saveTapCount();
    [[nodiscard]] QString text(const char *key) const;

    AboutPorts m_ports;
    platform::PackageInfo m_info;
    bool m_loading = true;
    bool m_loadFailed = false;
    qint64 m_taps = 0;
    QRandomGenerator m_random{QRandomGenerator::securelySeeded()};
};

} // namespace pm
