/*
 * Makes, writes and reads sequences of player keys. A seed and the file's track counts go through
 * weighted random draws to a list of operations; one function turns that list into text and
 * another turns such text back into a list. Both directions share the same name tables, so a
 * printed sequence can be read in again. Nothing is kept between calls: the result depends on the
 * arguments and the constant tables alone, so a change to a table's order, size or weights also
 * changes what an old seed gives.
 */
#include "KeySequence.h"

#include <array>
#include <random>
#include <sstream>

namespace keysequence {

namespace {

using Kind = Op::Kind;

// The player's speed steps.
constexpr std::array kRates{0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 2.0, 3.0, 4.0};
// Mostly quick presses, now and then a pause to watch.
constexpr std::array kWaits{0, 0, 30, 100, 100, 250, 500, 1000, 2000};
// The 30 s jumps of the arrow keys and small ones.
constexpr std::array kJumps{30000, -30000, 5000, -5000, 1000, -1000};
// The index is what Op::value holds, and the harness casts it to the graph's deinterlacing mode,
// so the order matters.
constexpr std::array kDeinterlace{"auto", "on", "off"};

struct Name {
    Kind kind;
    const char *text;
};
// Read in both directions, by nameOf() and parse(). A kind without an entry would be written as
// "?", which parse() rejects.
constexpr std::array kNames{
    Name{Kind::Run, "run"},       Name{Kind::Pause, "pause"},       Name{Kind::Seek, "seek"},
    Name{Kind::Step, "step"},     Name{Kind::Audio, "audio"},       Name{Kind::Subtitle, "sub"},
    Name{Kind::Rate, "rate"},     Name{Kind::Deinterlace, "deint"}, Name{Kind::Loop, "loop"},
    Name{Kind::NoLoop, "noloop"}, Name{Kind::Wait, "wait"},         Name{Kind::Clear, "clear"},
};

// How often each key is pressed, out of the sum.
struct Weight {
    Kind kind;
    unsigned weight;
};
// The weights add up to 96, so a seek comes in about 22 of 96 draws. Wait and Clear are absent
// because generate() places them itself.
constexpr std::array kWeights{
    Weight{Kind::Seek, 22},  Weight{Kind::Step, 18},       Weight{Kind::Run, 8},
    Weight{Kind::Pause, 8},  Weight{Kind::Audio, 10},      Weight{Kind::Subtitle, 6},
    Weight{Kind::Rate, 8},   Weight{Kind::Deinterlace, 8}, Weight{Kind::Loop, 5},
    Weight{Kind::NoLoop, 3},
};

const char *nameOf(Kind kind) {
    for (const Name &name : kNames)
        if (name.kind == kind)
            return name.text;
    return "?";
}

// A negative number brings its own sign; std::stoi accepts the leading plus when the text is read
// back.
std::string signedValue(int value) {
    return (value >= 0 ? "+" : "") + std::to_string(value);
}

} // namespace

Sequence generate(std::uint32_t seed, const Tracks &tracks) {
    std::mt19937 random(seed);
    // A plain remainder instead of a standard distribution: the engine's numbers are fixed by the
    // C++ standard, while a distribution's may differ between libraries.
    const auto pick = [&random](std::size_t count) { return random() % count; };
    unsigned total = 0;
    for (const Weight &weight : kWeights)
        total += weight.weight;

    // A running copy, so that each track switch starts from the one chosen by the switch before
    // it.
    Tracks now = tracks;
    Sequence sequence{{Kind::Run}, {Kind::Wait, kWaits[pick(kWaits.size())]}};
    const std::size_t keys = 6 + pick(7);
    // Each key adds two entries, itself and its wait, after the opening run and wait. Six keys end
    // the loop at 14 entries, and clear makes 15. A key skipped by `continue` adds nothing and is
    // drawn again.
    while (sequence.size() < 2 * keys + 2) {
        unsigned roll = static_cast<unsigned>(pick(total));
        Kind kind = kWeights.front().kind;
        // Walks the weights, taking each off the roll until it fits. A roll of 45 passes seek (23
        // left) and step (5 left) and lands on run, as 5 < 8. The roll is below the total, so some
        // entry matches.
        for (const Weight &weight : kWeights) {
            if (roll < weight.weight) {
                kind = weight.kind;
                break;
            }
            roll -= weight.weight;
        }
        Op op{kind};
        switch (kind) {
        case Kind::Seek:
            op.value = kJumps[pick(kJumps.size())];
            break;
        case Kind::Step:
            // One step in three goes back.
            op.value = pick(3) == 0 ? -1 : 1;
            break;
        case Kind::Audio:
            // A single track has nothing to switch to.
            if (now.audioCount < 2)
                continue;
            // Wraps around: with two tracks 0, 1, 0; from -1 it starts at 0.
            now.audio = (now.audio + 1) % now.audioCount;
            op.value = now.audio;
            break;
        case Kind::Subtitle:
            if (now.subtitleCount < 1)
                continue;
            // Through the tracks, then off.
            now.subtitle = now.subtitle + 1 < now.subtitleCount ? now.subtitle + 1 : -1;
            op.value = now.subtitle;
            break;
        case Kind::Rate:
            op.rate = kRates[pick(kRates.size())];
            break;
        case Kind::Deinterlace:
            op.value = static_cast<int>(pick(kDeinterlace.size()));
            break;
        case Kind::Loop:
            // 500, 1000, 1500 or 2000 ms.
            op.value = 500 + static_cast<int>(pick(4)) * 500;
            break;
        default:
            break;
        }
        sequence.push_back(op);
        sequence.push_back({Kind::Wait, kWaits[pick(kWaits.size())]});
    }
    sequence.push_back({Kind::Clear});
    return sequence;
}

std::string format(const Op &op) {
    const std::string name = nameOf(op.kind);
    switch (op.kind) {
    case Kind::Seek:
    case Kind::Loop:
        return name + ":" + signedValue(op.value);
    case Kind::Step:
        return name + (op.value < 0 ? ":-" : ":+");
    case Kind::Audio:
    case Kind::Subtitle:
    case Kind::Wait:
        return name + ":" + std::to_string(op.value);
    case Kind::Rate: {
        // A stream drops trailing zeros, giving "1.5" where std::to_string would give "1.500000".
        std::ostringstream text;
        text << name << ":" << op.rate;
        return text.str();
    }
    case Kind::Deinterlace:
        // Needs a value from 0 to 2, which generate() and parse() both keep to.
        return name + ":" + kDeinterlace[static_cast<std::size_t>(op.value)];
    default:
        return name;
    }
}

std::string format(const Sequence &sequence) {
    std::string text;
    for (const Op &op : sequence)
        text += (text.empty() ? "" : " ") + format(op);
    return text;
}

// Stops at the first bad token and drops what was read before it. Text without tokens gives an
// empty sequence, not nullopt.
std::optional<Sequence> parse(const std::string &text) {
    Sequence sequence;
    std::istringstream tokens(text);
    std::string token;
    while (tokens >> token) {
        const std::size_t colon = token.find(':');
        // Without a colon the count is npos, so the whole token is the name.
        const std::string name = token.substr(0, colon);
        const std::string argument = colon == std::string::npos ? "" : token.substr(colon + 1);
        std::optional<Kind> kind;
        for (const Name &entry : kNames)
            if (name == entry.text)
                kind = entry.kind;
        if (!kind)
            return std::nullopt;
        Op op{*kind};
        try {
            switch (*kind) {
            case Kind::Seek:
            case Kind::Loop:
            case Kind::Audio:
            case Kind::Subtitle:
            case Kind::Wait:
                op.value = std::stoi(argument);
                break;
            case Kind::Step:
                op.value = argument == "-" ? -1 : 1;
                break;
            case Kind::Rate:
                op.rate = std::stod(argument);
                break;
            case Kind::Deinterlace: {
                std::size_t i = 0;
                while (i < kDeinterlace.size() && argument != kDeinterlace[i])
                    ++i;
                if (i == kDeinterlace.size())
                    return std::nullopt;
                op.value = static_cast<int>(i);
                break;
            }
            default:
                break;
            }
        } catch (const std::exception &) {
            // std::stoi and std::stod throw on a missing or non-numeric argument, as in "seek" or
            // "rate:x", and on a number out of range.
            return std::nullopt;
        }
        sequence.push_back(op);
    }
    return sequence;
}

} // namespace keysequence
