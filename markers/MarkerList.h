#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <QString>

class Marker;

// An ordered list that owns its markers: records stay in the order they were
// appended, and clearing the list frees them. Records never move in memory while
// they are in the list. The main window keeps the markers of the loaded file in
// one and hands it to whoever shows them. GUI thread.
class MarkerList {
public:
    MarkerList();
    ~MarkerList();
    MarkerList(const MarkerList &) = delete;
    MarkerList &operator=(const MarkerList &) = delete;

    int count() const { return static_cast<int>(m_markers.size()); }
    // `index` is 0 to count() - 1.
    Marker &at(int index);
    const Marker &at(int index) const;

    // Takes ownership and puts the marker at the end.
    void append(std::unique_ptr<Marker> marker);
    // Frees every marker.
    void clear();
    // Frees the marker at `index` (0 to count() - 1); the others keep their order.
    void removeAt(int index);

    // Index of the first record with `number`, or -1.
    int indexOf(std::uint8_t number) const;
    // Overwrites the first record with `number` where it stands, or appends a new
    // zeroed record with that number; then sets its position (100 ns units) and
    // name (first 30 characters, see Marker::setName).
    void set(std::uint8_t number, const QString &name, std::int64_t position);

private:
    std::vector<std::unique_ptr<Marker>> m_markers;
};
