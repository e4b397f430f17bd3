// SPDX-License-Identifier: GPL-3.0-or-later
// Precompiled once for every module of app/ (PM_PCH): the library headers nearly every source
// reads, the JSON library the heaviest of them. No header of the project itself, so a change to
// one still rebuilds only the sources that include it; each source keeps its own includes.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QJSEngine>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>
