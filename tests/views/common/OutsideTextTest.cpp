// SPDX-License-Identifier: GPL-3.0-or-later
// What a server, a peer or a web page wrote shows as it was written: markup in a name, a title or
// a description is text, and nothing it names is fetched.
#include "AwaitTask.h"
#include "QmlHarness.h"
#include "TestApp.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QQuickItem>
#include <QTcpServer>

using namespace pm;
using namespace pm::test;

namespace {

/// Every text item below root (the item itself too) whose shown text holds needle.
void textsHolding(QQuickItem *item, const QString &needle, QList<QQuickItem *> &out)
{
    if (!item)
        return;
    if (item->inherits("QQuickText") && item->property("text").toString().contains(needle))
        out.append(item);
    for (QQuickItem *child : item->childItems())
        textsHolding(child, needle, out);
}

class OutsideText : public AppTest {};

} // namespace

TEST_F(OutsideText, MarkupInOutsideTextShowsLiterallyAndLoadsNothing)
{
    QTcpServer listener; // stands for the address a hostile name points at
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost, 0));
    const QString at = QStringLiteral("http://127.0.0.1:%1/x.png").arg(listener.serverPort());
    const QStringList hostile = {QStringLiteral("<img src=%1>").arg(at), QStringLiteral("<a href=%1>link</a>").arg(at),
                                 QStringLiteral("<b>bold</b>")};

    // Each kind of outside text, in the view that shows it: %1 is the text (a JSON string).
    struct Kind {
        const char *name;
        const char *qml;
    };
    const Kind kinds[] = {
        {"a user name", "import Pellmar.views\nUserNameLabel { width: 300; profile: ({ username: %1 }) }"},
        {"a web page's title", "import Pellmar.screens.browser\nBrowserTabChip { label: %1; isLoading: false }"},
        {"a sticker pack's name and description",
         "import Pellmar.screens.stickers\nStickerPackSheet { width: 400; packId: \"p\"; name: %1; description: %1; "
         "iconHash: \"\"; stickers: []; owned: false }"},
    };
    for (const Kind &kind : kinds) {
        for (const QString &text : hostile) {
            SCOPED_TRACE(std::string(kind.name) + ": " + text.toStdString());
            QmlHarness harness(QmlHarness::Animations::Off);
            const QString literal = QString::fromUtf8(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact));
            const QString qml = QString::fromLatin1(kind.qml).arg(literal.mid(1, literal.size() - 2));
            ASSERT_TRUE(harness.loadText(qml.toUtf8())) << harness.errors().toStdString();
            ASSERT_TRUE(harness.waitSettled());
            QList<QQuickItem *> shown;
            textsHolding(harness.root(), text, shown);
            ASSERT_FALSE(shown.isEmpty()) << "the text is not shown as it was written";
            // Drawn as written, character by character: plain text, never read as markup.
            for (QQuickItem *label : shown)
                EXPECT_EQ(label->property("textFormat").toInt(), int(Qt::PlainText))
                    << label->objectName().toStdString();
        }
    }
    QCoreApplication::processEvents();
    EXPECT_FALSE(listener.hasPendingConnections()) << "a view fetched what outside text named";
}
