#include "engine/analysis/subject/SubjectChain.h"

#include <algorithm>

#include <opencv2/imgproc.hpp>

#include "engine/analysis/subject/GrabCutRefinement.h"

namespace vantrel::subject {
namespace {

// The salient map's level of what the network is sure of. A region stands out where it is sure
// of at least this share of the frame: a speck, or a glow it is unsure of all over (a patch of
// sunlit ground, a cloud, a wet rock), does not. A subject over more than the last share is the
// frame itself.
constexpr float kSure = 0.9f;
constexpr double kSpeck = 0.003, kWholeFrame = 0.95;
// Below this the salient map sees nothing at all.
constexpr float kFaint = 0.1f;
// A region goes with a box when it touches it and at least this share of it lies within the
// box's reach: a region reaching far beyond is the ground it stands on.
constexpr double kMostly = 0.5;
// A person rides or drives a thing when at least this share of their box lies in its box.
constexpr float kRiding = 0.5f;

bool isThing(Kind k) { return k == Kind::animal || k == Kind::vehicle; }

bool rides(const Detection& person, const Detection& thing) {
    return kindOf(person.label) == Kind::person && isThing(kindOf(thing.label)) &&
           (person.box & thing.box).area() >= kRiding * person.box.area();
}

// The regions that stand out; labels from 1, 0 elsewhere. Parts are joined where the network
// still half sees them (a bee's body beside its head) and kept where it sees them standing out.
int standingOut(const cv::Mat& foreground, cv::Mat& labels) {
    const int n = cv::connectedComponents(foreground > kStandsOut / 2, labels, 8, CV_32S);
    std::vector<int> sure(std::size_t(n), 0);
    for (int y = 0; y < labels.rows; ++y) {
        const int* l = labels.ptr<int>(y);
        const float* f = foreground.ptr<float>(y);
        for (int x = 0; x < labels.cols; ++x) sure[std::size_t(l[x])] += f[x] >= kSure;
    }
    const double least = kSpeck * double(foreground.total());
    for (int k = 1; k < n; ++k)
        if (sure[std::size_t(k)] < least) labels.setTo(0, labels == k);
    labels.setTo(0, foreground <= kStandsOut);
    return n;
}

// Whether `part` (255) runs from one side of the frame to the other without reaching its top
// or bottom: a band of the scene (a range of hills, a shore), not a thing in it.
bool isBand(const cv::Mat& part) {
    const auto reaches = [&](const cv::Mat& edge) { return cv::countNonZero(edge) > 0; };
    return reaches(part.col(0)) && reaches(part.col(part.cols - 1)) && !reaches(part.row(0)) && !reaches(part.row(part.rows - 1));
}

// Whether the detector sees something there: a box over it, or its map of any class at least
// faintly somewhere in it (a thing it has no class for, a flower, a rocket, still stirs some
// of its cells; a mass of cloud or a mountainside none).
bool seenAsAThing(const Evidence& e, const cv::Mat& part) {
    for (const Detection& d : e.sight.found)
        if (cv::countNonZero(part(onGrid(d.box, e.picture, part.size())))) return true;
    const cv::Mat& anything = e.sight.of(Kind::other);
    if (anything.empty()) return false;
    cv::Mat map;
    cv::resize(anything, map, part.size(), 0, 0, cv::INTER_LINEAR);
    double most = 0;
    cv::minMaxLoc(map, nullptr, &most, nullptr, nullptr, part);
    return most >= kFaintest;
}

bool reachesTheEdge(const cv::Mat& part) {
    return cv::countNonZero(part.row(0)) || cv::countNonZero(part.row(part.rows - 1)) || cv::countNonZero(part.col(0)) ||
           cv::countNonZero(part.col(part.cols - 1));
}

// The parts of `region` the salient map is sure of that stand wholly inside the frame. Beside
// animals or vehicles, a region reaching far beyond their boxes is more of them that the
// detector missed (a swan beside the cygnets it boxed, a herd) joined by their ground (a
// reflection, a lawn, a branch): the ground runs out of the frame, the animals do not.
cv::Mat standingApart(const cv::Mat& region, const cv::Mat& foreground) {
    cv::Mat labels, kept = cv::Mat::zeros(region.size(), CV_8U);
    const int n = cv::connectedComponents(region & (foreground >= kSure), labels, 8, CV_32S);
    for (int k = 1; k < n; ++k) {
        const cv::Mat part = labels == k;
        if (!reachesTheEdge(part) && cv::countNonZero(part) >= kSpeck * double(part.total())) kept |= part;
    }
    return kept;
}

// The subject of the chosen boxes: the person segmentation within the boxes' reach, and the
// foreground regions touching either that lie mostly within it (or, beside animals and
// vehicles, their parts standing apart).
cv::Mat ofTheBoxes(const Evidence& e, const std::vector<Detection>& boxes, const cv::Mat& regions, int count, bool things) {
    const cv::Size grid = e.foreground.size();
    cv::Mat inBoxes = cv::Mat::zeros(grid, CV_8U), reach = inBoxes.clone();
    for (const Detection& d : boxes) {
        inBoxes(onGrid(d.box, e.picture, grid)).setTo(255);
        reach(onGrid(enlarged(d.box, kBoxMargin), e.picture, grid)).setTo(255);
    }
    cv::Mat subject = e.people.empty() ? cv::Mat::zeros(grid, CV_8U) : regionsTouching(e.people > kStandsOut, inBoxes) & reach;
    const cv::Mat anchor = inBoxes | subject;
    for (int k = 1; k < count; ++k) {
        const cv::Mat part = regions == k;
        const int area = cv::countNonZero(part);
        if (!area || !cv::countNonZero(part & anchor)) continue;
        if (cv::countNonZero(part & reach) >= kMostly * area) subject |= part;
        else if (things) subject |= standingApart(part, e.foreground);
    }
    // An instance the salient map sees only faintly (far off, half hidden by another) is what
    // it sees in its box at half its own peak there; where it sees nothing, nothing is cut.
    for (const Detection& d : boxes) {
        const cv::Rect b = onGrid(d.box, e.picture, grid);
        if (b.empty() || cv::countNonZero(subject(b))) continue;
        double peak = 0;
        cv::minMaxLoc(e.foreground(b), nullptr, &peak);
        if (peak < kFaint) continue;
        cv::Mat here = subject(b);
        here.setTo(255, e.foreground(b) >= kStandsOut * peak);
    }
    return subject;
}

// Without a clear sight of a person, an animal or a vehicle: every region that stands out as
// a thing, where the detector sees something.
cv::Mat ofTheForeground(const Evidence& e, const cv::Mat& regions, int count) {
    cv::Mat subject = cv::Mat::zeros(regions.size(), CV_8U);
    for (int k = 1; k < count; ++k) {
        const cv::Mat part = regions == k;
        if (cv::countNonZero(part) && !isBand(part) && seenAsAThing(e, part)) subject |= part;
    }
    return subject;
}

}  // namespace

cv::Rect2f enlarged(const cv::Rect2f& b, float by) {
    return {b.x - b.width * by, b.y - b.height * by, b.width * (1 + 2 * by), b.height * (1 + 2 * by)};
}

std::vector<Detection> withRiders(const Choice& choice, const std::vector<Detection>& found) {
    std::vector<Detection> boxes = choice.boxes;
    for (const Detection& other : found) {
        if (kindOf(other.label) == choice.kind || other.score < kClearScore / 2) continue;
        const bool joins = std::any_of(choice.boxes.begin(), choice.boxes.end(),
                                       [&](const Detection& c) { return rides(c, other) || rides(other, c); });
        if (joins) boxes.push_back(other);
    }
    return boxes;
}

std::optional<Cut> chainedSubject(const Evidence& e, const std::optional<Choice>& choice) {
    if (e.foreground.empty()) return std::nullopt;
    cv::Mat regions;
    const int count = standingOut(e.foreground, regions);
    cv::Mat subject;
    Kind kind = Kind::other;
    if (choice) {
        subject = ofTheBoxes(e, withRiders(*choice, e.sight.found), regions, count, isThing(choice->kind));
        if (!choice->kindOpen) kind = choice->kind;
    }
    if (!cv::countNonZero(subject)) {
        subject = ofTheForeground(e, regions, count);
        kind = Kind::other;
    }
    subject = fillHoles(subject, kPoreShare * double(subject.total()));
    if (!cv::countNonZero(subject) || coverage(subject) > kWholeFrame) return std::nullopt;
    return Cut{subject, kind};
}

}  // namespace vantrel::subject
