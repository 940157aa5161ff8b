#pragma once
// An animation clip built in code: a length, a loop flag and tracks. A track addresses a descendant
// of the animated object by a path of child names ("" is the object itself) and drives one property
// through a setter, with keyframes of up to four floats, interpolated linearly or held (step). The
// setter is a plain function, so any module can animate its own properties (anchored positions,
// group alpha, ...) without this file knowing their types; common setters are in AnimationSetters.
//
//   auto clip = std::make_shared<AnimationClip>("Enter", 0.5f);
//   clip->track("Panel", anim::localScale, 1).key(0, {0}).key(0.5f, {1});
#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

namespace zest {

class GameObject;

/// Applies `count` (1..4) animated values to a target object.
using PropertySetter = void (*)(GameObject& target, const float* values, int count);

class AnimationClip {
public:
    static constexpr int kMaxValues = 4;
    enum class Interpolation : unsigned char { Linear, Step };

    struct Key {
        float time;
        float values[kMaxValues];
    };

    class Track {
    public:
        Track(std::string path, PropertySetter setter, int count, Interpolation interpolation);
        /// Adds a keyframe (kept in time order); missing values are 0. Returns the track for chaining.
        Track& key(float time, std::initializer_list<float> values);
        /// Values at `time`: the first key's before it, the last key's after it.
        void sample(float time, float out[kMaxValues]) const;

        const std::string& path() const { return path_; }
        PropertySetter setter() const { return setter_; }
        int count() const { return count_; }
        Interpolation interpolation() const { return interpolation_; }
        const std::vector<Key>& keys() const { return keys_; }

    private:
        std::string path_;
        PropertySetter setter_;
        int count_;
        Interpolation interpolation_;
        std::vector<Key> keys_;
    };

    AnimationClip(std::string name, float length, bool loop = false);

    /// Adds a track; the reference stays valid as more tracks are added.
    Track& track(std::string path, PropertySetter setter, int count,
                 Interpolation interpolation = Interpolation::Linear);

    const std::string& name() const { return name_; }
    float length() const { return length_; }
    bool loop() const { return loop_; }
    const std::deque<Track>& tracks() const { return tracks_; }
    /// Clip time for a state time: wrapped when looping, held at the end otherwise.
    float clipTime(float stateTime) const;

private:
    std::string name_;
    float length_;
    bool loop_;
    std::deque<Track> tracks_;
};

}  // namespace zest
