#include "engine/analysis/subject/SubjectChoice.h"

#include <algorithm>
#include <cmath>

namespace vantrel::subject {
namespace {

// A box smaller than this share of the picture the detector looked at (the frame, or a tile
// of it) is a detail of the scene, not its subject.
constexpr double kMinArea = 0.002;
// A companion narrower and lower than this share of the subject's box, touching none of the
// group, is a detail of the scene too (a passer-by far behind).
constexpr double kNearly = 0.4;
// How much a box at a corner counts against one at the centre.
constexpr double kOffCentre = 0.5;
// A box of another kind over the same place and scored within this margin
// leaves the kind of the thing there open.
constexpr float kKindMargin = 0.2f;

bool touch(const cv::Rect2f& a, const cv::Rect2f& b) { return (a & b).area() > 0; }

bool large(const Detection& d, cv::Size picture) {
    const double looked = d.inTile ? kTileShare * kTileShare : 1.0;
    return d.box.area() >= kMinArea * looked * double(picture.width) * picture.height;
}

// How much a detection stands out in a picture of `picture`.
double prominence(const Detection& d, cv::Size picture) {
    const double area = double(d.box.area()) / (double(picture.width) * picture.height);
    const double dx = (d.box.x + d.box.width / 2.0) / picture.width - 0.5;
    const double dy = (d.box.y + d.box.height / 2.0) / picture.height - 0.5;
    const double offCentre = std::hypot(dx, dy) / std::hypot(0.5, 0.5);
    return d.score * std::sqrt(std::max(area, 0.0)) * (1.0 - kOffCentre * offCentre);
}

}  // namespace

std::optional<Choice> chooseSubject(const std::vector<Detection>& found, cv::Size picture) {
    if (picture.width <= 0 || picture.height <= 0) return std::nullopt;
    std::vector<std::pair<double, Detection>> clear;
    for (const Detection& d : found)
        if (kindOf(d.label) != Kind::other && d.score >= kClearScore && large(d, picture))
            clear.emplace_back(prominence(d, picture), d);
    if (clear.empty()) return std::nullopt;
    std::sort(clear.begin(), clear.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    const Detection& best = clear.front().second;
    Choice choice{kindOf(best.label), {}, false};
    choice.kindOpen = std::any_of(found.begin(), found.end(), [&](const Detection& d) {
        return kindOf(d.label) != choice.kind && d.score >= best.score - kKindMargin && boxOverlap(d.box, best.box) >= kSamePlace;
    });
    // Companions. Once the subject's kind is clear, the other boxes of that kind (people with
    // people, any animal with animals) join it at a lower floor: half the subject's score, and
    // never below half the clear score. The detector scores the members of a group lower than a
    // lone figure, as they overlap and hide one another, and reads the young of a herd as
    // another animal (a cub as a calf); beside a clearly seen one, a box of the same kind at
    // that floor is a companion far more often than a false sighting, and a frame's subject is
    // every one of them. A box that is small beside the subject and touches none of the group
    // stays a detail of the scene.
    const float least = std::max(kClearScore / 2, best.score / 2);
    std::vector<Detection> others;
    for (const Detection& d : found)
        if (kindOf(d.label) == choice.kind && d.score >= least && large(d, picture) && d.box != best.box)
            others.push_back(d);
    std::sort(others.begin(), others.end(), [](const Detection& a, const Detection& b) { return a.score > b.score; });
    choice.boxes.push_back(best);
    for (bool grew = true; grew;) {
        grew = false;
        for (auto it = others.begin(); it != others.end(); ++it) {
            const bool comparable = std::max(it->box.width / best.box.width, it->box.height / best.box.height) >= kNearly;
            if (comparable || std::any_of(choice.boxes.begin(), choice.boxes.end(), [&](const Detection& m) { return touch(m.box, it->box); })) {
                choice.boxes.push_back(*it);
                others.erase(it);
                grew = true;
                break;
            }
        }
    }
    return choice;
}

}  // namespace vantrel::subject
