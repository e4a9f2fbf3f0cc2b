/*
 * Exercises the free marker functions, which work on one list reached through the global pointer
 * Markers. createMarkers must run before that pointer is dereferenced and destroyMarkers resets it
 * to null, so the fixture wraps each of its tests in that pair and no record carries over to the
 * next. The lifetime test goes without the fixture to see what the functions do when there is no
 * list.
 */
#include "markers/Markers.h"

#include <cstring>
#include <memory>

#include <gtest/gtest.h>

#include "markers/TMarker.h"
#include "markers/TMarkerList.h"
#include "unit/markers/HandRecords.h"

namespace {

class MarkersTest : public ::testing::Test {
protected:
    void SetUp() override { createMarkers(); }
    void TearDown() override { destroyMarkers(); }

    // Dereferences Markers, so it needs the list that SetUp made. It adds without looking for the
    // number, which lets duplicates in.
    static void appendRaw(const QByteArray &record) {
        Markers->append(std::make_unique<TMarker>(
            reinterpret_cast<const std::uint8_t *>(record.constData()), 40));
    }
    static QByteArray bytesAt(int index) {
        return QByteArray(reinterpret_cast<const char *>(Markers->at(index).bytes().data()), 40);
    }
};

} // namespace

TEST_F(MarkersTest, NewNumbersAppendAndOverwritingKeepsThePlace) {
    SetMarker(3, QStringLiteral("0:00:30"), 300000000);
    SetMarker(1, QStringLiteral("0:00:10"), 100000000);
    SetMarker(0, QStringLiteral("Last Position"), 450000000);
    // Overwrites index 0, so number 3 stays ahead of the later numbers 1 and 0.
    SetMarker(3, QStringLiteral("0:01:40"), 1000000000);

    ASSERT_EQ(Markers->count(), 3);
    EXPECT_EQ(bytesAt(0), handRecord(1000000000, "0:01:40", 3));
    EXPECT_EQ(bytesAt(1), handRecord(100000000, "0:00:10", 1));
    EXPECT_EQ(bytesAt(2), handRecord(450000000, "Last Position", 0));
    EXPECT_EQ(FindMarker(0), 2);
    EXPECT_EQ(FindMarker(3), 0);
    EXPECT_EQ(FindMarker(5), -1);
}

TEST_F(MarkersTest, FirstOfTwoRecordsWithOneNumberIsFoundAndOverwritten) {
    appendRaw(handRecord(10, "first", 5));
    appendRaw(handRecord(20, "second", 5));
    appendRaw(handRecord(30, "high", 42));

    EXPECT_EQ(FindMarker(5), 0);
    EXPECT_EQ(FindMarker(42), 2);
    SetMarker(5, QStringLiteral("new"), 99);

    ASSERT_EQ(Markers->count(), 3);
    EXPECT_EQ(Markers->at(0).position(), 99);
    EXPECT_EQ(Markers->at(0).name(), QStringLiteral("new"));
    EXPECT_EQ(bytesAt(1), handRecord(20, "second", 5));
}

TEST_F(MarkersTest, ClearMarkersEmptiesTheList) {
    SetMarker(1, QStringLiteral("a"), 1);
    SetMarker(2, QStringLiteral("b"), 2);
    ClearMarkers();
    EXPECT_EQ(Markers->count(), 0);
    EXPECT_EQ(FindMarker(1), -1);
}

TEST(MarkersLifetime, RoutinesDoNothingWhileThereIsNoList) {
    // Forces the null state first, since no SetUp runs here.
    destroyMarkers();
    ASSERT_EQ(Markers, nullptr);
    SetMarker(1, QStringLiteral("a"), 1);
    ClearMarkers();
    EXPECT_EQ(FindMarker(1), -1);

    createMarkers();
    EXPECT_EQ(Markers->count(), 0);
    destroyMarkers();
    EXPECT_EQ(Markers, nullptr);
}
