#pragma once

#include <cstdint>

#include <QObject>

class Player;

// The volume as a level 0 (silence) .. 10000 (full): the graph's hundredths of a
// decibel above -100 dB. The steps move it 5 dB; mute keeps the level it silenced and
// any step ends it. Nothing happens without a graph. GUI thread.
class VolumeControl : public QObject {
    Q_OBJECT
public:
    explicit VolumeControl(Player &player);

    // The graph's level; 0 when no audio is rendered.
    std::uint16_t level() const;
    bool muted() const { return m_muted; }
    // Sets the graph's level and shows it (the mute is left as it is).
    void apply(std::uint16_t level);
    void up();
    void down();
    void toggleMute();
    // Sets the level (0..10000) as the steps do: ends the mute.
    void setLevel(std::uint16_t level);

signals:
    // A level was set: the volume meter shows it.
    void applied(std::uint16_t level);

private:
    Player &m_player;
    bool m_muted = false;
    std::uint16_t m_savedLevel = 0;
};
