#include "panels/PanelListBox.h"

#include <QStringListModel>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Every key of an ordinary list box selects the row it moves to, so that Enter
// then acts on it; rows "alpha 0".."alpha 29" with "kilo" at 17.
TEST(PanelListBox, EveryMovingKeySelectsTheRowItLandsOn) {
    struct Case {
        const char *name;
        Qt::Key key;
        int from; // the row selected before; -1 none
        int expected;
    };
    const Case cases[] = {
        {"End", Qt::Key_End, 3, 29},
        {"Home", Qt::Key_Home, 20, 0},
        {"Page Down", Qt::Key_PageDown, 0, -2},
        {"Page Up", Qt::Key_PageUp, 29, -2},
        {"Down", Qt::Key_Down, 4, 5},
        {"typed character", Qt::Key_K, 2, 17},
    };
    QStringList rows;
    for (int i = 0; i < 30; ++i)
        rows << (i == 17 ? QStringLiteral("kilo") : QStringLiteral("alpha %1").arg(i));
    for (const Case &c : cases) {
        QStringListModel model(rows);
        PanelListBox list(nullptr);
        list.setModel(&model);
        list.resize(200, 100);
        list.show();
        list.setFocus();
        list.setItemIndex(c.from);
        QTest::keyClick(&list, c.key);
        ASSERT_TRUE(list.currentIndex().isValid()) << c.name;
        EXPECT_EQ(list.itemIndex(), list.currentIndex().row()) << c.name;
        if (c.expected >= 0)
            EXPECT_EQ(list.itemIndex(), c.expected) << c.name;
        else
            EXPECT_NE(list.itemIndex(), c.from) << c.name << ": a page key moves";
    }
}

} // namespace
