#pragma once
// A sound clip: mono float PCM at a fixed 44100 Hz. Clips are made once (synthesized at start-up, or
// on demand: on first use or when the front end has time) and shared read-only by every channel
// that plays them.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zest {

struct AudioClip {
    static constexpr int kSampleRate = 44100;

    std::string name;  ///< the key by which the game plays it
    /// Mono, kSampleRate per second, within [-1, 1]. A clip made on demand (with `make`) has them
    /// only once `ready()` has run: read them through it.
    mutable std::vector<float> samples;
    bool loops = false;  ///< made to be played looped: its last sample leads into its first
    /// Makes the samples on first use (clips synthesized on demand); empty once they are made.
    mutable std::function<std::vector<float>()> make;

    /// The samples, made now if they were still to be made.
    const std::vector<float>& ready() const {
        if (make) {
            samples = make();
            make = nullptr;
        }
        return samples;
    }
    bool made() const { return !make; }
    /// Length in seconds.
    float length() const { return float(ready().size()) / float(kSampleRate); }
};

using AudioClipRef = std::shared_ptr<const AudioClip>;

/// What a channel plays, for the player's two volumes: music or the game's sound effects.
enum class AudioGroup : unsigned char { Effects, Music };

}  // namespace zest
