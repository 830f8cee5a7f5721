/*
 * Loads three networks once, lazily, from a folder, and turns frames into their inputs and their
 * outputs into boxes and maps. The detector's heads each hold class logits followed by four
 * distance distributions per cell. `decodeDetections` reads these as boxes in picture pixels, and
 * `kindMap` reads them as per-kind score maps. `look` runs the detector on the whole frame and, on
 * large frames, on four corner tiles, adding small tile boxes the frame pass missed. `Nets` is
 * created inside `nets()` under `call_once`; when loading fails it stays null, and every model
 * call returns empty or nullopt.
 */
#include "engine/analysis/subject/SubjectModels.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <system_error>

#include <opencv2/dnn.hpp>
#include <opencv2/imgproc.hpp>

namespace vantrel::subject {
namespace {

// NanoDet's training normalisation (BGR order), and U^2-Net's (RGB, on values 0 ... 1).
const cv::Scalar kDetectorMean(103.53, 116.28, 123.675), kDetectorScale(1 / 57.375, 1 / 57.12, 1 / 58.395);
const cv::Scalar kForegroundMean(0.485, 0.456, 0.406), kForegroundDeviation(0.229, 0.224, 0.225);
// The converter names the detector's outputs so, one per stride.
const std::vector<cv::String> kHeads = {"head_0", "head_1", "head_2"};

float sigmoid(float x) { return 1.0f / (1.0f + std::exp(-x)); }

// The expected distance (in bins) of one box side's distribution over `bins`
// logits, `step` floats apart.
float expectedBin(const float* logits, int bins, std::size_t step) {
    // A softmax over the bins, taking its expectation; subtracting the top logit keeps `exp` from
    // overflowing. Example: two bins with equal logits weigh 0 and 1 alike, giving 0.5 bins, which
    // the caller multiplies by the stride.
    float top = logits[0];
    for (int b = 1; b < bins; ++b) top = std::max(top, logits[b * step]);
    float sum = 0, weighted = 0;
    for (int b = 0; b < bins; ++b) {
        const float e = std::exp(logits[b * step] - top);
        sum += e;
        weighted += e * float(b);
    }
    return weighted / sum;
}

}  // namespace

// Every other label is `other`, including 9 to 13, labels above 23 and negative ones; `kindMap`
// passes raw class indices here.
Kind kindOf(int label) {
    if (label == 0) return Kind::person;
    if (label >= 1 && label <= 8) return Kind::vehicle;  // bicycle ... boat
    if (label >= 14 && label <= 23) return Kind::animal;  // bird ... giraffe
    return Kind::other;
}

// Scales `box` from a picture of `from` to a grid of `to`, flooring the top-left and ceiling the
// bottom-right so every cell the box touches is covered, then clips to the grid. Example: x 10 to
// 30 in a 100-wide picture on a 20-wide grid gives cells 2 to 6. A box wholly outside gives an
// empty rect.
cv::Rect onGrid(const cv::Rect2f& box, cv::Size from, cv::Size to) {
    const float sx = float(to.width) / float(from.width), sy = float(to.height) / float(from.height);
    const cv::Point tl(int(std::floor(box.x * sx)), int(std::floor(box.y * sy)));
    const cv::Point br(int(std::ceil(box.br().x * sx)), int(std::ceil(box.br().y * sy)));
    return cv::Rect(tl, br) & cv::Rect({}, to);
}

// Intersection over union; the floor keeps two empty boxes at 0 instead of dividing by zero.
float boxOverlap(const cv::Rect2f& a, const cv::Rect2f& b) {
    const float inter = (a & b).area();
    return inter / std::max(1e-6f, a.area() + b.area() - inter);
}

namespace {

// Whether a head output has the layout the decoding expects; its bins per box side.
int binsOf(const cv::Mat& head) {
    // Expects a 1×C×H×W float blob whose C is the class count plus four equal groups of bins.
    // Example: C equal to the class count plus 32 gives 8 bins. Any other shape returns 0, and
    // callers skip that head.
    if (head.dims != 4 || head.type() != CV_32F || head.size[0] != 1 || head.size[2] <= 0 || head.size[3] <= 0) return 0;
    const int bins = (head.size[1] - kDetectorClasses) / 4;
    return bins >= 1 && head.size[1] == kDetectorClasses + 4 * bins ? bins : 0;
}

}  // namespace

// The grid is the valid head with the most rows. Each head gives the sigmoid of its best logit
// among the kind's classes, or among all classes for `other`, in each cell. This is upsampled
// bilinearly, and the heads are merged by maximum. Returns empty when no head is valid.
cv::Mat kindMap(const std::vector<cv::Mat>& heads, Kind kind) {
    cv::Mat finest;
    for (const cv::Mat& head : heads)
        if (binsOf(head) && (finest.empty() || head.size[2] > finest.rows)) finest.create(head.size[2], head.size[3], CV_32F);
    if (finest.empty()) return {};
    // `create` leaves the buffer uninitialised, and `cv::max` below reads it.
    finest.setTo(0);
    for (const cv::Mat& head : heads) {
        if (!binsOf(head)) continue;
        const int h = head.size[2], w = head.size[3];
        const std::size_t plane = std::size_t(h) * std::size_t(w);
        // The best logit of the kind's classes in each cell, then its score.
        cv::Mat here(h, w, CV_32F, cv::Scalar(-1e30));
        float* best = here.ptr<float>();
        for (int c = 0; c < kDetectorClasses; ++c) {
            if (kind != Kind::other && kindOf(c) != kind) continue;
            // Channel-major layout: class `c`'s plane starts `c * plane` floats in.
            const float* logits = head.ptr<float>() + std::size_t(c) * plane;
            for (std::size_t i = 0; i < plane; ++i) best[i] = std::max(best[i], logits[i]);
        }
        for (std::size_t i = 0; i < plane; ++i) best[i] = sigmoid(best[i]);
        cv::resize(here, here, finest.size(), 0, 0, cv::INTER_LINEAR);
        cv::max(finest, here, finest);
    }
    return finest;
}

// Heads are on the detector's square; `sx` and `sy` map back to the picture separately because the
// input was stretched, not letterboxed.
std::vector<Detection> decodeDetections(const std::vector<cv::Mat>& heads, cv::Size picture, float minScore) {
    std::vector<Detection> found;
    const float sx = float(picture.width) / kDetectorSide, sy = float(picture.height) / kDetectorSide;
    for (const cv::Mat& head : heads) {
        const int bins = binsOf(head);
        if (!bins) continue;
        const int h = head.size[2], w = head.size[3];
        const float stride = float(kDetectorSide) / float(h);
        const std::size_t plane = std::size_t(h) * std::size_t(w);
        const float* data = head.ptr<float>();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const float* cell = data + std::size_t(y) * std::size_t(w) + std::size_t(x);
                int label = 0;
                for (int c = 1; c < kDetectorClasses; ++c)
                    if (cell[c * plane] > cell[label * plane]) label = c;
                const float score = sigmoid(cell[label * plane]);
                if (score < minScore) continue;
                float side[4];
                for (int k = 0; k < 4; ++k)
                    side[k] = expectedBin(cell + (kDetectorClasses + k * bins) * plane, bins, plane) * stride;
                const float cx = (float(x) + 0.5f) * stride, cy = (float(y) + 0.5f) * stride;
                const float left = std::max(0.0f, cx - side[0]), top = std::max(0.0f, cy - side[1]);
                const float right = std::min(float(kDetectorSide), cx + side[2]);
                const float bottom = std::min(float(kDetectorSide), cy + side[3]);
                if (right <= left || bottom <= top) continue;
                found.push_back({{left * sx, top * sy, (right - left) * sx, (bottom - top) * sy}, label, score});
            }
    }
    // The strongest of overlapping boxes of one class stands for them.
    std::sort(found.begin(), found.end(), [](const Detection& a, const Detection& b) { return a.score > b.score; });
    // Greedy suppression within one label, strongest first. Boxes of different labels over the
    // same place all survive, which `chooseSubject` relies on to mark a kind as open.
    std::vector<Detection> kept;
    for (const Detection& d : found) {
        const bool covered = std::any_of(kept.begin(), kept.end(),
                                         [&](const Detection& k) { return k.label == d.label && boxOverlap(k.box, d.box) > kSamePlace; });
        if (!covered) kept.push_back(d);
    }
    return kept;
}

