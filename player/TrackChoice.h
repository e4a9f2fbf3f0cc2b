#pragma once

#include <QString>
#include <QStringList>

#include "core/RefTime.h"
#include "media/MediaGraph.h"

class Player;

// The loaded file's audio and subtitle tracks: the next subtitle track (then off), the
// next audio track, subtitles earlier or later, subtitle files loaded beside the media.
// Each change is announced as a notice. The choices belong to the loaded file: the
// graph starts each file afresh. GUI thread.
class TrackChoice {
public:
    explicit TrackChoice(Player &player);

    // A track as the menus and notices name it: language and title, else either, else
    // "Track <n>".
    static QString label(const MediaGraph::Track &track, int index);

    // -1 turns subtitles off.
    void chooseSubtitles(int index);
    void chooseAudio(int index);
    void nextSubtitles();
    void nextAudio();
    void moveSubtitles(RefTime by);
    // The user chose the file, so a file that cannot be read is reported. Nothing
    // without a loaded file.
    void loadSubtitleFile(const QString &path);
    // The graph's answer to loadSubtitleFile: the file's subtitles are chosen, or a
    // file that adds none is reported.
    void subtitleFileAnswered(const QString &path, bool shown);
    // A single subtitle file dropped while a file is loaded goes with that file.
    bool dropSubtitleFile(const QStringList &paths);

private:
    Player &m_player;
};
