// SPDX-License-Identifier: GPL-3.0-or-later
// The sign-in a launcher hands over on a pipe: read once, the pipe closed and the variable gone,
// whatever came on it.
#include "services/api/session/SignInHandOver.h"

#include <gtest/gtest.h>

#include <ostream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace pm;

namespace {

// Checks how a user name and password are received over a pipe whose descriptor number is passed
// in an environment variable. Each table row is written to a real pipe, received once and then
// taken, and a row with a null user expects no hand-over at all. The received sign-in is kept
// between calls within the process, so the fixture empties it after each row. Separate tests cover
// descriptor values that must be refused and a variable that isn't set.
struct HandOverCase {
    const char *name;
    QByteArray written;
    const char *user; // nullptr: no hand-over
    const char *password;
};

void PrintTo(const HandOverCase &c, std::ostream *os) { *os << c.name; }

class SignInHandOverTest : public ::testing::TestWithParam<HandOverCase> {
protected:
    void TearDown() override
    {
        // The variable goes first, then any sign-in a failed test left untaken, so the next row
        // starts with neither.
        qunsetenv("PELLMAR_SIGN_IN_FD");
        (void)takeSignInHandOver();
    }
};

TEST_P(SignInHandOverTest, ReadsOnceAndLetsGo)
{
    const HandOverCase &c = GetParam();
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    // Everything is written before anyone reads, so the content must fit the pipe's buffer; the
    // longest row is 6 + 5000 + 1 = 5007 bytes. Closing the write end afterwards gives the reader
    // an end of file, which the row without a final newline depends on.
    ASSERT_EQ(::write(fds[1], c.written.constData(), size_t(c.written.size())), c.written.size());
    ::close(fds[1]);
    // The inode identifies the pipe itself. A closed descriptor number can be reused for another
    // file, so a successful fstat afterwards counts as a leak only if the inode is the same.
    struct stat before {};
    ASSERT_EQ(::fstat(fds[0], &before), 0);
    qputenv("PELLMAR_SIGN_IN_FD", QByteArray::number(fds[0]));

    receiveSignInHandOver();

    EXPECT_FALSE(qEnvironmentVariableIsSet("PELLMAR_SIGN_IN_FD"));
    struct stat after {};
    EXPECT_FALSE(::fstat(fds[0], &after) == 0 && after.st_ino == before.st_ino) << "the pipe is still open";
    // Asking whether a sign-in is there must not use it up, because the take on the next line
    // still expects it.
    EXPECT_EQ(signInHandedOver(), c.user != nullptr);
    const std::optional<HandedOverSignIn> taken = takeSignInHandOver();
    ASSERT_EQ(taken.has_value(), c.user != nullptr);
    if (taken) {
        EXPECT_EQ(taken->username, QString::fromUtf8(c.user));
        EXPECT_EQ(taken->password, QString::fromUtf8(c.password));
    }
    EXPECT_FALSE(takeSignInHandOver()) << "a hand-over is taken once";
}

const HandOverCase kCases[] = {
    {"NameAndPassword", "alice\ns3cret pw\n", "alice", "s3cret pw"},
    {"NoClosingNewline", "alice\ns3cret", "alice", "s3cret"},
    {"UnicodeName", "ädä\npw\n", "ädä", "pw"},
    {"NameOnly", "alice\n", nullptr, nullptr},
    {"EmptyPassword", "alice\n\n", nullptr, nullptr},
    {"Nothing", "", nullptr, nullptr},
    {"TooLong", "alice\n" + QByteArray(5000, 'x') + "\n", nullptr, nullptr},
};

// The row's name becomes part of the test name, so it must be unique and consist of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Pipe, SignInHandOverTest, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(SignInHandOverDescriptor, StandardStreamsAndStrangersAreLeftAlone)
{
    // Covers the standard streams, a negative number, text that isn't a number and a number too
    // high to be open here. The variable must be gone in each case, even though nothing is
    // received.
    for (const char *value : {"1", "2", "0", "-4", "seven", "987654"}) {
        qputenv("PELLMAR_SIGN_IN_FD", value);
        receiveSignInHandOver();
        EXPECT_FALSE(qEnvironmentVariableIsSet("PELLMAR_SIGN_IN_FD")) << value;
        EXPECT_FALSE(signInHandedOver()) << value;
    }
    // F_GETFD fails on a closed descriptor, so a result of 0 or more shows that the stream
    // survived the loop.
    EXPECT_GE(::fcntl(STDOUT_FILENO, F_GETFD), 0) << "standard output was closed";
    EXPECT_GE(::fcntl(STDERR_FILENO, F_GETFD), 0) << "standard error was closed";
}

TEST(SignInHandOverDescriptor, WithoutTheVariableNothingHappens)
{
    qunsetenv("PELLMAR_SIGN_IN_FD");
    receiveSignInHandOver();
    EXPECT_FALSE(signInHandedOver());
}

} // namespace