// Stretches to the square ignoring aspect ratio, swaps to BGR, then applies the mean and scale per
// channel.
cv::Mat detectorInput(const cv::Mat& rgb) {
    cv::Mat resized, bgr;
    cv::resize(rgb, resized, {kDetectorSide, kDetectorSide}, 0, 0, cv::INTER_AREA);
    cv::cvtColor(resized, bgr, cv::COLOR_RGB2BGR);
    bgr.convertTo(bgr, CV_32FC3);
    cv::subtract(bgr, kDetectorMean, bgr);
    cv::multiply(bgr, kDetectorScale, bgr);
    return cv::dnn::blobFromImage(bgr);
}

cv::Mat personInput(const cv::Mat& rgb) {
    cv::Mat resized;
    cv::resize(rgb, resized, {kPersonSide, kPersonSide}, 0, 0, cv::INTER_AREA);
    // Keeps RGB order and only scales to 0 to 1, with no mean subtracted.
    return cv::dnn::blobFromImage(resized, 1.0 / 255.0);
}

cv::Mat foregroundInput(const cv::Mat& rgb) {
    cv::Mat resized, values;
    cv::resize(rgb, resized, {kForegroundSide, kForegroundSide}, 0, 0, cv::INTER_AREA);
    double brightest = 0;
    cv::minMaxLoc(resized.reshape(1), nullptr, &brightest);
    // Scales by the frame's brightest channel value rather than 255, so a dim frame is stretched
    // to reach 1; the floor of 1 keeps an all-black frame from dividing by zero.
    resized.convertTo(values, CV_32FC3, 1.0 / std::max(brightest, 1.0));
    cv::subtract(values, kForegroundMean, values);
    cv::divide(values, kForegroundDeviation, values);
    return cv::dnn::blobFromImage(values);
}

