/*
 * Pins down how a marker list finds, replaces and appends records by marker number. Records keep
 * the order in which their numbers were first added, and a lookup returns the index of the first
 * match or -1. Expected records come from handRecord and are compared as 40 raw bytes, so
 * position, name and number are covered at once.
 */
#include "markers/MarkerList.h"

#include <cstring>
#include <memory>

#include <gtest/gtest.h>

#include "markers/Marker.h"
#include "markers/MarkerList.h"
#include "unit/markers/HandRecords.h"

namespace {

class MarkerListTest : public ::testing::Test {
protected:
    // Bypasses set(), which would overwrite an existing number, so a list can hold two records
    // with one number. The record must have at least 40 bytes, as that length is passed as a
    // constant.
    void appendRaw(const QByteArray &record) {
        markers.append(std::make_unique<Marker>(
            reinterpret_cast<const std::uint8_t *>(record.constData()), 40));
    }
    QByteArray bytesAt(int index) const {
        return QByteArray(reinterpret_cast<const char *>(markers.at(index).bytes().data()), 40);
    }

    MarkerList markers;
};

} // namespace

TEST_F(MarkerListTest, NewNumbersAppendAndOverwritingKeepsThePlace) {
    markers.set(3, QStringLiteral("0:00:30"), 300000000);
    markers.set(1, QStringLiteral("0:00:10"), 100000000);
    markers.set(0, QStringLiteral("Last Position"), 450000000);
    // Number 3 is already at index 0, so that record is rewritten and the count stays 3.
    markers.set(3, QStringLiteral("0:01:40"), 1000000000);

    ASSERT_EQ(markers.count(), 3);
    EXPECT_EQ(bytesAt(0), handRecord(1000000000, "0:01:40", 3));
    EXPECT_EQ(bytesAt(1), handRecord(100000000, "0:00:10", 1));
    EXPECT_EQ(bytesAt(2), handRecord(450000000, "Last Position", 0));
    EXPECT_EQ(markers.indexOf(0), 2);
    EXPECT_EQ(markers.indexOf(3), 0);
    EXPECT_EQ(markers.indexOf(5), -1);
}

TEST_F(MarkerListTest, FirstOfTwoRecordsWithOneNumberIsFoundAndOverwritten) {
    appendRaw(handRecord(10, "first", 5));
    appendRaw(handRecord(20, "second", 5));
    appendRaw(handRecord(30, "high", 42));

    EXPECT_EQ(markers.indexOf(5), 0);
    EXPECT_EQ(markers.indexOf(42), 2);
    markers.set(5, QStringLiteral("new"), 99);

    ASSERT_EQ(markers.count(), 3);
    EXPECT_EQ(markers.at(0).position(), 99);
    EXPECT_EQ(markers.at(0).name(), QStringLiteral("new"));
    EXPECT_EQ(bytesAt(1), handRecord(20, "second", 5));
}

TEST_F(MarkerListTest, ClearMarkersEmptiesTheList) {
    markers.set(1, QStringLiteral("a"), 1);
    markers.set(2, QStringLiteral("b"), 2);
    markers.clear();
    EXPECT_EQ(markers.count(), 0);
    EXPECT_EQ(markers.indexOf(1), -1);
}
