// SPDX-License-Identifier: GPL-3.0-or-later
#include "UpdateAsset.h"

namespace pm::update {

// Turns a version, a host and a release location into the addresses an update needs, by string
// building alone, with no network access. selectUpdateAsset draws on the other helpers: releaseTag
// escapes the version for both the release page and the download address, and apkAssetFileName
// picks the Android package by its ABI text.
ReleaseLocation ReleaseLocation::build()
{
    return {QStringLiteral(PM_RELEASE_REPOSITORY_URL), QStringLiteral(PM_RELEASE_DOWNLOAD_PREFIX)};
}

QString abiText(AndroidAbi abi)
{
    switch (abi) {
    case AndroidAbi::armeabiV7a: return QStringLiteral("armeabi-v7a");
    case AndroidAbi::x86_64: return QStringLiteral("x86_64");
    case AndroidAbi::arm64V8: break;
    }
    return QStringLiteral("arm64-v8a");
}

QString apkAssetFileName(std::optional<AndroidAbi> abi)
{
    // Without an ABI the arm64-v8a package is named: "pellmar-android-arm64-v8a.apk".
    return QStringLiteral("pellmar-android-") + abiText(abi.value_or(AndroidAbi::arm64V8)) + QStringLiteral(".apk");
}

QString releaseTag(const QString &version)
{
    // The empty lists add no exceptions, so "1.2.0+5" becomes "1.2.0%2B5" and a "/" becomes "%2F",
    // which cannot add a path segment.
    return QString::fromLatin1(version.toUtf8().toPercentEncoding(QByteArray(), QByteArray(), '%'));
}

QString releasePageUrl(const QString &version, const ReleaseLocation &where)
{
    return where.repository + QStringLiteral("/releases/tag/") + releaseTag(version);
}

UpdateAsset selectUpdateAsset(const QString &version, UpdateHost host, std::optional<AndroidAbi> abi,
                              const ReleaseLocation &where)
{
    UpdateAsset asset;
    asset.releasePageUrl = QUrl(releasePageUrl(version, where), QUrl::StrictMode);
    QString file;
    switch (host) {
    case UpdateHost::windows:
        asset.delivery = UpdateDelivery::installer;
        file = QStringLiteral("windows-x86_64-setup.exe");
        break;
    case UpdateHost::macOS:
        asset.delivery = UpdateDelivery::diskImage;
        file = QStringLiteral("pellmar-macos.dmg");
        break;
    case UpdateHost::android:
        asset.delivery = UpdateDelivery::apk;
        file = apkAssetFileName(abi);
        break;
    // Leaves before downloadUrl is set, so the optional stays empty while the release page is
    // already filled in.
    case UpdateHost::other: asset.delivery = UpdateDelivery::external; return asset;
    }
    asset.downloadUrl = where.downloadPrefix + where.repository + QStringLiteral("/releases/download/")
        + releaseTag(version) + u'/' + file;
    return asset;
}

UpdateHost runningHost()
{
#if defined(Q_OS_MACOS)
    return UpdateHost::macOS;
#elif defined(Q_OS_WIN)
    return UpdateHost::windows;
#elif defined(Q_OS_ANDROID)
    return UpdateHost::android;
#else
    return UpdateHost::other;
#endif
}

} // namespace pm::update
