// SPDX-License-Identifier: GPL-3.0-or-later
#include "AboutState.h"

#include "CopyFeedback.h"
#include "EasterEgg.h"

#include "core/Clock.h"
#include "core/Detached.h"
#include "core/Errors.h"
#include "core/Log.h"
#include "platform/Channels.h"
#include "platform/PlatformRegistry.h"
#include "platform/PreferencesChannel.h"
#include "services/l10n/L10n.h"
#include "services/l10n/LocalizedText.h"
#include "services/links/LinkOpener.h"
#include "services/settings/PrefsKeys.h"
#include "shell/alerts/AlertService.h"
#include "shell/theme/IconNames.h"

#include <QDateTime>
#include <QFile>
#include <QUrl>

namespace pm {

namespace {

// The build's addresses and statements of the page.
const char *const kDocsUrl = "https://docs.pellmar.org";
const char *const kClientDocsUrl = "https://docs.pellmar.org/client";
const char *const kServerRepoUrl = "https://github.com/pellmar/pellmar-server";
const char *const kAuthorMail = "dev@pellmar.org";
const char *const kClientRepoUrl = "https://github.com/pellmar/pellmar-client";

// Each row holds a key followed by its text in three languages. The %1 and %2 marks in "rights"
// and "nextLevel" are filled in by texts() and nextLevelText(), so a changed translation has to
// keep them.
const LocalizedText kTexts[] = {
    {"title", "About", "关于", "關於"},
    {"versionWord", "Version", "版本", "版本"},
    {"appInfo", "Application Information", "应用信息", "應用之資"},
    {"packageName", "Package Name", "包名", "包名"},
    {"version", "Version", "版本", "版本"},
    {"buildNumber", "Build Number", "构建号", "建號"},
    {"copyTooltip", "Copy to clipboard", "复制到剪贴板", "複至剪貼板"},
    {"copied", "Copied to clipboard", "已复制到剪贴板", "已複至剪貼板"},
    {"links", "Links", "链接", "鏈接"},
    {"documentation", "Documentation", "文档", "文檔"},
    {"clientDocumentation", "Client Documentation", "Client 文档", "客戶端文檔"},
    {"backendServer", "Backend Server", "后端服务器", "後端服器"},
    {"fontLicense", "Font License", "字体许可", "字體許可"},
    {"openSourceLicenses", "Open Source Licenses", "开源许可证", "開源之許"},
    {"developerInfo", "Developer Information", "开发者信息", "開發者之資"},
    {"contactAuthor", "Contact Author", "联系作者", "聯繫作者"},
    {"sourceCode", "Source Code", "源代码", "源碼"},
    {"sourceCodeSubtitle", "GitHub Repository", "GitHub Repository", "GitHub Repository"},
    {"license", "License", "许可证", "許可證"},
    {"licenseSubtitle", "GNU General Public License v3.0 or later", "GNU 通用公共许可证第 3 版或更新版本",
     "GNU 通用公共許可證第三版或其後之版"},
    {"debugOptions", "Debug Options", "调试选项", "調試之項"},
    {"loadFailed", "Failed to load", "加载失败", "載入失敗"},
    {"tryLater", "Please try again later", "请稍后重试", "晏啲再試過"},
    {"retry", "Retry", "重试", "重試"},
    {"softwareLicense", "Software License", "软件许可证", "軟件許可證"},
    {"licenseNotice",
     "Pellmar Client is free software: you can redistribute it and/or modify it under the terms of the GNU General "
     "Public License, version 3 or (at your option) any later version. It comes with no warranty.",
     "Pellmar Client 是自由软件：你可以依据 GNU 通用公共许可证第 3 版（或你选择的任何更新版本）的条款再发布和修改它。本软件不提供任何担保。",
     "Pellmar Client 乃自由軟件：君可依 GNU 通用公共許可證第三版（或君所擇之其後版本）再發佈、修改之。本軟件不附任何擔保。"},
    {"fullLicenseText", "Full License Text", "完整许可证文本", "許可之全文"},
    {"close", "Close", "关闭", "關閉"},
    {"fontListTitle", "Font License", "字体许可", "字之許可"},
    {"fontNotice",
     "This application uses Noto Sans SC font, provided by Google LLC under the SIL Open Font License, Version 1.1. "
     "The use of this font is subject to its license agreement.",
     "本应用使用 Noto Sans SC 字体，由谷歌公司根据 SIL Open Font License, Version 1.1 提供。该字体的使用遵循其许可证协议。",
     "本應用用 Noto Sans SC 字體，由谷歌公司據 SIL Open Font License, Version 1.1 提供。此字體之用循其許可。"},
    {"rights", "Copyright © %1 Pellmar Project. Free software under the GPL.",
     "Copyright © %1 Pellmar Project。依 GPL 发布的自由软件。",
     "Copyright © %1 Pellmar Project。依 GPL 發佈之自由軟件。"},
    {"credit", "Made by the Pellmar author and the Bolan development team", "由 Pellmar 作者与泊岚开发团队打造",
     "Pellmar 作者與泊嵐開發之團所造"},
    {"highestLevel", "Congratulations! You've reached the highest level!", "恭喜通关！你已达到最高等级！",
     "賀通關！君已達最高之級！"},
    {"nextLevel", "To Lv.%1: %2 taps", "距离 Lv.%1: %2次", "距 Lv.%1：%2"},
    {"resetProgress", "Reset Progress", "清除进度", "清進度"},
    {"logoMessage", "Congratulations! You found an easter egg!", "恭喜你发现了彩蛋！", "賀君得彩蛋！"},
    {"resetTitle", "Confirm Reset", "确认清除进度", "確清進度"},
    {"resetMessage",
     "Are you sure you want to reset all easter egg progress? This will reset your level and tap count.",
     "确定要清除所有彩蛋进度吗？这将重置你的等级和点击次数。", "確欲清諸彩蛋之進度乎？此將復君之級與擊數。"},
    {"cancel", "Cancel", "取消", "罷"},
    {"confirmReset", "Confirm Reset", "确认清除", "確清"},
    {"progressReset", "Progress reset", "进度已清除", "進度已清"},
};

// The channel is looked up on each use. Callers test both for null and for isAvailable() before
// they read or write.
platform::PreferencesChannel *preferences()
{
    return platform::channel<platform::PreferencesChannel>(platform::names::kPreferences);
}

QCoro::Task<std::optional<platform::PackageInfo>> readPlatformPackage()
{
    auto *channel = platform::channel<platform::PackageInfoChannel>(platform::names::kPackageInfo);
    // Thrown inside a coroutine, this reaches the caller at its co_await, where runLoadPackageInfo
    // catches it and turns it into the failed state.
    if (!channel || !channel->isAvailable())
        throw std::runtime_error(channel ? channel->unavailableReason().toStdString() : "no package information");
    co_return channel->read();
}

// Reads from the Qt resources built into the program, as UTF-8. A file that cannot be opened gives
// nullopt, while an empty one gives an empty string, which showLicense does not treat as a
// failure.
std::optional<QString> readAppAsset(const QString &name)
{
    QFile file(QStringLiteral(":/Pellmar/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return QString::fromUtf8(file.readAll());
}

} // namespace

AboutState::AboutState(QObject *parent) : AboutState(AboutPorts{}, parent) {}

// Ports left empty get the platform's own functions, so a caller may replace just some of them.
// After this constructor all three can be called without a test.
AboutState::AboutState(AboutPorts ports, QObject *parent) : QObject(parent), m_ports(std::move(ports))
{
    if (!m_ports.readPackage)
        m_ports.readPackage = readPlatformPackage;
    if (!m_ports.readAsset)
        m_ports.readAsset = readAppAsset;
    // This default captures this, so the function must not be kept beyond the life of the object.
    if (!m_ports.drawTextIndex)
        m_ports.drawTextIndex = [this] { return int(m_random.bounded(about::kEasterEggTextCount)); };
    // These values are shown until runLoadPackageInfo replaces them, and they stay in place when
    // loading fails.
    m_info = {appName(), QStringLiteral("pellmar_client"), QStringLiteral("0.5.1"), QStringLiteral("51"), {}};
    // The texts, version line and level lines are worked out on each read from the current
    // language, so a language change only has to announce them again.
    connect(&L10n::instance(), &L10n::languageChanged, this, &AboutState::textsChanged);
    connect(&L10n::instance(), &L10n::languageChanged, this, &AboutState::changed);
    connect(&L10n::instance(), &L10n::languageChanged, this, &AboutState::eggChanged);
}

QVariantMap AboutState::texts() const
{
    // The table's "rights" entry still holds %1, so it is overwritten here with the current year
    // in local time, taken from nowMs() at each call.
    QVariantMap map = L10n::instance().texts(kTexts);
    const int year = QDateTime::fromMSecsSinceEpoch(nowMs()).date().year();
    map.insert(QStringLiteral("rights"), text("rights").arg(year));
    return map;
}

QString AboutState::text(const char *key) const { return L10n::instance().text(kTexts, QString::fromLatin1(key)); }

QString AboutState::versionLine() const
{
    const QString word = text("versionWord");
    // The language "och" gets full-width brackets with no space before them, as in "版本 0.5.1（51）";
    // the others read like "Version 0.5.1 (51)".
    if (L10n::instance().language() == QLatin1String("och"))
        return word + u' ' + m_info.version + u'\xFF08' + m_info.buildNumber + u'\xFF09';
    return word + u' ' + m_info.version + QStringLiteral(" (") + m_info.buildNumber + u')';
}

// The level is derived from m_taps at each call and not stored, so the tap count is the only
// progress to load, save and reset.
int AboutState::level() const { return about::easterEggLevel(m_taps); }

QString AboutState::headLine() const { return about::easterEggHeadLine(L10n::instance().language(), level()); }

QString AboutState::nextLevelText() const
{
    // The top level has no next one, so this case must come before the count of remaining taps.
    // Below it, at level 2, the text names Lv.3.
    if (topLevel())
        return text("highestLevel");
    return text("nextLevel").arg(level() + 1).arg(about::tapsToNextLevel(m_taps));
}

double AboutState::levelProgress() const { return about::levelProgress(m_taps); }

bool AboutState::topLevel() const { return level() >= about::kEasterEggTopLevel; }

QVariantMap AboutState::links() const
{
    // "authorMail" is the bare address and "contactAuthor" the same one with "mailto:" in front,
    // since openLink drops addresses without a scheme.
    return {{QStringLiteral("documentation"), QString::fromLatin1(kDocsUrl)},
            {QStringLiteral("clientDocumentation"), QString::fromLatin1(kClientDocsUrl)},
            {QStringLiteral("backendServer"), QString::fromLatin1(kServerRepoUrl)},
            {QStringLiteral("sourceCode"), QString::fromLatin1(kClientRepoUrl)},
            {QStringLiteral("authorMail"), QString::fromLatin1(kAuthorMail)},
            {QStringLiteral("contactAuthor"), QStringLiteral("mailto:") + QString::fromLatin1(kAuthorMail)}};
}

// Needs to run before the first tap is counted: titleTapped saves m_taps at once, so a tap made
// before loadTapCount would overwrite the stored count. The package information arrives later,
// while the tap count is read before this returns.
void AboutState::start()
{
    loadPackageInfo();
    loadTapCount();
}

void AboutState::loadPackageInfo() { runDetached(runLoadPackageInfo(), QStringLiteral("AboutPage.loadPackageInfo")); }

// Can be run again as a retry: it clears the failed flag and announces the loading state first. An
// exception and an empty answer both end in the same failed state, with the reason logged.
QCoro::Task<void> AboutState::runLoadPackageInfo()
{
    // The object may be destroyed while the coroutine waits, so self is tested after the co_await
    // before any member is touched. The error is logged ahead of that test because logging uses no
    // member.
    QPointer self(this);
    m_loading = true;
    m_loadFailed = false;
    emit changed();
    std::optional<platform::PackageInfo> info;
    QString failure;
    try {
        info = co_await m_ports.readPackage();
        if (!info)
            failure = QStringLiteral("no package information");
    } catch (...) {
        failure = currentFailureText();
    }
    if (!info) {
        appLogger().error(QStringLiteral("Failed to load package info"), failure);
        if (!self)
            co_return;
        m_loadFailed = true;
    } else {
        if (!self)
            co_return;
        // The name is the product's, whatever the platform calls the program.
        m_info = {appName(), info->packageName, info->version, info->buildNumber, {}};
    }
    // Both outcomes meet here, so loading ends after a failure too, and one signal covers all the
    // fields set above.
    m_loading = false;
    emit changed();
}

void AboutState::loadTapCount()
{
    platform::PreferencesChannel *prefs = preferences();
    if (!prefs || !prefs->isAvailable()) {
        appLogger().warning(QStringLiteral("AboutPage.loadTapCount: no preferences store"));
        return;
    }
    const std::optional<qint64> stored = prefs::get(*prefs, prefs::easterEggTapCount);
    // An empty result has two causes: nothing stored yet, which is normal, or a stored value of
    // the wrong kind. Only the second is logged; both start from 0.
    if (!stored && prefs::contains(*prefs, prefs::easterEggTapCount))
        appLogger().warning(QStringLiteral("AboutPage.loadTapCount: the stored count is not a whole number"));
    // A negative stored number is raised to 0, so the level functions are not given a count below
    // zero from the store.
    m_taps = std::max<qint64>(0, stored.value_or(0));
    emit eggChanged();
}

void AboutState::saveTapCount()
{
    platform::PreferencesChannel *prefs = preferences();
    // The tests run left to right, so set() is reached only with an available channel. A failed
    // save is just logged, and the count goes on in memory.
    if (!prefs || !prefs->isAvailable() || !prefs::set(*prefs, prefs::easterEggTapCount, m_taps))
        appLogger().warning(QStringLiteral("AboutPage.saveTapCount failed"));
}

void AboutState::titleTapped()
{
    emit titleShakeRequested();
    // The count goes up before the message is built, so a tap that reaches a new level already
    // shows that level in headLine().
    ++m_taps;
    emit eggChanged();
    saveTapCount();
    const int index = m_ports.drawTextIndex();
    const QString message = headLine() + u'\n' + about::easterEggText(L10n::instance().language(), index);
    emit pageMessage(message, 3000, 13, true);
}

void AboutState::logoTapped()
{
    emit logoSpinRequested();
    emit pageMessage(text("logoMessage"), 2000, 12, false);
}

void AboutState::resetEasterEgg() { runDetached(runResetEasterEgg(), QStringLiteral("AboutPage.resetEasterEgg")); }

QCoro::Task<void> AboutState::runResetEasterEgg()
{
    QPointer self(this);
    QList<AlertAction> actions = {AlertAction{text("cancel"), false}, AlertAction{text("confirmReset"), true, true}};
    AlertOptions options;
    options.title = text("resetTitle");
    options.message = text("resetMessage");
    options.icon = icons::glyph(icons::refresh);
    options.actions = std::move(actions);
    const QVariant answer = co_await AlertService::instance().showPellmarAlert(options);
    // Only a true bool confirms. The type is tested first because toBool() would also accept other
    // values, such as a non-empty text like "yes". The object may also have gone while the alert
    // was open.
    if (!self || answer.metaType().id() != QMetaType::Bool || !answer.toBool())
        co_return;
    platform::PreferencesChannel *prefs = preferences();
    if (!prefs || !prefs->isAvailable() || !prefs::set(*prefs, prefs::easterEggTapCount, qint64(0)))
        appLogger().warning(QStringLiteral("AboutPage.resetEasterEgg: the count could not be stored"));
    // Reached even when the write above failed, so the page shows zero taps either way.
    m_taps = 0;
    emit eggChanged();
    emit pageMessage(text("progressReset"), 2000, 14, false);
}

bool AboutState::offersCopy(const QString &value) const
{
    // Goes by the form of the value: "http" also covers "https", and "@" covers mail addresses
    // with or without "mailto:". A version number or a package name like "pellmar_client" is not
    // offered.
    return value.startsWith(QLatin1String("http")) || value.contains(u'@');
}

// successKey names a row of kTexts, such as "copied", and its text is looked up in the current
// language before the copy starts.
void AboutState::copy(const QString &value, const QString &successKey)
{
    runDetached(about::copyWithFeedback(value, L10n::instance().text(kTexts, successKey)),
                QStringLiteral("AboutPage.copyWithFeedback"));
}

void AboutState::openLink(const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    // Text like "page.html" parses as a valid relative address, so validity alone is not enough.
    // Without a scheme the call does nothing and shows no message.
    if (!url.isValid() || url.scheme().isEmpty())
        return;
    LinkOpener::instance().openLink(this, url.toString());
}

void AboutState::showLicense(const QString &kind)
{
    // Any kind other than "font" means the software license, and licenseReady reports just "font"
    // or "software", not the text passed in.
    const bool font = kind == QLatin1String("font");
    const QString asset = font ? QStringLiteral("assets/font/LICENSE.txt") : QStringLiteral("LICENSE");
    std::optional<QString> body;
    // Set in advance for the case where readAsset returns nothing; an exception replaces it with
    // its own text.
    QString failure = QStringLiteral("no such asset: ") + asset;
    try {
        body = m_ports.readAsset(asset);
    } catch (...) {
        failure = currentFailureText();
    }
    if (!body)
        appLogger().error(font ? QStringLiteral("Failed to load font license: assets/font/LICENSE.txt")
                               : QStringLiteral("Failed to load LICENSE file"),
                          failure);
    // Sent after a failure as well, with the "loadFailed" text as the body, so whoever waits for
    // the license gets an answer to each call.
    emit licenseReady(font ? QStringLiteral("font") : QStringLiteral("software"), body.value_or(text("loadFailed")));
}

} // namespace pm
