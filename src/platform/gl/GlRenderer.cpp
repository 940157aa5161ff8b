#include "platform/gl/GlRenderer.hpp"

#include <GLES3/gl3.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

#include "engine/render/ScreenPicture.hpp"
#include "engine/render/SpriteAtlas.hpp"
#include "engine/core/World.hpp"
#include "platform/render/Premultiply.hpp"

namespace zest {
namespace {

const char* kVertex = R"(#version 300 es
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aParams;
uniform vec2 uScale;
out vec2 vUv;
out vec4 vColor;
out vec4 vParams;
void main() {
    gl_Position = vec4(aPos * uScale - 1.0, 0.0, 1.0);
    vUv = aUv;
    vColor = aColor;
    vParams = aParams;
}
)";

// Textures hold premultiplied colour. vParams: x additive, y the source (0 the atlas page, 0.5 the
// screen picture's page on unit 1, drawn texel for pixel, 1 distance-field text), z a text's
// threshold, w its extra softness. An additive fragment writes zero alpha: with "one, one minus
// source alpha" blending it adds its colour and leaves the destination's weight alone.
const char* kFragment = R"(#version 300 es
precision mediump float;
uniform sampler2D uTex;
uniform sampler2D uScreen;
in highp vec2 vUv;
in vec4 vColor;
in vec4 vParams;
out vec4 oColor;
void main() {
    vec4 t = abs(vParams.y - 0.5) < 0.25 ? textureLod(uScreen, vUv, 0.0) : texture(uTex, vUv);
    vec4 c;
    if (vParams.y > 0.75) {
        float d = t.a;
        float w = max(fwidth(d) * 0.7, vParams.w);
        float a = smoothstep(vParams.z - w, vParams.z + w, d) * vColor.a;
        c = vec4(vColor.rgb * a, a);
    } else {
        c = t * vec4(vColor.rgb * vColor.a, vColor.a);
    }
    if (vParams.x > 0.5) c.a = 0.0;
    oColor = c;
}
)";

#ifdef __EMSCRIPTEN__
constexpr bool kWebGl = true;
#else
constexpr bool kWebGl = false;
#endif

unsigned startCompile(GLenum kind, const char* src) {
    unsigned s = glCreateShader(kind);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    return s;
}

/// Whether the shader compiled; otherwise its log into `error`.
bool compiled(unsigned s, GLenum kind, std::string& error) {
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (ok) return true;
    char log[1024] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    error = std::string(kind == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log;
    return false;
}

}  // namespace

GlRenderer::~GlRenderer() {
    if (!program_) return;
    if (!pages_.empty()) glDeleteTextures(GLsizei(pages_.size()), pages_.data());
    if (screenPage_) glDeleteTextures(1, &screenPage_);
    if (nextScreenPage_) glDeleteTextures(1, &nextScreenPage_);
    glDeleteBuffers(1, &vbo_);
    glDeleteBuffers(1, &ibo_);
    glDeleteVertexArrays(1, &vao_);
    glDeleteProgram(program_);
}

void GlRenderer::beginInit() {
    if (vertexShader_) return;  // begun already
    vertexShader_ = startCompile(GL_VERTEX_SHADER, kVertex);
    fragmentShader_ = startCompile(GL_FRAGMENT_SHADER, kFragment);
    program_ = glCreateProgram();
    glAttachShader(program_, vertexShader_);
    glAttachShader(program_, fragmentShader_);
    glLinkProgram(program_);
    glFlush();  // the GPU side starts on them now
}

