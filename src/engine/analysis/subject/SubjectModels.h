#pragma once
// The trained networks of subject detection: a salient-object network (U^2-Net's
// small variant, what stands out of a frame, of any kind; ONNX), an object
// detector (NanoDet, the 80 COCO classes) and a person segmentation
// (MediaPipe's selfie model; both TensorFlow graphs the build converts), all
// placed beside the program by the build.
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
    bool inTile = false;  // found by a closer look at a tile of a large frame: small and far
};

// `box` (in the pixels of a picture of `from`) on a grid of `to` over the same picture: the
// cells it touches, clipped to the grid.
cv::Rect onGrid(const cv::Rect2f& box, cv::Size from, cv::Size to);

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

// The detector's input side and classes, the person segmentation's and the foreground network's sides.
inline constexpr int kDetectorSide = 416;
inline constexpr int kDetectorClasses = 80;
inline constexpr int kPersonSide = 256;
inline constexpr int kForegroundSide = 320;

// A large frame is looked at once more in four overlapping tiles, each this share of its
// width and height, where the whole look sees a far figure only a few cells tall.
inline constexpr double kTileShare = 0.6;
// The tiles of a frame of `frame` (none below twice the detector's side).
std::vector<cv::Rect> tilesOf(cv::Size frame);
// Adds to `sight` (the whole frame's) what the look at `tile` found (`found`, in the tile's
// pixels) that the whole look could not see: things no larger than the tiles' overlap (each
// lies whole in some tile; a larger one the whole look sees well enough), lying whole inside
// the tile where it does not end at the frame's edge, not mostly inside a box of their kind
// found already, and borne out by the whole look seeing their kind there, however faintly.
void addFromTile(Sight& sight, const cv::Rect& tile, const std::vector<Detection>& found, cv::Size frame);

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
// The foreground network's input blob of an 8-bit RGB picture: RGB at 320 x 320, divided by
// the picture's brightest value, normalised with the mean and deviation it was trained with.
cv::Mat foregroundInput(const cv::Mat& rgb);
// The salient map (320 x 320, 0 ... 1) in the network's fused output, or empty when the
// output has another shape.
cv::Mat foregroundOutput(const cv::Mat& fused);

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
    // How surely each pixel of an 8-bit RGB picture belongs to something that stands out of
    // it, 0 ... 1 (at any size; stretched onto the picture), or empty when unavailable.
    virtual cv::Mat foreground(const cv::Mat& rgb) const = 0;
};

class SubjectModels final : public Detector {
public:
    // The models in `folder` (nanodet.pb, selfie.pb, u2netp.onnx).
    explicit SubjectModels(std::filesystem::path folder);
    ~SubjectModels();

    // The models beside the program: <program dir>/models, up to two folders
    // above it (the build tree), or ../share/vantrel/models (installed).
    static const SubjectModels& shared();
    static std::filesystem::path besideProgram();

    // Whether all three networks load (loads them on the first call).
    bool available() const;

    // Head outputs of the detector on an 8-bit RGB picture, or nothing when unavailable.
    std::optional<std::vector<cv::Mat>> detectorHeads(const cv::Mat& rgb) const;
    std::optional<Sight> look(const cv::Mat& rgb) const override;
    // At 256 x 256.
    cv::Mat personMap(const cv::Mat& rgb) const override;
    // At 320 x 320.
    cv::Mat foreground(const cv::Mat& rgb) const override;

private:
    struct Nets;
    Nets* nets() const;

    std::filesystem::path folder_;
    mutable std::once_flag loaded_;
    mutable std::unique_ptr<Nets> nets_;
};

}  // namespace vantrel::subject
