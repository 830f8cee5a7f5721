#pragma once
// Still water mirrors what stands on its shore: about the shoreline the frame
// is its own reflection, turned upside down, darker, softer and broken by
// ripples. The axis of that symmetry is the water's surface, level by nature,
// so it levels the frame wherever the shore's own edge is weak, broken or
// contested by the lines of what is mirrored. Private to the horizon detector.

#include <array>
#include <optional>

#include <opencv2/core.hpp>

namespace vantrel::horizon {

// The line about which a frame mirrors itself: its tilt (counter-clockwise,
// degrees), the row where it crosses the centre column (a share of the
// height) and how well the two sides match (a correlation, at most 1);
// `halves`, the tilts the left and the right half of the width mirror about
// on their own, near that axis (a reflection's agree, a chance likeness's
// seldom).
struct MirrorLine {
    double tilt = 0, row = 0, match = 0;
    std::array<double, 2> halves{};
};

// The axis about which `grey` (the frame reduced, CV_32F, any size) mirrors
// itself within `maxTilt` degrees of level, to a tenth of a degree. Nothing
// unless the mirrored sides match well, clearly better than the same sides
// compared unmirrored (a scene alike above and below, layers, stripes,
// trunks, is alike either way; only a reflection is alike upside down), than
// at the tilts a degree to either side, and than about any other axis.
std::optional<MirrorLine> mirrorAxis(const cv::Mat& grey, double maxTilt);

}  // namespace vantrel::horizon