bool GlRenderer::init(std::string& error) {
    beginInit();
    bool ok = compiled(vertexShader_, GL_VERTEX_SHADER, error) && compiled(fragmentShader_, GL_FRAGMENT_SHADER, error);
    glDeleteShader(vertexShader_);
    glDeleteShader(fragmentShader_);
    vertexShader_ = fragmentShader_ = 0;
    if (ok) {
        GLint linked = 0;
        glGetProgramiv(program_, GL_LINK_STATUS, &linked);
        if (!linked) {
            char log[1024] = {};
            glGetProgramInfoLog(program_, sizeof log, nullptr, log);
            error = std::string("shader link: ") + log;
            ok = false;
        }
    }
    if (!ok) {
        glDeleteProgram(program_);
        program_ = 0;
        return false;
    }
    scaleLoc_ = glGetUniformLocation(program_, "uScale");
    glUseProgram(program_);
    glUniform1i(glGetUniformLocation(program_, "uTex"), 0);
    glUniform1i(glGetUniformLocation(program_, "uScreen"), 1);

    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    const GLsizei stride = sizeof(BatchVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, (const void*)offsetof(BatchVertex, x));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, (const void*)offsetof(BatchVertex, u));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, (const void*)offsetof(BatchVertex, r));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, (const void*)offsetof(BatchVertex, additive));
    // The renderer is the context's only user: what every frame needs stays set from here on (the
    // program, its vertex array and buffers, blending, the scissor test, texture unit 0).
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_SCISSOR_TEST);
    glActiveTexture(GL_TEXTURE0);
    // WebGL answers this only once the GPU side has done all it was given: the shaders' status says
    // whether drawing works, so a page does not wait for it.
    return kWebGl || glGetError() == GL_NO_ERROR || (error = "GL error while setting up", false);
}

void GlRenderer::resize(int w, int h) {
    drawableW_ = w;
    drawableH_ = h;
    box_ = Letterbox::fit(w, h);
}

void GlRenderer::upload(const World& world) {
    if (const SpriteAtlas* atlas = world.renderables().atlas) uploadAtlas(*atlas);
}

namespace {

/// The bound texture's filtering: smooth, with mipmaps or without, never wrapping.
void filtering(bool mipmaps) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

/// Uploads `page` into texture `id` with mipmaps, converted to premultiplied alpha a band of 64 rows
/// at a time (no copy of a whole page is ever made).
void uploadTexture(unsigned id, const Texture2D& page) {
    constexpr size_t kBandRows = 64;
    const size_t rowBytes = size_t(page.width()) * 4;
    glBindTexture(GL_TEXTURE_2D, id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, page.width(), page.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    std::vector<uint8_t> band(rowBytes * std::min<size_t>(kBandRows, size_t(page.height())));
    const uint8_t* src = reinterpret_cast<const uint8_t*>(page.data());
    for (size_t y0 = 0; y0 < size_t(page.height()); y0 += kBandRows) {
        const size_t rows = std::min(kBandRows, size_t(page.height()) - y0);
        premultiply(src + y0 * rowBytes, band.data(), rows * rowBytes);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, GLint(y0), page.width(), GLsizei(rows), GL_RGBA, GL_UNSIGNED_BYTE, band.data());
    }
    filtering(true);
    glGenerateMipmap(GL_TEXTURE_2D);
}

}  // namespace

void GlRenderer::uploadAtlas(const SpriteAtlas& atlasRef) {
    const SpriteAtlas* atlas = &atlasRef;
    if (atlas == uploadedAtlas_ && atlas->version() == uploadedVersion_ && pages_.size() == atlas->pageCount()) {
        uploadRedrawn(*atlas);
        return;
    }
    if (!pages_.empty()) glDeleteTextures(GLsizei(pages_.size()), pages_.data());
    pages_.assign(atlas->pageCount(), 0);
    if (!pages_.empty()) glGenTextures(GLsizei(pages_.size()), pages_.data());
    for (size_t i = 0; i < pages_.size(); ++i) uploadTexture(pages_[i], atlas->page(i));
    boundPage_ = -1;  // the upload bound pages of its own
    uploadedAtlas_ = atlas;
    uploadedVersion_ = atlas->version();
    redrawnSent_ = atlas->redrawn().size();  // on the pages just sent
}

