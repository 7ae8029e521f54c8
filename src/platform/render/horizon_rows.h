#pragma once
// Which pixel rows of a frame look clear of a band just over the horizon, so that what is drawn
// only in that band (the far hills) can be left out of them. No GL here.
#include <glm/glm.hpp>

namespace fw {

// The lowest pixel row (0 at the bottom of a frame `height` rows high) from which every row
// up looks at least `elevation` above the horizon (as the sine of the angle, the world's up
// part of the unit view direction) at every column; `height` when the top row does not.
// `tanHalfX` and `tanHalfY` are the tangents of half the field of view across and up.
int firstRowAbove(const glm::mat4& view, float tanHalfX, float tanHalfY, int height, float elevation);

}  // namespace fw
