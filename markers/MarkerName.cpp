/*
 * Checks a typed marker name character by character and returns the outcome, the name to store and
 * the message for the user in one value.
 */
#include "markers/MarkerName.h"

#include <QList>

#include "markers/Marker.h"
#include "markers/Windows1252.h"

MarkerNameCheck checkMarkerName(const QString &typed) {
    using Outcome = MarkerNameCheck::Outcome;
    // UCS-4 holds a surrogate pair as one element, so the code page test and the 30-character
    // limit both count whole characters.
    const QList<uint> characters = typed.toUcs4();
    for (const uint character : characters) {
        if (!inWindows1252(character))
            return {Outcome::Refused,
                    {},
                    QStringLiteral("\"%1\" is not a character a marker name can hold")
                        .arg(QString::fromUcs4(reinterpret_cast<const char32_t *>(&character), 1))};
    }
    constexpr auto capacity = static_cast<qsizetype>(Marker::NameCapacity);
    // Reached after every character has passed, so a bad 31st character refuses the name instead
    // of being cut away.
    if (characters.size() <= capacity)
        return {Outcome::Kept, typed, {}};
    return {Outcome::Cut,
            QString::fromUcs4(reinterpret_cast<const char32_t *>(characters.constData()), capacity),
            QStringLiteral("Name cut to %1 characters").arg(capacity)};
}
