#include "engine/analysis/horizon/Reflection.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "engine/analysis/horizon/RecedingLines.h"

namespace vantrel::horizon {
namespace {

// The copies: this many columns, blurred more down than across, so that the
// ripples (thin streaks along the water) and the reflection's smear down the
// fall of the water average out while a ridge's outline, a shore's trees and
// their reflections stay. The coarse copy is searched at every tilt, the
// finer one reads the tilt found there.
constexpr int kCoarseWidth = 128, kFineWidth = 256;
constexpr double kBlurAcross = 0.7, kBlurDown = 1.5;
constexpr double kCoarseTiltStep = 1.0, kFineTiltStep = 0.1;

// The two sides are compared from this share of the height off the axis (the
// shoreline itself, its own bright or dark seam, is not mirrored) out to this
// share, and over at least this share: a reflection shows over a band of the
// water, not a sliver at the frame's edge.
constexpr double kNearest = 0.015, kFarthest = 0.25, kMinReach = 0.15;
// What is mirrored must have shape: the tone changes on either side by at
// least this many grey levels a pixel (root mean square) along the axis; a
// calm sky over calm water mirrors nothing one could tell.
constexpr double kMinStructure = 0.4;

// A reflection matches its shore this well at least: ripples, the water's
// own tone, a softer copy and an island or reeds breaking it over part of the
// width keep a real lake's well below 1 (a calm one in the photographs held
// for `make quality` matches by 0.4 to 0.95).
constexpr double kMinMatch = 0.3;
// Compared unmirrored (at the best shift), the same two sides match at most
// this share as well: the water's darkening and loss of contrast leave the
// match unchanged, while a scene alike the right way up (layers of hills,
// stripes, trunks) is alike about any row.
constexpr double kUnmirroredShare = 0.5;
// Either half of the frame's width matches at least this share as well.
constexpr double kHalfShare = 0.6;
// A reflection pins its tilt: a degree off it, the two sides no longer meet
// at the far columns and the match falls by this share of itself at least. A
// scene that mirrors about as well about a line this many degrees away, or
// about one of the same tilt this share of the height away (waves, courses of
// a wall), mirrors by chance.
constexpr double kAsideTilt = 1.0, kAsideDrop = 0.12, kRivalTilt = 3.0, kOtherAxis = 0.05;

// How the tone of `grey`, reduced to `width` columns and blurred, changes
// down its rows (half the difference of the rows below and above), stored
// column by column: each column of the copy is a row of the result.
cv::Mat rowChanges(const cv::Mat& grey, int width) {
    const int w = std::min(grey.cols, width);
    const int h = std::max(8, int(std::lround(double(grey.rows) * w / grey.cols)));
    cv::Mat small, dy(h, w, CV_32F, cv::Scalar(0));
    cv::resize(grey, small, cv::Size(w, h), 0, 0, cv::INTER_AREA);
    cv::GaussianBlur(small, small, cv::Size(0, 0), kBlurAcross, kBlurDown, cv::BORDER_REPLICATE);
    cv::subtract(small.rowRange(2, h), small.rowRange(0, h - 2), dy.rowRange(1, h - 1));
    dy *= 0.5;
    return dy.t();
}

// Which columns of a copy are compared, and how the rows below the axis are
// paired with those above: mirrored (each row above with the row as far
// below, the way up turned, so that a change down the scene is one up the
// water) or unmirrored (the band below laid on the band above as it stands,
// moved down by `shift` rows, at most half the band).
struct Pairing {
    bool mirrored = true;
    int shift = 0;
    double from = 0, to = 1;  // shares of the width
    double minReach = kMinReach;
};

// How well the two sides of the axis of `tilt` through `row` (pixels of
// `columns`, at its centre column) match: the correlation, over the band
// either side, of how the tone changes, along the axis (each row's own mean
// taken out: water is darker than what it mirrors, and a line straight across
// the frame says nothing of where it is mirrored). A point is paired with its
// image square to the axis, which on a turned frame lies in another column
// (paired down the column, a leafy shore turned 8 degrees no longer matches
// its reflection). 0 where too little of the band lies in the frame or
// nothing on it has shape.
double matchAt(const cv::Mat& columns, double tilt, double row, const Pairing& pairing = {}, double* contrast = nullptr) {
    const int h = columns.cols, x0 = int(pairing.from * columns.rows), x1 = int(pairing.to * columns.rows), w = x1 - x0;
    const double cx = 0.5 * (columns.rows - 1), t = std::tan(radians(tilt));
    const int nearest = std::max(1, int(std::lround(kNearest * h)));
    // Where the axis crosses each column: the row above it and how far on.
    struct Crossing {
        int y0;
        float f;
    };
    std::vector<Crossing> at;
    std::vector<int> room;
    for (int x = x0; x < x1; ++x) {
        const double y = row - (x - cx) * t;
        const int y0 = int(std::floor(y));
        at.push_back({y0, float(y - y0)});
        room.push_back(std::min(y0, h - 2 - y0));
    }
    // The band reaches as far as it lies in the frame at half the columns.
    std::nth_element(room.begin(), room.begin() + w / 2, room.end());
    const int reach = std::min(int(kFarthest * h), room[std::size_t(w / 2)]);
    if (reach < pairing.minReach * h || reach <= nearest || 2 * std::abs(pairing.shift) > reach) return 0.0;
    double ab = 0, aa = 0, bb = 0, count = 0;
    for (int d = nearest; d <= reach; ++d) {
        double sa = 0, sb = 0, sab = 0, saa = 0, sbb = 0;
        int n = 0;
        const int down = pairing.mirrored ? d : nearest + reach - d + pairing.shift;
        // A point and its image, either side of the column where the axis crosses.
        const int aside = pairing.mirrored ? int(std::lround(d * std::sin(radians(tilt)))) : 0;
        for (int x = x0; x < x1; ++x) {
            const auto [y0, f] = at[std::size_t(x - x0)];
            if (y0 - d < 0 || y0 + std::max(d, down) + 1 >= h) continue;
            if (x - std::abs(aside) < 0 || x + std::abs(aside) >= columns.rows) continue;
            const float g = 1.0f - f;
            const float* above = columns.ptr<float>(x - aside);
            const float* below = columns.ptr<float>(x + aside);
            const float up = above[y0 - d] * g + above[y0 - d + 1] * f;
            const float a = pairing.mirrored ? -up : up;
            const float b = below[y0 + down] * g + below[y0 + down + 1] * f;
            sa += a, sb += b, sab += double(a) * b, saa += double(a) * a, sbb += double(b) * b;
            ++n;
        }
        if (2 * n < w) continue;
        ab += sab - sa * sb / n;
        aa += saa - sa * sa / n;
        bb += sbb - sb * sb / n;
        count += n;
    }
    if (count <= 0 || std::sqrt(aa / count) < kMinStructure || std::sqrt(bb / count) < kMinStructure) return 0.0;
    if (contrast) *contrast = std::sqrt(bb / aa);
    return ab / std::sqrt(aa * bb);
}

// How well the two sides of `line` match unmirrored, at the best shift.
double unmirroredMatch(const cv::Mat& columns, const MirrorLine& line) {
    const int most = int(0.5 * kFarthest * columns.cols);
    double best = 0;
    for (int shift = -most; shift <= most; ++shift) best = std::max(best, matchAt(columns, line.tilt, line.row, {false, shift}));
    return best;
}

// The best-mirrored axis of `tilt` whose row lies in [from, to] (pixels of
// `columns`), tried every `step` rows.
MirrorLine bestAxisBetween(const cv::Mat& columns, double tilt, double from, double to, double step) {
    MirrorLine best{tilt, from, 0};
    for (double row = from; row <= to + 1e-9; row += step)
        if (const double match = matchAt(columns, tilt, row); match > best.match) best = {tilt, row, match};
    return best;
}

// The best-mirrored axis of `tilt` anywhere the band fits: every other row,
// then the rows beside the best (the copies are blurred down their columns,
// so the match changes little from one row to the next).
MirrorLine bestAxisAnywhere(const cv::Mat& columns, double tilt) {
    const double h = columns.cols;
    const MirrorLine rough = bestAxisBetween(columns, tilt, kMinReach * h, (1 - kMinReach) * h, 2.0);
    const MirrorLine near = bestAxisBetween(columns, tilt, std::max(kMinReach * h, rough.row - 1), std::min((1 - kMinReach) * h, rough.row + 1), 2.0);
    return near.match > rough.match ? near : rough;
}

}  // namespace

std::optional<MirrorLine> mirrorAxis(const cv::Mat& grey, double maxTilt) {
    if (grey.cols < 16 || grey.rows < 16) return std::nullopt;
    // Every tilt on the coarse copy.
    const cv::Mat coarse = rowChanges(grey, kCoarseWidth);
    std::vector<MirrorLine> atTilt;
    for (double tilt = -maxTilt; tilt <= maxTilt + 1e-9; tilt += kCoarseTiltStep) atTilt.push_back(bestAxisAnywhere(coarse, tilt));
    const auto top = std::max_element(atTilt.begin(), atTilt.end(), [](const MirrorLine& a, const MirrorLine& b) { return a.match < b.match; });
    if (top->match < kMinMatch * (1 - kAsideDrop)) return std::nullopt;
    for (const MirrorLine& other : atTilt)
        if (std::abs(other.tilt - top->tilt) >= kRivalTilt && other.match > (1 - kAsideDrop) * top->match) return std::nullopt;
    // Read to a tenth of a degree on the finer copy, near it.
    const cv::Mat fine = rowChanges(grey, kFineWidth);
    const double scale = double(fine.cols) / coarse.cols, h = fine.cols;
    // First every half degree and row, then every tenth and half row beside the best.
    MirrorLine best;
    const auto search = [&](double tilt, double reach, double tiltStep, double row, double rows, double rowStep) {
        for (double t = tilt - reach; t <= tilt + reach + 1e-9; t += tiltStep) {
            const MirrorLine line = bestAxisBetween(fine, t, std::max(kMinReach * h, row - rows), std::min((1 - kMinReach) * h, row + rows), rowStep);
            if (line.match > best.match) best = line;
        }
    };
    search(top->tilt, kCoarseTiltStep, kCoarseTiltStep / 2, top->row * scale, 2 * scale, 1.0);
    search(best.tilt, kCoarseTiltStep / 2 - kFineTiltStep, kFineTiltStep, best.row, 1.0, 0.5);
    // A peak at the end of the range is the foot of one beyond it.
    if (best.match < kMinMatch || std::abs(best.tilt) > maxTilt - kCoarseTiltStep) return std::nullopt;
    double contrast = 1;
    matchAt(fine, best.tilt, best.row, {}, &contrast);
    // Water reflects at most the light it receives: its tone changes by no
    // more than the scene's it mirrors (on a calm day by nearly as much). A
    // scene alike about a line by chance (a facade's courses, streaks, layers
    // of cloud) is as often livelier below it.
    if (contrast > 1.0 || unmirroredMatch(fine, best) > kUnmirroredShare * best.match) return std::nullopt;
    // The water mirrors the shore across the frame, not in one corner (where
    // the axis runs low, less of the water shows on that side).
    for (const Pairing half : {Pairing{true, 0, 0, 0.5, kMinReach / 3}, Pairing{true, 0, 0.5, 1, kMinReach / 3}})
        if (matchAt(fine, best.tilt, best.row, half) < kHalfShare * best.match) return std::nullopt;
    for (double side : {-kAsideTilt, kAsideTilt})
        if (bestAxisAnywhere(fine, best.tilt + side).match > (1 - kAsideDrop) * best.match) return std::nullopt;
    // Another axis of that tilt, off this one.
    const double apart = kOtherAxis * h;
    if (bestAxisBetween(fine, best.tilt, kMinReach * h, best.row - apart, 1.0).match > (1 - kAsideDrop) * best.match ||
        bestAxisBetween(fine, best.tilt, best.row + apart, (1 - kMinReach) * h, 1.0).match > (1 - kAsideDrop) * best.match)
        return std::nullopt;
    // Each half of the width read on its own, round the whole's axis.
    for (int side = 0; side < 2; ++side) {
        const Pairing half{true, 0, 0.5 * side, 0.5 * (side + 1), kMinReach / 3};
        MirrorLine own = best;
        own.match = 0;
        for (double t = best.tilt - kAsideTilt; t <= best.tilt + kAsideTilt + 1e-9; t += kFineTiltStep)
            for (double row = best.row - 2; row <= best.row + 2; row += 0.5)
                if (const double match = matchAt(fine, t, row, half); match > own.match) own = {t, row, match};
        best.halves[std::size_t(side)] = own.tilt;
    }
    best.row /= h;
    return best;
}

}  // namespace vantrel::horizon