void GlRenderer::uploadRedrawn(const SpriteAtlas& atlas) {
    const std::vector<size_t>& redrawn = atlas.redrawn();
    if (redrawnSent_ >= redrawn.size()) return;
    std::vector<bool> touched(pages_.size(), false);
    std::vector<uint8_t> premultiplied;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    for (; redrawnSent_ < redrawn.size(); ++redrawnSent_) {
        const Sprite& s = atlas.spriteAt(redrawn[redrawnSent_]);
        int x = 0, y = 0;
        const Texture2D cell = atlas.cell(s, x, y);
        if (cell.width() <= 0 || size_t(s.atlasPage) >= pages_.size()) continue;
        premultiplied.resize(cell.pixels().size() * 4);
        premultiply(reinterpret_cast<const uint8_t*>(cell.data()), premultiplied.data(), premultiplied.size());
        glBindTexture(GL_TEXTURE_2D, pages_[size_t(s.atlasPage)]);
        glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, cell.width(), cell.height(), GL_RGBA, GL_UNSIGNED_BYTE, premultiplied.data());
        touched[size_t(s.atlasPage)] = true;
    }
    for (size_t i = 0; i < pages_.size(); ++i)
        if (touched[i]) glBindTexture(GL_TEXTURE_2D, pages_[i]), glGenerateMipmap(GL_TEXTURE_2D), boundPage_ = int(i);
}

void GlRenderer::drawScreenPicture(World& world) {
    ScreenPicture* picture = world.renderables().screenPicture;
    if (!picture) return;
    // Never on the first frame, which shows as soon as it can with the small pictures.
    if (framesDrawn_ > 0) picture->work(kScreenPicturePixelsPerFrame, bandSink_);
    if (picture->version() == screenPageVersion_) return;
    // The finished picture is shown from texture unit 1, so frames never bind it again.
    std::swap(screenPage_, nextScreenPage_);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, screenPage_);
    glActiveTexture(GL_TEXTURE0);
    screenPageVersion_ = picture->version();
}

void GlRenderer::screenPictureBand(const Texture2D& band, int y0, int rows, int width, int height) {
    // Drawn into a texture of its own, on unit 2, while unit 1 goes on showing the last picture.
    glActiveTexture(GL_TEXTURE2);
    if (!nextScreenPage_) glGenTextures(1, &nextScreenPage_);
    glBindTexture(GL_TEXTURE_2D, nextScreenPage_);
    if (y0 == 0) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        filtering(false);
    }
    premultipliedBand_.resize(size_t(width) * size_t(rows) * 4);
    premultiply(reinterpret_cast<const uint8_t*>(band.data()), premultipliedBand_.data(), premultipliedBand_.size());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y0, width, rows, GL_RGBA, GL_UNSIGNED_BYTE, premultipliedBand_.data());
    glActiveTexture(GL_TEXTURE0);
}

bool GlRenderer::holds(const SpriteAtlas& atlas) const {
    return uploadedAtlas_ == &atlas && uploadedVersion_ == atlas.version() && pages_.size() == atlas.pageCount() &&
           !pages_.empty();
}

void GlRenderer::setScissor(int x, int y, int w, int h) {
    const std::array<int, 4> box{x, y, w, h};
    if (box == scissor_) return;
    scissor_ = box;
    glScissor(x, y, w, h);
}

void GlRenderer::clear(const Color& c) {
    const std::array<float, 3> rgb{c.r, c.g, c.b};
    if (rgb != clearColor_) {
        clearColor_ = rgb;
        glClearColor(c.r, c.g, c.b, 1);
    }
    glClear(GL_COLOR_BUFFER_BIT);
}

