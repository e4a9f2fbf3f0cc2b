/*
 * Keeps the application's single marker list behind a global pointer and looks records up by
 * number. Until createMarkers() has run, and again after destroyMarkers(), the other functions
 * find a null pointer and do nothing or report -1.
 */
#include "markers/Markers.h"

#include <memory>

#include "markers/TMarker.h"
#include "markers/TMarkerList.h"

TMarkerList *Markers = nullptr;

void createMarkers() {
    destroyMarkers();
    Markers = new TMarkerList;
}

void destroyMarkers() {
    delete Markers;
    // Reset so that the null tests below hold and a second call deletes nothing.
    Markers = nullptr;
}

void ClearMarkers() {
    if (Markers) {
        Markers->clear();
    }
}

int FindMarker(std::uint8_t number) {
    if (!Markers) {
        return -1;
    }
    for (int i = 0; i < Markers->count(); ++i) {
        if (Markers->at(i).number() == number) {
            return i;
        }
    }
    return -1;
}

void SetMarker(std::uint8_t number, const QString &name, std::int64_t position) {
    if (!Markers) {
        return;
    }
    const int index = FindMarker(number);
    TMarker *marker = nullptr;
    if (index >= 0) {
        marker = &Markers->at(index);
    } else {
        auto created = std::make_unique<TMarker>();
        created->setNumber(number);
        // Taken before the move empties `created`; the record itself stays put, so the pointer
        // remains good after append().
        marker = created.get();
        Markers->append(std::move(created));
    }
    marker->setPosition(position);
    marker->setName(name);
}
