/*
 * Maps levels from 0 to 10000 onto the graph's volume from -10000 to 0 centibels. Muting applies
 * level 0 and remembers the earlier level; up(), down() and setLevel() end it.
 */
#include "player/VolumeControl.h"

#include "player/Player.h"

namespace {

constexpr std::uint16_t FullLevel = 10000;
constexpr std::uint16_t LevelStep = 500; // 5 dB

} // namespace

VolumeControl::VolumeControl(Player &player) : m_player(player) {}

std::uint16_t VolumeControl::level() const {
    int centibels = 0;
    if (!m_player.graph().volume(centibels))
        return 0;
    return static_cast<std::uint16_t>(centibels + FullLevel);
}

void VolumeControl::apply(std::uint16_t level) {
    m_player.graph().setVolume(level - FullLevel);
    emit applied(level);
}

void VolumeControl::up() {
    if (m_player.state() == MediaGraph::NoGraph)
        return;
    // While muted the graph reports silence, so the step starts from the remembered level: muted
    // at 6000, up() gives 6500.
    const std::uint16_t v = m_muted ? m_savedLevel : level();
    m_muted = false;
    apply(v <= FullLevel - LevelStep ? static_cast<std::uint16_t>(v + LevelStep) : FullLevel);
}

void VolumeControl::down() {
    if (m_player.state() == MediaGraph::NoGraph)
        return;
    const std::uint16_t v = m_muted ? m_savedLevel : level();
    m_muted = false;
    // Compared before subtracting, because the level is unsigned: 300 goes to 0 instead of
    // wrapping to a huge value.
    apply(v >= LevelStep ? static_cast<std::uint16_t>(v - LevelStep) : 0);
}

void VolumeControl::setLevel(std::uint16_t level) {
    if (m_player.state() == MediaGraph::NoGraph)
        return;
    m_muted = false;
    apply(level > FullLevel ? FullLevel : level);
}

void VolumeControl::toggleMute() {
    if (m_player.state() == MediaGraph::NoGraph)
        return;
    if (m_muted) {
        apply(m_savedLevel);
    } else {
        // Has to be read before apply(0), which overwrites the graph's volume.
        m_savedLevel = level();
        apply(0);
    }
    m_muted = !m_muted;
}
