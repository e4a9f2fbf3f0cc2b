#pragma once

#include <QString>
#include <QStringList>

// Subtitle files that belong to a media file, found by their names.

// True for the names a subtitle file carries (.srt, .ass, .ssa, .vtt, .sub),
// in any letter case.
bool isSubtitleFileName(const QString &path);

// The subtitle file that goes with `mediaPath`, empty when there is none: the
// first existing of <base>.srt, .ass, .ssa, .vtt, .sub, then <base>.<tag>.srt
// and <base>.<tag>.ass (a language tag such as "en"), those in `languages`
// first and in their order, the others by name. Names match in any letter case.
QString companionSubtitleFile(const QString &mediaPath, const QStringList &languages);

// The user's languages as two- or three-letter codes, most wanted first.
QStringList userLanguages();
