#pragma once
// The subject of a frame from what the trained networks see, in three steps, each on the
// mask's grid. Private to the engine.
// 1. Foreground: the regions of the salient map that stand out, of any kind.
// 2. People: where the detector sees people, the person segmentation (on crops around them),
//    joined with the foreground regions that touch them, so a figure is never cut by a crop's
//    side nor lost where the salient map is weak; a thing a person rides or drives comes too.
// 3. Things: the detector's boxes say which foreground regions are things, and every instance
//    of a kind (a cub, a second car, a herd); they are evidence, not the cut.
// Where nothing stands out and no person, animal or vehicle is seen clearly: none.

#include <optional>

#include <opencv2/core.hpp>

#include "engine/analysis/subject/SubjectChoice.h"
#include "engine/analysis/subject/SubjectModels.h"

namespace vantrel::subject {

// The salient map's level of what stands out.
inline constexpr float kStandsOut = 0.5f;
// Room around a box, a share of its size, for a limb, a head or a tail it missed.
inline constexpr float kBoxMargin = 0.25f;

struct Evidence {
    cv::Mat foreground;  // the salient map on the mask's grid, 0 ... 1
    Sight sight;         // boxes in the pixels of a picture of `picture`
    cv::Size picture;
    cv::Mat people;  // the person segmentation on the mask's grid, 0 ... 1; empty when none was made
};

struct Cut {
    cv::Mat subject;  // 255 on the subject, on the mask's grid
    Kind kind = Kind::other;
};

// The chosen boxes with what goes with them: the thing a chosen person rides or drives, the
// person riding or driving a chosen thing.
std::vector<Detection> withRiders(const Choice& choice, const std::vector<Detection>& found);

// The subject the evidence shows (`choice`: the detector's, when it sees a person, an animal
// or a vehicle clearly), or none.
std::optional<Cut> chainedSubject(const Evidence& evidence, const std::optional<Choice>& choice);

// `box` grown by `by` of its size on each side.
cv::Rect2f enlarged(const cv::Rect2f& box, float by);

}  // namespace vantrel::subject
