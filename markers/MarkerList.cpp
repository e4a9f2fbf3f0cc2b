/*
 * Owns markers in insertion order and finds them by index or by number. Each Marker lives in its
 * own heap object, so a reference from at() survives an append but not the removal of that marker.
 */
#include "markers/MarkerList.h"

#include <cassert>

#include "markers/Marker.h"

MarkerList::MarkerList() = default;
MarkerList::~MarkerList() = default;

Marker &MarkerList::at(int index) {
    assert(index >= 0 && index < count());
    return *m_markers[static_cast<std::size_t>(index)];
}

const Marker &MarkerList::at(int index) const {
    assert(index >= 0 && index < count());
    return *m_markers[static_cast<std::size_t>(index)];
}

void MarkerList::append(std::unique_ptr<Marker> marker) {
    m_markers.push_back(std::move(marker));
}

void MarkerList::clear() {
    m_markers.clear();
}

// Later markers move down by one index.
void MarkerList::removeAt(int index) {
    assert(index >= 0 && index < count());
    m_markers.erase(m_markers.begin() + index);
}

// A linear search; with duplicate numbers the first wins, so set() changes only that one.
int MarkerList::indexOf(std::uint8_t number) const {
    for (int i = 0; i < count(); ++i)
        if (at(i).number() == number)
            return i;
    return -1;
}

void MarkerList::set(std::uint8_t number, const QString &name, std::int64_t position) {
    const int index = indexOf(number);
    Marker *marker = nullptr;
    if (index >= 0) {
        marker = &at(index);
    } else {
        auto created = std::make_unique<Marker>();
        created->setNumber(number);
        // Taken before the move: ownership passes to the list, but the object stays where it is.
        marker = created.get();
        append(std::move(created));
    }
    marker->setPosition(position);
    marker->setName(name);
}
