// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What every journey file shares: the world a journey meets, the steps most journeys start with,
// and the one fixture. A file of journeys keeps its own table and instantiates JourneyTest with it:
//
//     const JourneyCase kGroupJourneys[] = {{"CreateGroup", createGroupJourney}};
//     INSTANTIATE_TEST_SUITE_P(Groups, JourneyTest, ::testing::ValuesIn(kGroupJourneys), journeyName);

#include "FakeServer.h"
#include "Journey.h"
#include "RealtimeTestClient.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <ostream>

namespace pm::test::journey {

/// The world a journey meets: the server with the accounts the journey needs, and the other
/// users' own clients (signed in on the realtime socket as their apps would be).
struct World {
    fake::FakeServer server;
    qint64 alice = 0;
    qint64 bob = 0;
    std::map<qint64, std::unique_ptr<RealtimeTestClient>> clients;

    RealtimeTestClient *clientOf(qint64 uid, const QString &password);
};

/// The first start, as any new installation meets it, up to the sign-in screen.
std::vector<Step> throughFirstStart();
/// Signs in from the sign-in screen; the first time on this server the client asks to keep its key.
std::vector<Step> signIn(const QString &user, const QString &password, bool firstContact = true);
std::vector<Step> operator+(std::vector<Step> a, const std::vector<Step> &b);
/// The system's save dialog, which suggests the file's own name: the user saves it into the folder
/// of path.
Step saveDialogAnswers(const QString &path);
/// The file at path holds these bytes.
Step fileHolds(const QString &path, const QByteArray &bytes);

struct JourneyCase {
    const char *name;
    std::vector<Step> (*steps)(World &);
};

inline void PrintTo(const JourneyCase &c, std::ostream *os) { *os << c.name; }
inline std::string journeyName(const ::testing::TestParamInfo<JourneyCase> &info) { return info.param.name; }

/// Each journey on its own home and its own server with alice and bob.
class JourneyTest : public ::testing::TestWithParam<JourneyCase> {
protected:
    void SetUp() override;

    QTemporaryDir m_home;
    World world;
};

} // namespace pm::test::journey
