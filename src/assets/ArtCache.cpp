/*
 * Saves the atlas's sprites, the art book and the fonts as one byte stream and loads them back.
 * `Writer` and `Reader` go through the same fields in the same order, with nothing in the stream
 * to name a field, so a change to one side needs the same change to the other. Atlas sprites come
 * first because the glyphs at the end refer to them by name. Both sides run the bytes through
 * `Check`, whose value closes the stream. Numbers are stored in the machine's own byte order.
 */
#include "assets/ArtCache.hpp"

#include <algorithm>
#include <cstring>
#include <memory>
#include <type_traits>
#include <utility>

#include "engine/render/Font.hpp"
#include "engine/render/Sprite.hpp"
#include "engine/render/Texture2D.hpp"

namespace zest::art {

namespace {

constexpr char kMagic[4] = {'Z', 'A', 'R', 'T'};
// Raise this whenever the fields or their order change, so that older saves are refused at the
// start and not misread.
constexpr uint32_t kFormat = 1;
// Far above anything the game draws: a damaged count or size stops the reading before it allocates.
constexpr uint32_t kMaxCount = 1u << 16;
// At this limit a picture takes 4096 * 4096 * 4 bytes, 64 MiB, so the size computed in `read`
// cannot overflow even a 32-bit size_t.
constexpr int kMaxSide = 4096;

// A quick 64-bit check over whole words of the stream (the art is megabytes: a byte-wise hash
// would cost more than the copying), so damaged bytes are found. The same for any cut into pieces.
class Check {
public:
    // Bytes that do not fill a word wait in `word_` for the next call. For 5 bytes and then 11,
    // the first call holds 5; the second takes 3 to complete and mix that word, then mixes the
    // remaining 8 straight from the input.
    void add(const uint8_t* p, size_t n) {
        total_ += n;
        while (n && held_) {  // finish a word begun in an earlier piece
            word_[held_++] = *p++, --n;
            if (held_ == 8) mix(word_), held_ = 0;
        }
        for (; n >= 8; p += 8, n -= 8) mix(p);
        while (n) word_[held_++] = *p++, --n;
    }
    // Works on a copy of the state, so asking for the value does not disturb it. The up to 7 bytes
    // still held are mixed singly, then the total length.
    uint64_t value() const {
        uint64_t h = h_;
        for (size_t i = 0; i < held_; ++i) h = (h ^ word_[i]) * kPrime;
        return (h ^ total_) * kPrime;
    }

private:
    static constexpr uint64_t kPrime = 0x100000001B3ull;
    // Copies the word out because `p` may not be aligned for a 64-bit read. Multiplying carries a
    // difference only towards the high bits; the shift brings it back down.
    void mix(const uint8_t* p) {
        uint64_t w;
        std::memcpy(&w, p, 8);
        h_ = (h_ ^ w) * kPrime;
        h_ ^= h_ >> 29;
    }
    uint64_t h_ = 0x9E3779B97F4A7C15ull;
    uint8_t word_[8] = {};
    size_t held_ = 0;
    uint64_t total_ = 0;
};

// Gathers small fields and passes them on once 32 KiB have come together. `finish` must be called
// last, as the destructor sends nothing. The sink is held by reference and must outlive the
// writer.
class Writer {
public:
    explicit Writer(const ArtCache::Sink& sink) : sink_(sink) { buf_.reserve(kPiece + 1024); }
    ~Writer() = default;
    template <class T>
    void put(T v) {
        // Values go out as their raw bytes, so the type passed sets the field's size; this is why
        // callers cast to fixed-width integers.
        static_assert(std::is_trivially_copyable_v<T>);
        bytes(&v, sizeof(T));
    }
    /// Small pieces gather; large ones (pixels) go to the sink as they are.
    void bytes(const void* p, size_t n) {
        if (n >= kPiece) {
            // What was gathered has to leave first, or the large piece would overtake it in the
            // stream.
            flush();
            send(static_cast<const uint8_t*>(p), n);
            return;
        }
        const size_t at = buf_.size();
        buf_.resize(at + n);
        if (n) std::memcpy(buf_.data() + at, p, n);
        if (buf_.size() >= kPiece) flush();
    }
    /// Sends what is gathered, then the check of everything sent.
    void finish() {
        flush();
        // Goes to the sink directly and not through `send`, since the sum cannot cover itself.
        const uint64_t sum = check_.value();
        sink_(reinterpret_cast<const uint8_t*>(&sum), sizeof sum);
    }
    void str(const std::string& s) {
        put(uint32_t(s.size()));
        bytes(s.data(), s.size());
    }
    void colour(Color c) { put(c.r), put(c.g), put(c.b), put(c.a); }
    void rect(Rect r) { put(r.x), put(r.y), put(r.w), put(r.h); }
    void fruit(const FruitArt& f) {
        str(f.kind);
        colour(f.juice);
        str(f.whole), str(f.halfLeft), str(f.halfRight);
    }

private:
    static constexpr size_t kPiece = 32 * 1024;
    void send(const uint8_t* p, size_t n) {
        check_.add(p, n);
        sink_(p, n);
    }
    void flush() {
        if (!buf_.empty()) send(buf_.data(), buf_.size());
        buf_.clear();
    }
    const ArtCache::Sink& sink_;
    std::vector<uint8_t> buf_;
    Check check_;
};

// Reads fields back in the order `Writer` put them. The first failure clears `ok` for good: later
// reads then give zeros and empty strings without touching the source, so callers can read several
// fields and test once.
class Reader {
public:
    /// `total` bytes from `source`, the last 8 of them the check.
    Reader(const ArtCache::Source& source, size_t total) : source_(source), left_(total >= 8 ? total - 8 : 0) {}
    bool ok = true;
    template <class T>
    T get() {
        T v{};
        if (!take(&v, sizeof(T))) return T{};
        return v;
    }
    bool take(void* p, size_t n) {
        // The length is tested before the source is called, so no field can run into the closing
        // check. A source that delivers less than asked counts as a failure.
        if (!ok || left_ < n || source_(static_cast<uint8_t*>(p), n) != n) return ok = false;
        check_.add(static_cast<const uint8_t*>(p), n);
        left_ -= n;
        return true;
    }
    /// After the last field: whether the check that follows matches everything read.
    bool checked() {
        // `left_` leaves out the closing 8 bytes, so they are read straight from the source, which
        // makes this good for a single call. Bytes left unread before them also fail.
        uint64_t sum = 0;
        if (!ok || left_ != 0 || source_(reinterpret_cast<uint8_t*>(&sum), 8) != 8) return false;
        return sum == check_.value();
    }
    // Gives 0 on failure, so that a loop over the count does not run. 65536 is accepted, 65537 is
    // not.
    uint32_t count() {
        uint32_t n = get<uint32_t>();
        if (n > kMaxCount) ok = false;
        return ok ? n : 0;
    }
    std::string str() {
        uint32_t n = get<uint32_t>();
        // Compared with what remains before the string is made, so a damaged length of billions
        // fails here without asking for that much memory.
        if (!ok || left_ < n) {
            ok = false;
            return {};
        }
        std::string s(n, '\0');
        take(s.data(), n);
        return s;
    }
    Color colour() {
        Color c;
        c.r = get<float>(), c.g = get<float>(), c.b = get<float>(), c.a = get<float>();
        return c;
    }
    Rect rect() {
        Rect r;
        r.x = get<float>(), r.y = get<float>(), r.w = get<float>(), r.h = get<float>();
        return r;
    }
    FruitArt fruit() {
        FruitArt f;
        f.kind = str();
        f.juice = colour();
        f.whole = str(), f.halfLeft = str(), f.halfRight = str();
        return f;
    }
    size_t left() const { return left_; }

private:
    const ArtCache::Source& source_;
    size_t left_;
    Check check_;
};

}  // namespace

// Neither the `later` marks nor `ArtBook::later` are written, so a picture that is still blank is
// saved as blank. Have the postponed pictures drawn before saving.
void ArtCache::write(const ArtBook& book, const SpriteAtlas& atlas, const FontLibrary& fonts, const Sink& sink) {
    Writer w(sink);
    w.bytes(kMagic, 4);
    w.put(kFormat);
    // The atlas's sprites after its fallback, in the order they were added (the packing follows it).
    w.put(uint32_t(atlas.spriteCount() - 1));
    for (size_t i = 1; i < atlas.spriteCount(); ++i) {
        const Sprite& s = atlas.spriteAt(i);
        w.str(s.name);
        const Texture2D* t = s.texture.get();
        w.str(t ? t->name() : std::string());
        w.put(int32_t(t ? t->width() : -1)), w.put(int32_t(t ? t->height() : -1));  // -1: no texture
        if (t) w.bytes(t->data(), t->pixels().size() * sizeof(uint32_t));
        w.put(int32_t(s.rect.x)), w.put(int32_t(s.rect.y)), w.put(int32_t(s.rect.w)), w.put(int32_t(s.rect.h));
        w.put(s.pivot.x), w.put(s.pivot.y), w.put(s.pixelsPerUnit);
        w.put(s.border.left), w.put(s.border.bottom), w.put(s.border.right), w.put(s.border.top);
    }
    // Just the size of each image is saved here, as the pixels went out with the textures above. A
    // book read back therefore has sizes but no pixels in its images.
    w.put(uint32_t(book.sprites.size()));
    for (const ArtSprite& s : book.sprites) {
        w.str(s.name);
        w.put(int32_t(s.image.width)), w.put(int32_t(s.image.height));
        w.rect(s.rect);
        w.put(s.pivot.x), w.put(s.pivot.y), w.put(s.pixelsPerUnit);
        for (float b : s.border) w.put(b);
    }
    w.put(uint32_t(book.fruits.size()));
    for (const FruitArt& f : book.fruits) w.fruit(f);
    w.fruit(book.freeze), w.fruit(book.frenzy), w.fruit(book.start);
    for (const FruitArt& f : book.modes) w.fruit(f);
    w.put(uint32_t(book.blades.size()));
    for (const BladeArt& b : book.blades) {
        w.str(b.name);
        w.colour(b.head), w.colour(b.tail), w.colour(b.glow);
        w.str(b.icon);
    }
    w.put(uint32_t(book.backgrounds.size()));
    for (const BackgroundArt& b : book.backgrounds) w.str(b.name), w.str(b.sprite);
    w.put(uint32_t(fonts.size()));
    for (size_t i = 0; i < fonts.size(); ++i) {
        const Font& f = fonts.at(i);
        w.str(f.name);
        w.put(f.bakeSize), w.put(f.ascent), w.put(f.descent), w.put(f.lineGap), w.put(f.spread);
        const std::vector<Glyph> glyphs = f.glyphs();
        w.put(uint32_t(glyphs.size()));
        for (const Glyph& g : glyphs) {
            w.put(g.codepoint), w.put(g.advance);
            w.rect(g.box);
            w.str(g.sprite ? g.sprite->name : std::string());
        }
        // Sorted so that equal fonts give equal bytes, whatever order the font hands out its pairs
        // in.
        std::vector<std::pair<uint64_t, float>> kerning(f.kerningPairs().begin(), f.kerningPairs().end());
        std::sort(kerning.begin(), kerning.end());
        w.put(uint32_t(kerning.size()));
        for (auto [pair, texels] : kerning) w.put(pair), w.put(texels);
    }
    w.finish();
}

std::vector<uint8_t> ArtCache::write(const ArtBook& book, const SpriteAtlas& atlas, const FontLibrary& fonts) {
    std::vector<uint8_t> out;
    write(book, atlas, fonts, [&](const uint8_t* p, size_t n) { out.insert(out.end(), p, p + n); });
    return out;
}

bool ArtCache::read(std::span<const uint8_t> bytes, ArtBook& book, SpriteAtlas& atlas, FontLibrary& fonts,
                    std::string& error) {
    size_t at = 0;
    return read(
        [&](uint8_t* p, size_t n) {
            // Past the end this gives fewer bytes than asked for, which `Reader` takes as a
            // failure.
            n = std::min(n, bytes.size() - at);
            if (n) std::memcpy(p, bytes.data() + at, n);
            at += n;
            return n;
        },
        bytes.size(), book, atlas, fonts, error);
}

// Adds to the atlas, the book and the fonts while reading, but the check is compared only at the
// end. Pass them in empty, and use them only after true: after false they may hold part of the
// art.
bool ArtCache::read(const Source& source, size_t total, ArtBook& book, SpriteAtlas& atlas, FontLibrary& fonts,
                    std::string& error) {
    Reader r(source, total);
    char magic[4] = {};
    // 16 is the least a save can have: 4 bytes of magic, 4 of format and 8 of check.
    if (total < 16 || !r.take(magic, 4) || std::memcmp(magic, kMagic, 4) != 0) {
        error = "not saved art";
        return false;
    }
    if (uint32_t format = r.get<uint32_t>(); format != kFormat) {
        error = "of another format (" + std::to_string(format) + ")";
        return false;
    }
    for (uint32_t n = r.count(), i = 0; r.ok && i < n; ++i) {
        Sprite s;
        s.name = r.str();
        std::string textureName = r.str();
        const int32_t tw = r.get<int32_t>(), th = r.get<int32_t>();
        // Both sides at -1 mark a sprite without a texture. A single -1 falls through to the next
        // test and fails as negative.
        if (tw == -1 && th == -1) {
            textureName.clear();
        } else if (tw < 0 || th < 0 || tw > kMaxSide || th > kMaxSide || size_t(tw) * size_t(th) * 4 > r.left()) {
            r.ok = false;
            break;
        } else {
            // Allocated only now that both sides are in range and the stream is known to have
            // enough bytes left for the pixels.
            auto t = std::make_shared<Texture2D>(tw, th, std::move(textureName));
            r.take(t->data(), size_t(tw) * size_t(th) * sizeof(uint32_t));
            s.texture = std::move(t);
        }
        s.rect.x = r.get<int32_t>(), s.rect.y = r.get<int32_t>(), s.rect.w = r.get<int32_t>(), s.rect.h = r.get<int32_t>();
        s.pivot.x = r.get<float>(), s.pivot.y = r.get<float>(), s.pixelsPerUnit = r.get<float>();
        s.border.left = r.get<float>(), s.border.bottom = r.get<float>();
        s.border.right = r.get<float>(), s.border.top = r.get<float>();
        // A sprite cut off halfway is not added.
        if (r.ok) atlas.add(std::move(s));
    }
    for (uint32_t n = r.count(), i = 0; r.ok && i < n; ++i) {
        ArtSprite s;
        s.name = r.str();
        s.image.width = r.get<int32_t>(), s.image.height = r.get<int32_t>();
        s.rect = r.rect();
        s.pivot.x = r.get<float>(), s.pivot.y = r.get<float>(), s.pixelsPerUnit = r.get<float>();
        for (float& b : s.border) b = r.get<float>();
        book.sprites.push_back(std::move(s));
    }
    for (uint32_t n = r.count(), i = 0; r.ok && i < n; ++i) book.fruits.push_back(r.fruit());
    book.freeze = r.fruit(), book.frenzy = r.fruit(), book.start = r.fruit();
    for (FruitArt& f : book.modes) f = r.fruit();
    for (uint32_t n = r.count(), i = 0; r.ok && i < n; ++i) {
        BladeArt b;
        b.name = r.str();
        b.head = r.colour(), b.tail = r.colour(), b.glow = r.colour();
        b.icon = r.str();
        book.blades.push_back(std::move(b));
    }
    for (uint32_t n = r.count(), i = 0; r.ok && i < n; ++i) {
        BackgroundArt b;
        b.name = r.str();
        b.sprite = r.str();
        book.backgrounds.push_back(std::move(b));
    }
    for (uint32_t n = r.count(), i = 0; r.ok && i < n; ++i) {
        auto f = std::make_unique<Font>();
        f->name = r.str();
        f->bakeSize = r.get<float>(), f->ascent = r.get<float>(), f->descent = r.get<float>();
        f->lineGap = r.get<float>(), f->spread = r.get<float>();
        for (uint32_t g = r.count(), k = 0; r.ok && k < g; ++k) {
            Glyph glyph;
            glyph.codepoint = r.get<uint32_t>();
            glyph.advance = r.get<float>();
            glyph.box = r.rect();
            if (std::string sprite = r.str(); !sprite.empty()) {
                // Relies on the atlas having been filled above. An empty name means a glyph with
                // no sprite; a name the atlas does not have fails the whole read.
                glyph.sprite = atlas.find(sprite);
                if (!glyph.sprite) r.ok = false;
            }
            if (r.ok) f->addGlyph(glyph);
        }
        for (uint32_t k = r.count(), j = 0; r.ok && j < k; ++j) {
            const uint64_t pair = r.get<uint64_t>();
            const float texels = r.get<float>();
            // Splits the key into its high and low halves: 0x0000004100000056 becomes 0x41 and
            // 0x56.
            f->addKerning(uint32_t(pair >> 32), uint32_t(pair), texels);
        }
        if (r.ok) fonts.add(std::move(f));
    }
    // The loops above simply stop once `ok` is false, so each failure after the format test is
    // reported here.
    if (!r.checked()) {
        error = "damaged (cut short, too long or changed)";
        return false;
    }
    return true;
}

}  // namespace zest::art