// Anything but a float blob of exactly side² values is rejected as empty, and `nets()` treats that
// as a damaged network. The clone gives the map its own data; values are clamped to 0 to 1.
cv::Mat foregroundOutput(const cv::Mat& fused) {
    if (fused.type() != CV_32F || fused.total() != std::size_t(kForegroundSide) * kForegroundSide) return {};
    cv::Mat map = cv::Mat(kForegroundSide, kForegroundSide, CV_32F, const_cast<float*>(fused.ptr<float>())).clone();
    return cv::min(cv::max(map, 0.0), 1.0);
}

// One network each; OpenCV's nets are not safe to run from two threads at once.
struct SubjectModels::Nets {
    cv::dnn::Net detector, person, foreground;
    cv::String fused;  // the foreground network's first output
    std::mutex detectorLock, personLock, foregroundLock;
};

SubjectModels::SubjectModels(std::filesystem::path folder) : folder_(std::move(folder)) {}
SubjectModels::~SubjectModels() = default;

// Reads `/proc/self/exe` and returns an empty path when that fails. It looks for
// `models/nanodet.pb` in the program's folder, its parent and its grandparent, first match
// winning. Example: `/opt/x/bin/prog` tries `/opt/x/bin/models`, `/opt/x/models` and
// `/opt/models`. It otherwise falls back to `/opt/x/share/vantrel/models`, which is returned
// whether it exists or not.
std::filesystem::path SubjectModels::besideProgram() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {};
    std::filesystem::path dir = program.parent_path();
    const std::filesystem::path installed = dir.parent_path() / "share" / "vantrel" / "models";
    for (int up = 0; up <= 2 && !dir.empty(); ++up, dir = dir.parent_path())
        if (std::filesystem::exists(dir / "models" / "nanodet.pb", error)) return dir / "models";
    return installed;
}

