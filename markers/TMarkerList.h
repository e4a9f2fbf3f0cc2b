#pragma once

#include <memory>
#include <vector>

class TMarker;

// An ordered list that owns its markers: records stay in the order they were
// appended, and clearing the list frees them. Records never move in memory while
// they are in the list.
class TMarkerList {
public:
    TMarkerList();
    ~TMarkerList();
    TMarkerList(const TMarkerList &) = delete;
    TMarkerList &operator=(const TMarkerList &) = delete;

    int count() const { return static_cast<int>(m_markers.size()); }
    // `index` is 0 to count() - 1.
    TMarker &at(int index);
    const TMarker &at(int index) const;

    // Takes ownership and puts the marker at the end.
    void append(std::unique_ptr<TMarker> marker);
    // Frees every marker.
    void clear();

private:
    std::vector<std::unique_ptr<TMarker>> m_markers;
};
