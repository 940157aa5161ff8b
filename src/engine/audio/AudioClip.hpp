#pragma once
// A sound clip: mono float PCM at a fixed 44100 Hz. Clips are made once (synthesized at start-up)
// and shared read-only by every channel that plays them.
#include <memory>
#include <string>
#include <vector>

namespace zest {

struct AudioClip {
    static constexpr int kSampleRate = 44100;

    std::string name;            ///< the key by which the game plays it
    std::vector<float> samples;  ///< mono, kSampleRate per second, within [-1, 1]
    bool loops = false;          ///< made to be played looped: its last sample leads into its first

    /// Length in seconds.
    float length() const { return float(samples.size()) / float(kSampleRate); }
};

using AudioClipRef = std::shared_ptr<const AudioClip>;

/// What a channel plays, for the player's two volumes: music or the game's sound effects.
enum class AudioGroup : unsigned char { Effects, Music };

}  // namespace zest
