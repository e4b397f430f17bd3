// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The inbox signed in to the fake server over the real socket, with the snackbar and the window's
// language at hand for the notification views.

#include "InboxFixture.h"
#include "ItemTree.h"
#include "QmlHarness.h"
#include "services/l10n/AppLocalizations.h"
#include "services/l10n/L10n.h"
#include "services/settings/SettingsStore.h"
#include "shell/alerts/SnackbarService.h"

#include <QAbstractItemModelTester>

namespace pm::test {

class NotificationScreenTest : public InboxTest {
protected:
    void SetUp() override
    {
        InboxTest::SetUp();
        ASSERT_TRUE(awaitVoid(SettingsStore::instance().ensureLoaded()));
        L10n::instance().setActive(&AppLocalizationsEn::instance());
        SnackbarService::instance().show(QString());
    }
    /// Files an entry with its own title (the server pushes it to a signed-in socket).
    Json fileAs(const QString &event, const QString &title, const QString &content, const QString &sender,
                const Json &meta = Json::object(), bool locked = false)
    {
        return fake::fileNotification(*fake.server, uid(), event, title, content, sender, meta, locked);
    }
    /// Socket signed in, the inbox attached and its first fetch in.
    void startWith(const std::function<void()> &fileEntries)
    {
        fileEntries();
        startSignedIn();
    }
    static QString snackbar() { return SnackbarService::instance().messageText(); }
    static bool waitSnackbar(const QString &text)
    {
        return waitUntil([&] { return snackbar() == text; }, 20'000);
    }
    static QString role(const QAbstractItemModel &model, int row, const char *name)
    {
        const QHash<int, QByteArray> roles = model.roleNames();
        return model.index(row, 0).data(roles.key(name)).toString();
    }
    static QStringList column(const QAbstractItemModel &model, const char *name)
    {
        QStringList out;
        for (int i = 0; i < model.rowCount(); ++i)
            out << role(model, i, name);
        return out;
    }
    static void setSetting(const QString &key, const QVariant &value)
    {
        ASSERT_TRUE(awaitTask(SettingsStore::instance().setVariant(key, value)).value_or(false));
    }
};

} // namespace pm::test
