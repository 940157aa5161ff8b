#pragma once
// Where the game is drawn in a window: the whole drawable while its aspect is between 4:3 and
// 21:9, else the largest centred area of the nearest of those two aspects, black bars around it.

namespace zest {

struct Letterbox {
    int x = 0, y = 0, width = 0, height = 0;  ///< pixels, from the lower-left corner of the drawable

    static constexpr float kNarrowest = 4.0f / 3.0f;
    static constexpr float kWidest = 21.0f / 9.0f;

    static Letterbox fit(int drawableWidth, int drawableHeight) {
        Letterbox b{0, 0, drawableWidth, drawableHeight};
        if (drawableWidth <= 0 || drawableHeight <= 0) return b;
        float aspect = float(drawableWidth) / float(drawableHeight);
        if (aspect > kWidest) {
            b.width = int(float(drawableHeight) * kWidest + 0.5f);
            b.x = (drawableWidth - b.width) / 2;
        } else if (aspect < kNarrowest) {
            b.height = int(float(drawableWidth) / kNarrowest + 0.5f);
            b.y = (drawableHeight - b.height) / 2;
        }
        return b;
    }
    /// The largest centred part of this area with the aspect of `contentWidth` × `contentHeight`
    /// (a world whose screen has another aspect, a watched game's, is shown at its own): this area
    /// itself when the content has no size or the same aspect to a pixel.
    Letterbox fitted(int contentWidth, int contentHeight) const {
        if (contentWidth <= 0 || contentHeight <= 0 || width <= 0 || height <= 0) return *this;
        Letterbox b = *this;
        const double content = double(contentWidth) / double(contentHeight);
        if (content > double(width) / double(height)) {
            b.height = int(double(width) / content + 0.5);
            b.y = y + (height - b.height) / 2;
        } else {
            b.width = int(double(height) * content + 0.5);
            b.x = x + (width - b.width) / 2;
        }
        return b;
    }
    /// A point of the drawable (origin bottom left) in the game area's pixels.
    void toGame(float& px, float& py) const { px -= float(x), py -= float(y); }
};

}  // namespace zest
