// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace pm::update {

/// The platform whose release asset is wanted.
enum class UpdateHost { windows, macOS, other, android };

/// The processor ABI of an Android package.
enum class AndroidAbi { arm64V8, armeabiV7a, x86_64 };

/// How an asset reaches the user.
enum class UpdateDelivery { installer, diskImage, apk, external };

struct UpdateAsset {
    UpdateDelivery delivery = UpdateDelivery::external;
    std::optional<QString> downloadUrl; // none for external
    QUrl releasePageUrl;
};

/// Where releases are published: build settings, replaced in tests.
struct ReleaseLocation {
    QString repository;     // an https repository page, without a trailing "/"
    QString downloadPrefix; // prepended to the whole download address; empty: none
    [[nodiscard]] static ReleaseLocation build();
};

[[nodiscard]] QString abiText(AndroidAbi abi);
[[nodiscard]] QString apkAssetFileName(std::optional<AndroidAbi> abi = std::nullopt);
/// The version as one URI component: unreserved characters kept, every other UTF-8 byte %XX.
[[nodiscard]] QString releaseTag(const QString &version);
[[nodiscard]] QString releasePageUrl(const QString &version, const ReleaseLocation &where = ReleaseLocation::build());
[[nodiscard]] UpdateAsset selectUpdateAsset(const QString &version, UpdateHost host,
                                            std::optional<AndroidAbi> abi = std::nullopt,
                                            const ReleaseLocation &where = ReleaseLocation::build());
/// The host this build runs on; Linux and the rest have no downloadable asset.
[[nodiscard]] UpdateHost runningHost();

} // namespace pm::update
