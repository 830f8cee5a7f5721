#include "engine/analysis/subject/SubjectSegmentationEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

#include <opencv2/imgproc.hpp>

#include "engine/analysis/subject/GrabCutRefinement.h"
#include "engine/analysis/subject/ObjectSubject.h"
#include "engine/analysis/subject/SubjectChain.h"
#include "engine/analysis/subject/SubjectChoice.h"
#include "engine/analysis/subject/SubjectModels.h"
#include "engine/core/Context.h"
#include "engine/filters/Downscale.h"

namespace vantrel {
namespace {

constexpr int kMinFrameSide = 10;
// A crop for the person segmentation reaches this share of its group's box beyond it on each side.
constexpr float kPersonMargin = 0.25f;

cv::Rect enlarged(const cv::Rect2f& b, float by) { return cv::Rect(subject::enlarged(b, by)); }

// The person map of the people in `boxes` (on `rgb`), at `size`. Each group of touching boxes
// is segmented on one crop, squared up and reaching beyond the group, so the segmentation sees
// whole figures side by side at the size it knows them; a crop over more than half the frame
// is the frame. What a crop's side cuts off, the salient regions touching the figure bring
// back. Empty when the segmentation is unavailable.
cv::Mat peopleMap(const subject::Detector& detector, const cv::Mat& rgb, const std::vector<subject::Detection>& boxes, cv::Size size) {
    const cv::Rect frame({}, rgb.size());
    std::vector<cv::Rect> groups;
    for (const subject::Detection& d : boxes) {
        if (subject::kindOf(d.label) != subject::Kind::person) continue;
        cv::Rect group = cv::Rect(d.box) & frame;
        // Merge every group this box's neighbourhood touches.
        for (auto it = groups.begin(); it != groups.end();)
            if ((enlarged(cv::Rect2f(*it), kPersonMargin) & enlarged(cv::Rect2f(group), kPersonMargin)).area() > 0) {
                group |= *it;
                it = groups.erase(it);
            } else {
                ++it;
            }
        if (!group.empty()) groups.push_back(group);
    }
    cv::Mat people = cv::Mat::zeros(size, CV_32F);
    for (const cv::Rect& group : groups) {
        cv::Rect crop = enlarged(cv::Rect2f(group), kPersonMargin);
        const int side = std::max(crop.width, crop.height);
        crop = cv::Rect((crop.tl() + crop.br()) / 2 - cv::Point(side / 2, side / 2), cv::Size(side, side)) & frame;
        if (crop.area() * 2 > frame.area()) crop = frame;
        const cv::Mat map = detector.personMap(rgb(crop));
        if (map.empty()) return {};
        const cv::Rect onMask = subject::onGrid(crop, rgb.size(), size);
        if (onMask.empty()) continue;
        cv::Mat fitted;
        cv::resize(map, fitted, onMask.size(), 0, 0, cv::INTER_LINEAR);
        cv::Mat here = people(onMask);
        cv::max(here, fitted, here);
    }
    return people;
}

SubjectSegmentationEngine::Mask softMask(const cv::Mat& rgb, const cv::Mat& foreground, SubjectSegmentationEngine::Found found) {
    return {foreground.cols, foreground.rows, subject::feathered(foreground, rgb), found};
}

}  // namespace

SubjectSegmentationEngine::SubjectSegmentationEngine() : detector_(&subject::SubjectModels::shared()) {}

const SubjectSegmentationEngine& SubjectSegmentationEngine::shared() {
    static const SubjectSegmentationEngine instance;
    return instance;
}

cv::Size SubjectSegmentationEngine::workingSize(int width, int height) {
    const int m = std::max(width, height);
    const double s = m > kWorkingLongSide ? double(kWorkingLongSide) / double(m) : 1.0;
    if (s >= 0.999) return {width, height};
    return {std::max(1, int(std::lround(width * s))), std::max(1, int(std::lround(height * s)))};
}

std::optional<cv::Mat> SubjectSegmentationEngine::workingCopy(const Image& frame) {
    const Rect e = frame.extent();
    if (!e.isFinite() || e.width <= 0 || e.height <= 0 || e.width > INT32_MAX || e.height > INT32_MAX) return std::nullopt;
    const cv::Size size = workingSize(int(e.width), int(e.height));
    // Averaged in working values as the strips arrive (in parallel), then
    // encoded: far cheaper than encoding every pixel of a full scan.
    const Context context;
    auto reduced = renderDownscaled(context, frame, {size.width, size.height});
    if (!reduced) return std::nullopt;
    RenderOptions options;
    options.space = OutputSpace::sRGB;
    const auto bitmap = context.makeBitmap(Image::fromBuffer(std::move(*reduced)), std::nullopt, options);
    if (!bitmap || bitmap->width != size.width || bitmap->height != size.height) return std::nullopt;
    const cv::Mat rgba(size, CV_8UC4, const_cast<std::uint8_t*>(bitmap->pixels.data()));
    cv::Mat rgb;
    cv::cvtColor(rgba, rgb, cv::COLOR_RGBA2RGB);
    return rgb;
}

std::optional<SubjectSegmentationEngine::Mask> SubjectSegmentationEngine::segmentWorking(const cv::Mat& rgb) const {
    const cv::Size maskSize = analysis::sizeForLongSide(rgb.cols, rgb.rows, kMaskLongSide);
    cv::Mat small;
    cv::resize(rgb, small, maskSize, 0, 0, cv::INTER_AREA);
    if (!detector_) return withoutDetector(small);
    // The salient map and the detector's look are independent: they run side by side.
    auto salient = std::async(std::launch::async, [&] { return detector_->foreground(rgb); });
    const auto sight = detector_->look(rgb);
    subject::Evidence evidence{salient.get(), sight.value_or(subject::Sight{}), rgb.size(), {}};
    if (!sight || evidence.foreground.empty()) return withoutDetector(small);
    cv::resize(evidence.foreground, evidence.foreground, maskSize, 0, 0, cv::INTER_LINEAR);
    const auto choice = subject::chooseSubject(sight->found, rgb.size());
    // Where the detector nearly as surely sees another kind there, the person segmentation (which
    // takes a cat's face for a person's as readily) is no evidence.
    if (choice && choice->kind == subject::Kind::person && !choice->kindOpen)
        evidence.people = peopleMap(*detector_, rgb, subject::withRiders(*choice, sight->found), maskSize);
    const auto cut = subject::chainedSubject(evidence, choice);
    if (!cut) return std::nullopt;
    const Found found = cut->kind == subject::Kind::person   ? Found::person
                        : cut->kind == subject::Kind::animal ? Found::animal
                                                             : Found::object;
    return softMask(small, cut->subject, found);
}

std::optional<SubjectSegmentationEngine::Mask> SubjectSegmentationEngine::withoutDetector(const cv::Mat& small) {
    const cv::Mat object = subject::mainObject(small);
    if (object.empty()) return std::nullopt;
    return softMask(small, object, Found::object);
}

std::optional<SubjectSegmentationEngine::Mask> SubjectSegmentationEngine::segment(const RgbaView& frame) const {
    if (frame.empty() || frame.width <= kMinFrameSide || frame.height <= kMinFrameSide) return std::nullopt;
    const cv::Mat source = analysis::wrap(frame);
    return segmentWorking(analysis::rgbAtSize(source, workingSize(frame.width, frame.height)));
}

std::future<std::optional<Image>> SubjectSegmentationEngine::generateMask(Image frame) const {
    auto subject = generateSubject(std::move(frame));
    return std::async(std::launch::deferred, [subject = std::move(subject)]() mutable noexcept -> std::optional<Image> {
        auto found = subject.get();
        if (!found) return std::nullopt;
        return std::move(found->mask);
    });
}

std::future<std::optional<SubjectSegmentationEngine::Subject>> SubjectSegmentationEngine::generateSubject(Image frame) const {
    auto work = [engine = this, frame = std::move(frame)]() noexcept -> std::optional<Subject> {
        try {
            const Rect e = frame.extent();
            if (!e.isFinite() || e.width <= kMinFrameSide || e.height <= kMinFrameSide) return std::nullopt;
            if (e.width > INT32_MAX || e.height > INT32_MAX) return std::nullopt;
            const auto working = workingCopy(frame);
            if (!working) return std::nullopt;
            const auto mask = engine->segmentWorking(*working);
            if (!mask) return std::nullopt;
            // Stored as a grey working image without any transfer curve.
            PixelBuffer buffer(Rect{0, 0, mask->width, mask->height});
            float* out = buffer.data();
            for (float m : mask->values) {
                out[0] = out[1] = out[2] = m;
                out[3] = 1.0f;
                out += 4;
            }
            return Subject{fitMask(Image::fromBuffer(std::move(buffer)), e)};
        } catch (...) {
            return std::nullopt;  // out of memory and the like: no mask, never a hang
        }
    };
    try {
        return std::async(std::launch::async, std::move(work));
    } catch (...) {
        std::promise<std::optional<Subject>> none;
        none.set_value(std::nullopt);
        return none.get_future();
    }
}

Image SubjectSegmentationEngine::fitMask(const Image& mask, const Rect& target) {
    const Rect m = mask.extent();
    if (m.isEmpty() || !m.isFinite()) return mask;
    const double sx = double(target.width) / double(m.width), sy = double(target.height) / double(m.height);
    const AffineTransform fit{sx, 0, 0, sy, double(target.x) - sx * double(m.x), double(target.y) - sy * double(m.y)};
    return mask.clampedToExtent().transformed(fit).cropped(target);
}

}  // namespace vantrel
