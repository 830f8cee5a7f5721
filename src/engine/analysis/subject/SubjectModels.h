#pragma once
// The trained networks of subject detection: an object detector (NanoDet,
// the 80 COCO classes) and a person segmentation (MediaPipe's selfie model),
// both TensorFlow graphs the build converts and places beside the program.
// Loaded once, on first use; when a file is missing or damaged every call
// answers "not available" and subjects are found without them.

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include <opencv2/core.hpp>

namespace vantrel::subject {

// What a detection is, as far as choosing a subject goes.
enum class Kind { person, animal, vehicle, other };

struct Detection {
    cv::Rect2f box;  // in the picture's pixels
    int label = 0;   // COCO class, 0 = person
    float score = 0;
};

Kind kindOf(int label);

// How much two boxes overlap: their intersection over their union, 0 ... 1.
float boxOverlap(const cv::Rect2f& a, const cv::Rect2f& b);
// Boxes overlapping more than this (or one lying this much inside another) are over the same place.
inline constexpr float kSamePlace = 0.5f;

// What the detector sees in a picture: its boxes, and for each kind a coarse map
// over the whole picture (the detector's finest grid) of how surely it sees a
// thing of that kind there (for `other`, a thing of any class), 0 ... 1; a map
// may be empty.
struct Sight {
    std::vector<Detection> found;
    cv::Mat kinds[4];  // person, animal, vehicle, anything
    const cv::Mat& of(Kind kind) const { return kinds[int(kind)]; }
};

// The detector's faintest sight of a thing: a score (of any class) below it in
// every cell of a place is nothing seen there.
inline constexpr double kFaintest = 0.1;

// The detector's input side and classes, the person segmentation's side.
inline constexpr int kDetectorSide = 416;
inline constexpr int kDetectorClasses = 80;
inline constexpr int kPersonSide = 256;

// The detections in the detector's head outputs (one per stride, each
// [1, classes + 4 x bins, h, w]: class logits, then per box side left, top,
// right, bottom a distribution over the bins, in strides), scaled onto a
// picture of `picture`, above `minScore`, overlaps suppressed per class.
std::vector<Detection> decodeDetections(const std::vector<cv::Mat>& heads, cv::Size picture, float minScore);

// How surely the detector's head outputs see `kind` (`other`: any class) in each
// cell, the best of its classes, each stride brought onto the finest grid and the
// surest kept.
cv::Mat kindMap(const std::vector<cv::Mat>& heads, Kind kind);

// The detector's input blob of an 8-bit RGB picture (BGR, normalised, 416 x 416).
cv::Mat detectorInput(const cv::Mat& rgb);
// The person segmentation's input blob of an 8-bit RGB picture (RGB / 255, 256 x 256).
cv::Mat personInput(const cv::Mat& rgb);

// The detector and the person segmentation as the engine asks them; the
// trained networks answer, and tests plant their own.
class Detector {
public:
    virtual ~Detector() = default;
    // What the detector sees on an 8-bit RGB picture, or nothing when unavailable.
    virtual std::optional<Sight> look(const cv::Mat& rgb) const = 0;
    // How likely each pixel of an 8-bit RGB picture shows a person, 0 ... 1
    // (at any size; stretched onto the picture), or empty when unavailable.
    virtual cv::Mat personMap(const cv::Mat& rgb) const = 0;
};

class SubjectModels final : public Detector {
public:
    // The models in `folder` (nanodet.pb, selfie.pb).
    explicit SubjectModels(std::filesystem::path folder);
    ~SubjectModels();

    // The models beside the program: <program dir>/models, up to two folders
    // above it (the build tree), or ../share/vantrel/models (installed).
    static const SubjectModels& shared();
    static std::filesystem::path besideProgram();

    // Whether both networks load (loads them on the first call).
    bool available() const;

    // Head outputs of the detector on an 8-bit RGB picture, or nothing when unavailable.
    std::optional<std::vector<cv::Mat>> detectorHeads(const cv::Mat& rgb) const;
    // The detections on an 8-bit RGB picture, or nothing when unavailable.
    std::optional<std::vector<Detection>> detect(const cv::Mat& rgb) const;
    std::optional<Sight> look(const cv::Mat& rgb) const override;
    // At 256 x 256.
    cv::Mat personMap(const cv::Mat& rgb) const override;

private:
    struct Nets;
    Nets* nets() const;

    std::filesystem::path folder_;
    mutable std::once_flag loaded_;
    mutable std::unique_ptr<Nets> nets_;
};

}  // namespace vantrel::subject
