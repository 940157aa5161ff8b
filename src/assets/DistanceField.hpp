#pragma once
// Signed distances from a coverage mask (0..1 per texel): negative inside, in texels, exact
// Euclidean distances between texel centres (two passes of the 1D lower-envelope transform) with
// edge texels refined by their coverage. Used for glyph atlases and for outlines of titles.
#include <vector>

namespace zest::art {

std::vector<float> signedDistance(const std::vector<float>& coverage, int width, int height);

}  // namespace zest::art
