// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Channels.h"
#include "platform/PreferencesChannel.h"

namespace pm::test {

/// A preferences store that reads nothing and refuses every write, for the paths a full disk takes.
class RefusingPreferences final : public platform::PreferencesChannel {
public:
    RefusingPreferences() : PreferencesChannel(platform::names::kPreferences) {}
    QVariant value(const QString &) const override { return {}; }
    bool contains(const QString &) const override { return false; }
    QStringList keys() const override { return {}; }
    bool setValue(const QString &, const QVariant &) override { return false; }
    bool remove(const QString &) override { return false; }
    bool clear() override { return false; }
    QString filePath() const override { return {}; }
    void reload() override {}
};

} // namespace pm::test
