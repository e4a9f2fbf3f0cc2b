#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A sequence of operations on the media graph as a user makes them with the
// keys, written one token each, separated by spaces:
//   run  pause            play, pause
//   seek:+30000           a jump by the given milliseconds from the position (- back)
//   step:+  step:-        a frame step: pauses while playing, steps while paused
//   audio:N  sub:N        audio / subtitle track N (sub:-1 turns subtitles off)
//   rate:X                playback speed X
//   deint:auto|on|off     deinterlacing
//   loop:+2000  noloop    loop from the position on for the given milliseconds; end it
//   wait:MS               let the graph work (the event loop spins) for MS
//   clear                 unload the file
// The same text replays the same sequence.
namespace keysequence {

struct Op {
    enum class Kind {
        Run,
        Pause,
        Seek,
        Step,
        Audio,
        Subtitle,
        Rate,
        Deinterlace,
        Loop,
        NoLoop,
        Wait,
        Clear
    };
    Kind kind = Kind::Wait;
    // Seek and loop: milliseconds; step: +1 or -1; tracks: the index;
    // deinterlacing: 0 automatic, 1 on, 2 off; wait: milliseconds.
    int value = 0;
    double rate = 1;
};
using Sequence = std::vector<Op>;

// What the file offers, for the track switches to go through its tracks.
struct Tracks {
    int audioCount = 0;
    int audio = -1; // the chosen track after the render
    int subtitleCount = 0;
    int subtitle = -1;
};

// The sequence for `seed`: play, then 6 to 12 keys with waits between them, then clear.
Sequence generate(std::uint32_t seed, const Tracks &tracks);
std::string format(const Sequence &sequence);
std::string format(const Op &op);
// Empty when `text` holds a token that is not one of the above.
std::optional<Sequence> parse(const std::string &text);

} // namespace keysequence
