// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace pm::about {

struct PackageRef {
    QString name;
    bool operator==(const PackageRef &) const = default;
};

/// One package the build is made of, with its licence.
struct DependencyRecord {
    QString name;
    QString description;
    QStringList authors;
    bool isMarkdown = false;
    bool isSdk = false;
    QList<PackageRef> dependencies;
    QList<PackageRef> devDependencies;
    std::optional<QString> homepage;
    std::optional<QString> repository;
    std::optional<QString> version;
    std::optional<QString> licenseText;
    QStringList spdxIdentifiers;
    bool operator==(const DependencyRecord &) const = default;
};

/// Reads the list the build generates (cmake/GenerateLicenseList.cmake): none when it is cut or
/// malformed anywhere, never a part of it.
[[nodiscard]] std::optional<QList<DependencyRecord>> parseDependencyList(const QByteArray &data);

/// Every package of the build, ordered by name; read once from the app's resources.
[[nodiscard]] const QList<DependencyRecord> &dependencyRecords();

/// The records, in list order, whose lower-cased name or description holds the lower-cased query;
/// all of them for an empty query.
[[nodiscard]] QList<DependencyRecord> matchingRecords(const QList<DependencyRecord> &records, const QString &query);

} // namespace pm::about
