#pragma once

#include <QString>

// The rule for a name the user gives a marker: the record holds at most 30
// characters of Windows-1252. A longer name is cut (and the user told); a name with
// a character the code page lacks is refused rather than stored with a stand-in.
struct MarkerNameCheck {
    enum class Outcome { Kept, Cut, Refused };
    Outcome outcome = Outcome::Kept;
    // The name to store (empty when refused).
    QString name;
    // What to tell the user; empty when the name is kept as typed.
    QString message;
};

MarkerNameCheck checkMarkerName(const QString &typed);
