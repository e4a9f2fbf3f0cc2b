/*
 * Implements the owning marker list as a thin layer over a vector of unique pointers.
 */
#include "markers/TMarkerList.h"

#include <cassert>

#include "markers/TMarker.h"

// Defined here, where TMarker is complete: the header only declares it, and unique_ptr needs the
// full type to delete a record.
TMarkerList::TMarkerList() = default;
TMarkerList::~TMarkerList() = default;

TMarker &TMarkerList::at(int index) {
    assert(index >= 0 && index < count());
    return *m_markers[static_cast<std::size_t>(index)];
}

const TMarker &TMarkerList::at(int index) const {
    assert(index >= 0 && index < count());
    return *m_markers[static_cast<std::size_t>(index)];
}

void TMarkerList::append(std::unique_ptr<TMarker> marker) {
    m_markers.push_back(std::move(marker));
}

void TMarkerList::clear() {
    m_markers.clear();
}
