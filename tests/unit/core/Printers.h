/*
 * Lets GoogleTest show QString and RegionalTimeFormat values as readable text when a comparison
 * fails. It finds PrintTo() through the argument's type, so the overloads stand outside any
 * namespace.
 */
#pragma once

#include <ostream>

#include <QString>

#include "core/RegionalTimeFormat.h"

// Readable failure messages for the values these tests compare.
inline void PrintTo(const QString &text, std::ostream *out) {
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const RegionalTimeFormat &f, std::ostream *out) {
    *out << "{leadingZero=" << f.hourLeadingZero << " separator=\"" << f.timeSeparator.toStdString()
         << "\" twelveHour=" << f.twelveHour << " am=\"" << f.amMarker.toStdString() << "\" pm=\""
         << f.pmMarker.toStdString() << "\" markerBefore=" << f.markerBeforeTime << " decimal=\""
         << f.decimalSeparator.toStdString() << "\"}";
}
