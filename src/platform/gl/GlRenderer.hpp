#pragma once
// The GPU backend over OpenGL ES 3.0 (WebGL2 in browsers, the same shaders): one shader, the atlas
// pages as textures, one streamed vertex and index buffer, and the SpriteBatch's draw calls. A GL
// context must be current for every call. The game is letterboxed to 4:3–21:9 inside the drawable;
// `width`/`height` are that game area, which is what the world's screen follows.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/ScreenPicture.hpp"
#include "platform/Gpu.hpp"
#include "platform/render/Letterbox.hpp"
#include "platform/render/SpriteBatch.hpp"

namespace zest {
class SpriteAtlas;
}

namespace zest {

class GlRenderer final : public Gpu {
public:
    GlRenderer() = default;
    ~GlRenderer() override;
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    /// Hands the shaders to the GPU side to compile and link, without waiting: it works on them
    /// while the caller goes on (with the art, say) until `init` asks how that went.
    void beginInit();
    /// Compiles the shader (unless `beginInit` began it) and makes the buffers; false with the
    /// reason in `error`.
    bool init(std::string& error);
    /// The drawable's size in pixels (high-DPI: not the window's size in points).
    void resize(int drawableWidth, int drawableHeight);

    void render(World& world) override;
    int width() const override { return box_.width; }
    int height() const override { return box_.height; }
    const Letterbox& letterbox() const { return box_; }
    /// Uploads `atlas`'s pages now unless the GPU holds them as they are (the first frame does it
    /// for the world's atlas otherwise); of pages it holds, only the cells of sprites redrawn since.
    void uploadAtlas(const SpriteAtlas& atlas);
    /// Whether the GPU holds `atlas`'s pages as they are now (so their CPU pixels may go).
    bool holds(const SpriteAtlas& atlas) const;

    /// The last frame drawn, RGBA8, top row first (for screenshots).
    std::vector<uint8_t> readPixels(int& w, int& h) const;

    struct Stats {
        int drawCalls = 0;
        int vertices = 0;
        int indices = 0;
    };
    const Stats& stats() const { return stats_; }

private:
    /// Pixels of the screen picture drawn per frame: about a sixtieth of a 1920 × 1080 picture.
    static constexpr int kScreenPicturePixelsPerFrame = 1 << 15;

    void upload(const World& world);
    void setScissor(int x, int y, int w, int h);
    void clear(const Color& c);
    void uploadIndices(const std::vector<uint32_t>& idx);
    /// Draws a share of the world's screen picture (from the second frame on) and uploads it once
    /// it is finished, freeing its CPU copy.
    void drawScreenPicture(World& world);

    SpriteBatch batch_;
    Letterbox box_{};
    int drawableW_ = 0, drawableH_ = 0;
    unsigned program_ = 0, vao_ = 0, vbo_ = 0, ibo_ = 0;
    unsigned vertexShader_ = 0, fragmentShader_ = 0;  // between beginInit and init
    int scaleLoc_ = -1;
    std::vector<unsigned> pages_;
    uint32_t uploadedVersion_ = 0;
    size_t redrawnSent_ = 0;  // of the atlas's redrawn sprites, those whose cells the GPU holds
    unsigned screenPage_ = 0, nextScreenPage_ = 0;  // the screen picture shown, and the one being drawn
    uint32_t screenPageVersion_ = 0;
    std::vector<uint8_t> premultipliedBand_;
    void screenPictureBand(const Texture2D& band, int y0, int rows, int width, int height);
    ScreenPicture::BandSink bandSink_ = [this](const Texture2D& band, int y0, int rows, int width, int height) {
        screenPictureBand(band, y0, rows, width, height);
    };
    uint64_t framesDrawn_ = 0;
    const void* uploadedAtlas_ = nullptr;
    size_t vboBytes_ = 0, iboBytes_ = 0;
    // What the context holds, so a frame sets only what changed (-1: not known yet).
    std::array<int, 6> viewport_{-1, -1, -1, -1, -1, -1};  // the view and the screen size its scale is for
    std::array<int, 4> scissor_{-1, -1, -1, -1};
    std::array<float, 3> clearColor_{-1, -1, -1};
    int boundPage_ = -1;
    std::vector<uint32_t> sentIndices_;  // the index store's contents as last sent
    void uploadRedrawn(const SpriteAtlas& atlas);
    Stats stats_;
};

}  // namespace zest