void GlRenderer::render(World& world) {
    if (!program_ || box_.width <= 0 || box_.height <= 0) return;
    batch_.build(world);  // may draw a picture left for later that the frame shows
    upload(world);
    drawScreenPicture(world);

    // The world at its screen's aspect in the game's area (the same unless it is a watched game of
    // another screen); vertices are in the world's screen pixels, which that area fills. GL is told
    // only what changed since the last frame: the view and the scale follow it, the scissor and
    // clear colour are set when they differ.
    const Letterbox area = box_.fitted(world.screen.width, world.screen.height);
    const int sw = world.screen.width > 0 ? world.screen.width : area.width;
    const int sh = world.screen.height > 0 ? world.screen.height : area.height;
    const std::array<int, 6> view{area.x, area.y, area.width, area.height, sw, sh};
    if (view != viewport_) {
        viewport_ = view;
        glViewport(area.x, area.y, area.width, area.height);
        glUniform2f(scaleLoc_, 2.0f / float(sw), 2.0f / float(sh));
    }
    const float kx = float(area.width) / float(sw), ky = float(area.height) / float(sh);
    // The bars outside it are black; when it fills the drawable there are none.
    if (area.x != 0 || area.y != 0 || area.width != drawableW_ || area.height != drawableH_) {
        setScissor(0, 0, drawableW_, drawableH_);
        clear(Color{0, 0, 0, 1});
    }
    setScissor(area.x, area.y, area.width, area.height);
    clear(world.camera.backgroundColor);

    stats_ = {};
    const auto& verts = batch_.vertices();
    const auto& idx = batch_.indices();
    if (!verts.empty() && !pages_.empty()) {
        const size_t vb = verts.size() * sizeof(BatchVertex);
        // A native driver is spared waiting on the last frame's draws by a fresh store each frame
        // (orphaning). WebGL gains nothing from it and clears every new store first, so there the
        // store is made anew only when it grows.
        const bool vertexGrew = vb > vboBytes_;
        if (vertexGrew) vboBytes_ = vb * 2;
        if (vertexGrew || !kWebGl) glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vboBytes_), nullptr, GL_STREAM_DRAW);
        glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(vb), verts.data());
        uploadIndices(idx);
        for (const DrawBatch& b : batch_.batches()) {
            if (b.indexCount == 0) continue;
            const int page = b.page >= 0 && size_t(b.page) < pages_.size() ? b.page : 0;
            if (page != boundPage_) glBindTexture(GL_TEXTURE_2D, pages_[size_t(page)]), boundPage_ = page;
            if (b.clipped)  // the clip is in the world's screen pixels, scaled as the view scales them
                setScissor(area.x + int(b.clip.x * kx), area.y + int(b.clip.y * ky), std::max(0, int(b.clip.w * kx + 0.5f)),
                           std::max(0, int(b.clip.h * ky + 0.5f)));
            else
                setScissor(area.x, area.y, area.width, area.height);
            glDrawElements(GL_TRIANGLES, GLsizei(b.indexCount), GL_UNSIGNED_INT,
                           (const void*)(uintptr_t(b.firstIndex) * sizeof(uint32_t)));
            ++stats_.drawCalls;
        }
        stats_.vertices = int(verts.size());
        stats_.indices = int(idx.size());
    }
    ++framesDrawn_;
}

void GlRenderer::uploadIndices(const std::vector<uint32_t>& idx) {
    // Quads number their corners the same way every frame, so the indices mostly repeat the last
    // frame's: only the part from the first difference on is sent (often nothing).
    const bool grew = idx.size() * sizeof(uint32_t) > iboBytes_;
    if (grew || !kWebGl) {
        if (grew) iboBytes_ = idx.size() * sizeof(uint32_t) * 2;
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(iboBytes_), nullptr, GL_STREAM_DRAW);
        sentIndices_.clear();
    }
    const size_t same = size_t(std::mismatch(idx.begin(), idx.begin() + std::min(idx.size(), sentIndices_.size()),
                                             sentIndices_.begin()).first - idx.begin());
    if (same == idx.size()) return;
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, GLintptr(same * sizeof(uint32_t)), GLsizeiptr((idx.size() - same) * sizeof(uint32_t)),
                    idx.data() + same);
    sentIndices_.resize(std::max(sentIndices_.size(), idx.size()));
    std::copy(idx.begin() + std::ptrdiff_t(same), idx.end(), sentIndices_.begin() + std::ptrdiff_t(same));
}

std::vector<uint8_t> GlRenderer::readPixels(int& w, int& h) const {
    w = drawableW_, h = drawableH_;
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
    if (px.empty()) return px;
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    // GL's first row is the bottom one; images start at the top.
    std::vector<uint8_t> row(size_t(w) * 4);
    for (int y = 0; y < h / 2; ++y) {
        uint8_t* a = &px[size_t(y) * size_t(w) * 4];
        uint8_t* b = &px[size_t(h - 1 - y) * size_t(w) * 4];
        std::memcpy(row.data(), a, row.size());
        std::memcpy(a, b, row.size());
        std::memcpy(b, row.data(), row.size());
    }
    return px;
}

}  // namespace zest
