#pragma once
// The main object of a frame, found without the trained networks: an attention map from
// colour contrast against the frame's borders and the spectral residual, and the object
// GrabCut cuts out of it. Private to the engine.

#include <opencv2/core.hpp>

namespace vantrel::subject {

// The main object of `rgb` (8-bit RGB), 255 on it: GrabCut seeded from the attention map,
// keeping the connected region that holds most of the salient mass (and any holding nearly
// as much, but not a stretch of ground running out of the frame beside one that stays inside
// it), grown over what differs from the ground around it, less what runs on to the frame's
// edge where the object's core does not. Empty when nothing of plausible size stands out, or
// what does is a band of the scene (a shore, a ridge, the sea, running out of the frame on
// both sides) or a broad region whose outline fades into the scene (haze, a lit slope).
cv::Mat mainObject(const cv::Mat& rgb);

}  // namespace vantrel::subject
