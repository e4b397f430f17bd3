// SPDX-License-Identifier: GPL-3.0-or-later
// The two tinted labels of the ticket screens, drawn offscreen.
#include "QmlHarness.h"
#include "TestApp.h"

#include <QColor>

using namespace pm;
using namespace pm::test;

namespace {

// Loads one scene with both label types offscreen and reads the resolved QML properties back, so
// the shapes, tints and font weights are checked as the engine computed them. A second pill in a
// 60 wide Item covers the case where the label does not fit.
class TicketChipsTest : public AppTest {};

TEST_F(TicketChipsTest, ThePillIsOutlinedAndBolderThanTheChip)
{
    QmlHarness h(QmlHarness::Animations::Off);
    ASSERT_TRUE(h.loadText(R"(
import QtQuick
import Pellmar
Column {
    width: 300; height: 200
    TintedLabelChip { objectName: "chip"; label: "Open"; tint: "#FF9800" }
    LabelChip { objectName: "pill"; label: "Open"; tint: "#FF9800"; icon: MaterialIcons.hourglassEmpty }
    Item {
        width: 60; height: 30
        LabelChip { objectName: "narrow"; width: parent.width; label: "A label far too long to fit"; icon: MaterialIcons.flag }
    }
}
)")) << h.errors().toStdString();
    ASSERT_TRUE(h.waitFrames());
    QQuickItem *chip = h.find(QStringLiteral("chip"));
    QQuickItem *pill = h.find(QStringLiteral("pill"));
    ASSERT_TRUE(chip && pill);
    EXPECT_EQ(chip->property("radius").toReal(), 8);
    // border is a grouped property, so it is read as a QObject first and its width is then looked
    // up by name.
    EXPECT_EQ(chip->property("border").value<QObject *>()->property("width").toReal(), 0);
    EXPECT_NEAR(chip->property("color").value<QColor>().alphaF(), 0.12, 0.01);
    // A radius of half the height gives fully round ends whatever height the pill ends up with.
    EXPECT_EQ(pill->property("radius").toReal(), pill->height() / 2);
    QObject *border = pill->property("border").value<QObject *>();
    EXPECT_EQ(border->property("width").toReal(), 1);
    EXPECT_NEAR(border->property("color").value<QColor>().alphaF(), 0.18, 0.01);

    // Inner object names repeat in the scene, since both pills hold a labelChipText, so a match
    // counts only when it sits below the given root. Weight 0 equals neither expected weight, so a
    // missing text fails the test.
    const auto weightOf = [&](QQuickItem *root, const char *name) {
        for (QQuickItem *item : h.findAll(QString::fromLatin1(name)))
            if (root->isAncestorOf(item))
                return item->property("font").value<QFont>().weight();
        return QFont::Weight(0);
    };
    EXPECT_EQ(weightOf(chip, "tintedLabelChipText"), QFont::DemiBold);
    EXPECT_EQ(weightOf(pill, "labelChipText"), QFont::Bold);

    // Too narrow: the icon stays and the label is cut inside the pill.
    QQuickItem *narrow = h.find(QStringLiteral("narrow"));
    QQuickItem *icon = nullptr;
    QQuickItem *text = nullptr;
    for (QQuickItem *item : h.findAll(QStringLiteral("labelChipIcon")))
        if (narrow->isAncestorOf(item))
            icon = item;
    for (QQuickItem *item : h.findAll(QStringLiteral("labelChipText")))
        if (narrow->isAncestorOf(item))
            text = item;
    ASSERT_TRUE(icon && text);
    EXPECT_EQ(narrow->width(), 60);
    EXPECT_TRUE(icon->isVisible());
    EXPECT_GT(icon->width(), 0);
    EXPECT_TRUE(text->property("truncated").toBool());
    // The text's own rectangle is mapped into pill coordinates, so whatever precedes the text
    // counts towards its right edge, which must stay within 60.
    const QRectF inPill = text->mapRectToItem(narrow, QRectF(0, 0, text->width(), text->height()));
    EXPECT_LE(inPill.right(), narrow->width());
}

} // namespace
