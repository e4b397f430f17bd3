// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A forum page against the fake server: bob owns the forum, alice signs in (or nobody does), and
// every server call is the live one; only who is signed in and the alerts are the test's.
#include "../../../services/api/social/SocialApiFixture.h"
#include "AwaitTask.h"
#include "endpoints/ForumEndpoints.h"
#include "screens/forum/detail/ForumDetailState.h"
#include "services/api/ForumsApi.h"

#include <memory>

namespace pm::test {

/// A base URL port that answers url at once.
inline std::function<QCoro::Task<QString>()> answeringBase(QString url)
{
    return [url]() -> QCoro::Task<QString> { co_return QString(url); };
}

/// A signer port for whoever uid names when it is asked (0: nobody is signed in).
inline std::function<std::optional<ForumSigner>()> signerFor(const qint64 &uid, QString password)
{
    return [&uid, password]() -> std::optional<ForumSigner> {
        if (!uid)
            return std::nullopt;
        return ForumSigner(uid, password);
    };
}

inline UserProfile profileOf(qint64 uid, const QString &name)
{
    UserProfile p;
    p.uid = QString::number(uid);
    p.username = name;
    return p;
}

class ForumDetailTest : public SocialApiTest {
protected:
    void SetUp() override
    {
        SocialApiTest::SetUp();
        fid = fake::addForum(*server, bob, QStringLiteral("Cats"), QStringLiteral("All about cats"));
    }
    /// The live ports, signed in as signer (none: a guest), at the fake server.
    ForumDetailPorts ports()
    {
        ForumDetailPorts p = ForumDetailPorts::live();
        p.baseUrl = answeringBase(base());
        p.signer = signerFor(signedIn, kPassword);
        p.siteAdmin = [this] { return siteAdmin; };
        p.canPost = [this] { return signedIn != 0; };
        p.confirmDelete = [this]() -> QCoro::Task<bool> {
            const bool answer = confirmAnswer;
            co_return answer;
        };
        p.snackbar = [this](QString text) { toasts.append(text); };
        p.splitLayout = [](double) { return false; };
        return p;
    }
    /// A page of fid loaded to the end of its full load.
    std::unique_ptr<ForumDetailState> open(ForumDetailPorts p)
    {
        auto state = std::make_unique<ForumDetailState>(std::move(p));
        state->setForumId(QString::number(fid));
        EXPECT_TRUE(waitUntil([&] { return !state->loading(); }, 15'000));
        return state;
    }
    std::unique_ptr<ForumDetailState> open() { return open(ports()); }
    [[nodiscard]] int calls(const QString &path) const { return int(server->requestsTo(path).size()); }
    [[nodiscard]] int postListCalls() const
    {
        return int(server->requestsTo(QStringLiteral("/forum/get_post_list/%1").arg(fid)).size());
    }
    static QStringList ids(const QList<ForumPost> &posts)
    {
        QStringList out;
        for (const ForumPost &p : posts)
            out << p.id;
        return out;
    }

    qint64 fid = 0;
    qint64 signedIn = 0; // alice, bob or none
    bool siteAdmin = false;
    bool confirmAnswer = true;
    QStringList toasts;
};

} // namespace pm::test