// A function-local static is initialised once even under concurrent first calls; the networks
// themselves load later, on first use.
const SubjectModels& SubjectModels::shared() {
    static const SubjectModels instance(besideProgram());
    return instance;
}

SubjectModels::Nets* SubjectModels::nets() const {
    // Exceptions are caught inside the once-function, so it completes normally. A failed load is
    // logged once and never retried, leaving `nets_` null for the process's life.
    std::call_once(loaded_, [this] {
        try {
            auto loaded = std::make_unique<Nets>();
            loaded->detector = cv::dnn::readNetFromTensorflow((folder_ / "nanodet.pb").string());
            loaded->person = cv::dnn::readNetFromTensorflow((folder_ / "selfie.pb").string());
            loaded->foreground = cv::dnn::readNetFromONNX((folder_ / "u2netp.onnx").string());
            if (loaded->detector.empty() || loaded->person.empty() || loaded->foreground.empty())
                throw std::runtime_error("empty network");
            // `at(0)` throws when the network has no outputs, which the catch below turns into the
            // same unavailable state.
            loaded->fused = loaded->foreground.getUnconnectedOutLayersNames().at(0);
            // A first pass each, so a graph OpenCV reads but cannot run counts as damaged.
            loaded->detector.setInput(detectorInput(cv::Mat(kDetectorSide, kDetectorSide, CV_8UC3, cv::Scalar::all(128))));
            std::vector<cv::Mat> heads;
            loaded->detector.forward(heads, kHeads);
            loaded->person.setInput(personInput(cv::Mat(kPersonSide, kPersonSide, CV_8UC3, cv::Scalar::all(128))));
            loaded->person.forward();
            loaded->foreground.setInput(foregroundInput(cv::Mat(kForegroundSide, kForegroundSide, CV_8UC3, cv::Scalar::all(128))));
            if (foregroundOutput(loaded->foreground.forward(loaded->fused)).empty()) throw std::runtime_error("foreground output");
            // Published only after all three trial passes succeed, so a partly working set is
            // never visible.
            nets_ = std::move(loaded);
        } catch (const std::exception& e) {
            std::clog << "vantrel: subject models in " << folder_.string() << " unavailable ("
                      << std::string(e.what()).substr(0, 160) << "); subjects are found without them\n";
        }
    });
    return nets_.get();
}

// Calling this triggers loading if it has not happened yet.
bool SubjectModels::available() const { return nets() != nullptr; }

// The input is built outside the lock to keep the critical section short. A detector exception
// yields nullopt rather than propagating.
std::optional<std::vector<cv::Mat>> SubjectModels::detectorHeads(const cv::Mat& rgb) const {
    Nets* n = nets();
    if (!n || rgb.empty()) return std::nullopt;
    const cv::Mat input = detectorInput(rgb);
    std::vector<cv::Mat> heads;
    try {
        const std::lock_guard lock(n->detectorLock);
        n->detector.setInput(input);
        n->detector.forward(heads, kHeads);
    } catch (const cv::Exception&) {
        return std::nullopt;
    }
    // Each head gets its own buffer after the lock is released.
    for (cv::Mat& h : heads) h = h.clone();
    return heads;
}

namespace {

constexpr float kMinScore = 0.25f;  // weaker detections are noise for any purpose here

// Whether `map` (a kind map over a picture of `picture`) sees its kind at least faintly over `box`.
bool seenThere(const cv::Mat& map, const cv::Rect2f& box, cv::Size picture) {
    // A box off the grid leaves `most` at 0.
    const cv::Rect cells = onGrid(box, picture, map.size());
    double most = 0;
    if (!cells.empty()) cv::minMaxLoc(map(cells), nullptr, &most);
    return most >= kFaintest;
}

}  // namespace

// Frames whose shorter side is under twice the detector's side get no tiles. Otherwise there are
// four corner tiles of `kTileShare` of each dimension: top-left, top-right, bottom-left,
// bottom-right.
std::vector<cv::Rect> tilesOf(cv::Size frame) {
    if (std::min(frame.width, frame.height) < 2 * kDetectorSide) return {};
    const cv::Size tile(int(frame.width * kTileShare), int(frame.height * kTileShare));
    std::vector<cv::Rect> tiles;
    for (int k = 0; k < 4; ++k) tiles.emplace_back(cv::Point(k % 2 * (frame.width - tile.width), k / 2 * (frame.height - tile.height)), tile);
    return tiles;
}

void addFromTile(Sight& sight, const cv::Rect& tile, const std::vector<Detection>& found, cv::Size frame) {
    // The width and height of the central strip two neighbouring tiles share. Example: 600-wide
    // tiles of a 1000-wide frame share 200.
    const cv::Size2f overlap(float(2 * tile.width - frame.width), float(2 * tile.height - frame.height));
    const cv::Rect2f inside(tile);
    for (Detection d : found) {
        d.box += cv::Point2f(tile.tl());
        d.inTile = true;
        // A box within a pixel of a tile side that lies inside the frame may be cut by the tile; a
        // tile side on the frame's own edge does not count.
        const bool cut = (d.box.x <= inside.x + 1 && tile.x > 0) || (d.box.y <= inside.y + 1 && tile.y > 0) ||
                         (d.box.br().x >= inside.br().x - 1 && tile.br().x < frame.width) ||
                         (d.box.br().y >= inside.br().y - 1 && tile.br().y < frame.height);
        // Measured against the new box's own area, not union. Boxes added earlier in this loop, or
        // by earlier tiles, count too, so the same object is not added twice from overlapping
        // tiles.
        const bool known = std::any_of(sight.found.begin(), sight.found.end(), [&](const Detection& f) {
            return kindOf(f.label) == kindOf(d.label) && (f.box & d.box).area() >= kSamePlace * d.box.area();
        });
        const bool small = d.box.width <= overlap.width && d.box.height <= overlap.height;
        // A tile box is kept only when it fits the overlap strip, is uncut and unknown, and the
        // whole-frame map sees its kind there at least faintly.
        if (small && !cut && !known && seenThere(sight.of(kindOf(d.label)), d.box, frame)) sight.found.push_back(d);
    }
}

// Only a failure on the whole frame gives nullopt; a failed tile is skipped. Kind maps come from
// the whole frame alone, and tile boxes are checked against them.
std::optional<Sight> SubjectModels::look(const cv::Mat& rgb) const {
    auto heads = detectorHeads(rgb);
    if (!heads) return std::nullopt;
    Sight sight{decodeDetections(*heads, rgb.size(), kMinScore), {}};
    for (Kind k : {Kind::person, Kind::animal, Kind::vehicle, Kind::other}) sight.kinds[int(k)] = kindMap(*heads, k);
    for (const cv::Rect& tile : tilesOf(rgb.size()))
        if (const auto tileHeads = detectorHeads(rgb(tile)))
            addFromTile(sight, tile, decodeDetections(*tileHeads, tile.size(), kMinScore), rgb.size());
    return sight;
}

cv::Mat SubjectModels::personMap(const cv::Mat& rgb) const {
    Nets* n = nets();
    if (!n || rgb.empty()) return {};
    const cv::Mat input = personInput(rgb);
    cv::Mat out;
    try {
        const std::lock_guard lock(n->personLock);
        n->person.setInput(input);
        out = n->person.forward().clone();
    } catch (const cv::Exception&) {
        return {};
    }
    // Output of the wrong size is rejected as empty; unlike the foreground map, values are not
    // clamped here.
    if (out.total() != std::size_t(kPersonSide) * kPersonSide) return {};
    return out.reshape(1, kPersonSide);
}

// The map is always the network's square, whatever the frame's aspect; callers resize it to their
// grid.
cv::Mat SubjectModels::foreground(const cv::Mat& rgb) const {
    Nets* n = nets();
    if (!n || rgb.empty()) return {};
    const cv::Mat input = foregroundInput(rgb);
    try {
        const std::lock_guard lock(n->foregroundLock);
        n->foreground.setInput(input);
        return foregroundOutput(n->foreground.forward(n->fused));
    } catch (const cv::Exception&) {
        return {};
    }
}

}  // namespace vantrel::subject
