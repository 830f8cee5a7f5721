#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include <unistd.h>

#include <opencv2/imgproc.hpp>

#include "common/PortraitScene.h"
#include "common/SubjectModelsNeeded.h"
#include "engine/analysis/subject/SubjectChain.h"
#include "engine/analysis/subject/SubjectModels.h"
#include "engine/analysis/subject/SubjectSegmentationEngine.h"
#include "engine/core/Context.h"

namespace vantrel {
namespace {

using testing::mottledGround;

RgbaView viewOf(const cv::Mat& rgba) { return {rgba.data, rgba.cols, rgba.rows, rgba.step[0]}; }

// Paints `shape` (255 inside) in `colour` over `rgba`, with a soft edge.
void paint(cv::Mat& rgba, const cv::Mat& shape, cv::Vec3b colour) {
    const cv::Rect box = cv::Rect(cv::boundingRect(shape) + cv::Size(8, 8) - cv::Point(4, 4)) & cv::Rect({}, rgba.size());
    cv::Mat alpha;
    cv::GaussianBlur(shape(box), alpha, cv::Size(0, 0), 1.0);
    for (int y = 0; y < box.height; ++y) {
        const std::uint8_t* a = alpha.ptr<std::uint8_t>(y);
        cv::Vec4b* p = rgba.ptr<cv::Vec4b>(box.y + y) + box.x;
        for (int x = 0; x < box.width; ++x) {
            const float w = a[x] / 255.0f;
            for (int c = 0; c < 3; ++c) p[x][c] = cv::saturate_cast<std::uint8_t>(p[x][c] * (1 - w) + colour[c] * w);
        }
    }
}

cv::Mat discShape(cv::Size size, cv::Point centre, int radius) {
    cv::Mat shape = cv::Mat::zeros(size, CV_8U);
    cv::circle(shape, centre, radius, cv::Scalar(255), cv::FILLED, cv::LINE_AA);
    return shape > 127;
}

// A standing figure: head, body and legs.
cv::Mat figureShape(cv::Size size) {
    cv::Mat shape = cv::Mat::zeros(size, CV_8U);
    const double u = size.height / 100.0;
    const cv::Point c(int(size.width * 0.42), 0);
    cv::circle(shape, c + cv::Point(0, int(22 * u)), int(8 * u), cv::Scalar(255), cv::FILLED, cv::LINE_AA);
    cv::ellipse(shape, c + cv::Point(0, int(48 * u)), cv::Size(int(13 * u), int(20 * u)), 0, 0, 360, cv::Scalar(255),
                cv::FILLED, cv::LINE_AA);
    cv::rectangle(shape, c + cv::Point(int(-10 * u), int(60 * u)), c + cv::Point(int(-3 * u), int(88 * u)), cv::Scalar(255),
                  cv::FILLED);
    cv::rectangle(shape, c + cv::Point(int(3 * u), int(60 * u)), c + cv::Point(int(10 * u), int(88 * u)), cv::Scalar(255),
                  cv::FILLED);
    return shape > 127;
}

// The mask brought to `size`, cut at one half.
cv::Mat binaryAt(const SubjectSegmentationEngine::Mask& mask, cv::Size size) {
    const cv::Mat values(mask.height, mask.width, CV_32F, const_cast<float*>(mask.values.data()));
    cv::Mat resized;
    cv::resize(values, resized, size, 0, 0, cv::INTER_LINEAR);
    return resized >= 0.5f;
}

double iou(const cv::Mat& a, const cv::Mat& b) {
    const double inter = cv::countNonZero(a & b), uni = cv::countNonZero(a | b);
    return uni > 0 ? inter / uni : 0.0;
}

TEST(SegmentationEngineTest, SegmentsADiscAndAFigureOnTexturedBackgrounds) {
    const cv::Size size(1500, 1000);
    struct Layer {
        cv::Mat shape;
        cv::Vec3b colour;
    };
    struct Case {
        const char* name;
        std::vector<Layer> layers;
    };
    const cv::Mat disc = discShape(size, {820, 470}, 260), figure = figureShape(size);
    const cv::Mat atEdge = discShape(size, {300, 980}, 250);  // runs off the bottom edge
    const std::vector<Case> cases = {
        {"bright disc", {{disc, {245, 235, 220}}}},
        {"figure", {{figure, {190, 40, 50}}}},
        {"figure and a subject cut by the edge", {{figure, {120, 60, 140}}, {atEdge, {40, 60, 200}}}},
    };
    for (const Case& c : cases) {
        cv::Mat frame = mottledGround(size, 11);
        cv::Mat truth = cv::Mat::zeros(size, CV_8U);
        for (const Layer& l : c.layers) {
            paint(frame, l.shape, l.colour);
            truth |= l.shape;
        }
        const auto mask = SubjectSegmentationEngine(nullptr).segment(viewOf(frame));
        ASSERT_TRUE(mask.has_value()) << c.name;
        EXPECT_EQ(std::max(mask->width, mask->height), SubjectSegmentationEngine::kMaskLongSide);
        EXPECT_GE(iou(binaryAt(*mask, size), truth), 0.8) << c.name;
        for (float v : mask->values) ASSERT_TRUE(v >= 0.0f && v <= 1.0f);
    }
}

// Mean of the mask (brought to `size`) where `where` is set.
double meanWhere(const SubjectSegmentationEngine::Mask& mask, cv::Size size, const cv::Mat& where) {
    const cv::Mat values(mask.height, mask.width, CV_32F, const_cast<float*>(mask.values.data()));
    cv::Mat resized;
    cv::resize(values, resized, size, 0, 0, cv::INTER_LINEAR);
    return cv::mean(resized, where)[0];
}

TEST(SegmentationEngineTest, ABirdOnABranchIsCutWithoutTheBranchRunningToTheEdge) {
    const SubjectSegmentationEngine engine(nullptr);
    // A kingfisher on a twig that runs out of the frame's right edge, before a pale, soft ground.
    cv::Mat frame(800, 1200, CV_8UC4, cv::Scalar(200, 210, 190, 255));
    cv::Mat grain(frame.size(), CV_8UC4);
    cv::randn(grain, cv::Scalar::all(0), cv::Scalar(3, 3, 3, 0));
    frame += grain;
    cv::Mat bird = cv::Mat::zeros(frame.size(), CV_8U), twig = bird.clone();
    cv::ellipse(bird, cv::Point(500, 380), cv::Size(110, 75), -20, 0, 360, cv::Scalar(255), cv::FILLED);
    cv::circle(bird, cv::Point(420, 300), 55, cv::Scalar(255), cv::FILLED);
    cv::line(twig, {470, 470}, {1199, 520}, cv::Scalar(255), 14);
    paint(frame, twig > 0, {90, 60, 35});
    paint(frame, bird > 0, {30, 110, 170});
    const auto mask = engine.segment(viewOf(frame));
    ASSERT_TRUE(mask.has_value());
    EXPECT_EQ(mask->found, SubjectSegmentationEngine::Found::object);
    EXPECT_GE(iou(binaryAt(*mask, frame.size()), bird > 0), 0.8);
    // Where the twig runs on to the edge, away from the bird, the mask is the ground's.
    cv::Mat farTwig = cv::Mat::zeros(frame.size(), CV_8U);
    farTwig.colRange(800, 1200).setTo(255);
    EXPECT_LE(meanWhere(*mask, frame.size(), twig & farTwig), 0.1);
}

// A dark ground (a hillside in shade) with sunlit, detailed patches on it, `patches` their
// shapes; one lies right of the middle and runs out of the frame's right edge.
cv::Mat shadedHillsideWithSunlitPatches(cv::Size size, std::vector<cv::Mat>& patches) {
    cv::Mat frame(size, CV_8UC4, cv::Scalar(45, 70, 40, 255));
    cv::Mat grain(size, CV_8UC4);
    cv::randn(grain, cv::Scalar::all(0), cv::Scalar(6, 6, 6, 0));
    frame += grain;
    const std::vector<cv::Rect> lit = {{60, 80, 260, 180}, {760, 220, 520, 260}, {150, 560, 230, 160}};
    for (const cv::Rect& r : lit) {
        cv::Mat patch = cv::Mat::zeros(size, CV_8U);
        cv::ellipse(patch, (r.tl() + r.br()) / 2, r.size() / 2, 10, 0, 360, cv::Scalar(255), cv::FILLED);
        patches.push_back(patch > 0);
        paint(frame, patches.back(), {175, 200, 120});
    }
    // Sunlit grass is full of detail.
    cv::Mat sunlit = cv::Mat::zeros(size, CV_8U);
    for (const cv::Mat& p : patches) sunlit |= p;
    cv::randn(grain, cv::Scalar::all(0), cv::Scalar(12, 12, 12, 0));
    cv::Mat textured = frame + grain;
    textured.copyTo(frame, sunlit);
    return frame;
}

TEST(SegmentationEngineTest, TheGroundAThingStandsOnIsNotTheThing) {
    const SubjectSegmentationEngine engine(nullptr);
    struct Case {
        const char* name;
        cv::Mat frame, thing, ground;
    };
    std::vector<Case> cases;
    {
        // A machine before a shaded hillside whose sunlit patches draw the eye as it does: the
        // patches, one of them touching it and running out of the frame, are background.
        std::vector<cv::Mat> patches;
        cv::Mat frame = shadedHillsideWithSunlitPatches({1200, 800}, patches);
        cv::Mat machine = cv::Mat::zeros(frame.size(), CV_8U);
        cv::rectangle(machine, cv::Rect(430, 260, 360, 220), cv::Scalar(255), cv::FILLED);
        cv::circle(machine, {500, 500}, 60, cv::Scalar(255), cv::FILLED);
        cv::circle(machine, {720, 500}, 60, cv::Scalar(255), cv::FILLED);
        paint(frame, machine > 0, {215, 170, 30});
        for (int x = 450; x < 780; x += 40) cv::line(frame, {x, 270}, {x + 20, 470}, cv::Scalar(120, 90, 20, 255), 6);
        cv::Mat ground = cv::Mat::zeros(frame.size(), CV_8U);
        for (const cv::Mat& p : patches) ground |= p;
        cases.push_back({"machine before a lit hillside", frame, machine > 0, ground & (machine == 0)});
    }
    {
        // A kitten sitting on a boardwalk that runs out of the frame's bottom and right edges,
        // before a plain wall: the boards are the ground, however broad.
        cv::Mat frame(800, 1200, CV_8UC4, cv::Scalar(205, 200, 190, 255));
        cv::Mat boards = cv::Mat::zeros(frame.size(), CV_8U), kitten = boards.clone();
        const std::vector<cv::Point> deck = {{520, 520}, {780, 520}, {1200, 700}, {1200, 800}, {1050, 800}};
        cv::fillConvexPoly(boards, deck, cv::Scalar(255));
        cv::Mat grain(frame.size(), CV_8UC4), gaps = cv::Mat::zeros(frame.size(), CV_8U);
        cv::randn(grain, cv::Scalar::all(0), cv::Scalar(4, 4, 4, 0));
        frame += grain;
        paint(frame, boards > 0, {150, 105, 60});
        for (int y = 540; y < 800; y += 45) cv::line(gaps, {0, y}, {1199, y}, cv::Scalar(255), 4);
        paint(frame, (gaps > 0) & (boards > 0), {95, 62, 35});
        cv::ellipse(kitten, cv::Point(640, 470), cv::Size(120, 100), 0, 0, 360, cv::Scalar(255), cv::FILLED);
        cv::circle(kitten, {600, 330}, 70, cv::Scalar(255), cv::FILLED);
        paint(frame, kitten > 0, {70, 70, 75});
        cases.push_back({"kitten on a boardwalk", frame, kitten > 0, boards & (kitten == 0)});
    }
    {
        // A man wading in a shaded river before a sunlit lawn that runs out of the frame's side
        // and draws the eye as much as he does: the lawn is the ground.
        cv::Mat frame(800, 1200, CV_8UC4, cv::Scalar(40, 48, 38, 255));
        cv::Mat grain(frame.size(), CV_8UC4);
        cv::randn(grain, cv::Scalar::all(0), cv::Scalar(5, 5, 5, 0));
        frame += grain;
        cv::Mat lawn = cv::Mat::zeros(frame.size(), CV_8U), man = lawn.clone();
        const std::vector<cv::Point> sunlit = {{0, 640}, {520, 660}, {560, 800}, {0, 800}};
        cv::fillConvexPoly(lawn, sunlit, cv::Scalar(255));
        paint(frame, lawn > 0, {150, 205, 80});
        cv::Mat blades(frame.size(), CV_8UC4);
        cv::randn(blades, cv::Scalar::all(0), cv::Scalar(25, 25, 25, 0));
        cv::Mat bladed = frame + blades;
        bladed.copyTo(frame, lawn);
        cv::circle(man, {660, 290}, 28, cv::Scalar(255), cv::FILLED);
        cv::ellipse(man, cv::Point(660, 390), cv::Size(49, 84), 0, 0, 360, cv::Scalar(255), cv::FILLED);
        cv::rectangle(man, cv::Rect(625, 445, 28, 115), cv::Scalar(255), cv::FILLED);
        cv::rectangle(man, cv::Rect(667, 445, 28, 115), cv::Scalar(255), cv::FILLED);
        paint(frame, man > 0, {225, 225, 220});
        cases.push_back({"man before a sunlit lawn", frame, man > 0, lawn > 0});
    }
    for (const Case& c : cases) {
        const auto mask = engine.segment(viewOf(c.frame));
        ASSERT_TRUE(mask.has_value()) << c.name;
        EXPECT_GE(meanWhere(*mask, c.frame.size(), c.thing), 0.8) << c.name;
        EXPECT_LE(meanWhere(*mask, c.frame.size(), c.ground), 0.1) << c.name;
    }
}

TEST(SegmentationEngineTest, FindsTheObjectOnAPlainGround) {
    const SubjectSegmentationEngine engine(nullptr);
    // A red mug with its handle, off the middle, on a plain light ground with a little grain.
    cv::Mat ground(800, 1200, CV_8UC4, cv::Scalar(225, 215, 195, 255));
    cv::Mat grain(ground.size(), CV_8UC4);
    cv::randn(grain, cv::Scalar::all(0), cv::Scalar(3, 3, 3, 0));
    ground += grain;
    cv::Mat mug = cv::Mat::zeros(ground.size(), CV_8U);
    cv::rectangle(mug, cv::Rect(480, 300, 260, 320), cv::Scalar(255), cv::FILLED);
    cv::ellipse(mug, cv::Point(760, 450), cv::Size(70, 90), 0, 0, 360, cv::Scalar(255), 28);
    cv::Mat frame = ground.clone();
    paint(frame, mug > 0, {180, 30, 35});
    const auto object = engine.segment(viewOf(frame));
    ASSERT_TRUE(object.has_value());
    EXPECT_EQ(object->found, SubjectSegmentationEngine::Found::object);
    EXPECT_GE(iou(binaryAt(*object, ground.size()), mug > 0), 0.85);
    // The mask's half-way line lies on the mug's left side (x = 480), not a rim outside it.
    const cv::Mat values(object->height, object->width, CV_32F, const_cast<float*>(object->values.data()));
    const double scale = double(ground.cols) / object->width;
    for (int row : {180, 200, 220}) {
        int x = 1;
        while (x < values.cols && values.at<float>(row, x) < 0.5f) ++x;
        const float before = values.at<float>(row, x - 1), after = values.at<float>(row, x);
        const double edge = (x - 0.5 + (0.5 - before) / (after - before)) * scale;
        EXPECT_NEAR(edge, 480.0, 1.5) << row;
    }

    // The plain ground alone has nothing to find.
    EXPECT_FALSE(engine.segment(viewOf(ground)));

    // A game controller of three colours, its lit ball nearly as pale as the ground: one object.
    cv::Mat grip = cv::Mat::zeros(ground.size(), CV_8U), band = grip.clone(), ball = grip.clone();
    cv::rectangle(grip, cv::Rect(560, 380, 90, 300), cv::Scalar(255), cv::FILLED);
    cv::rectangle(band, cv::Rect(560, 330, 90, 50), cv::Scalar(255), cv::FILLED);
    cv::circle(ball, cv::Point(605, 250), 95, cv::Scalar(255), cv::FILLED);
    cv::Mat controller = ground.clone();
    paint(controller, grip > 0, {40, 40, 45});
    paint(controller, band > 0, {30, 90, 200});
    paint(controller, ball > 0, {250, 235, 250});
    const auto whole = engine.segment(viewOf(controller));
    ASSERT_TRUE(whole.has_value());
    EXPECT_GE(iou(binaryAt(*whole, ground.size()), (grip | band | ball) > 0), 0.85);
    EXPECT_GE(meanWhere(*whole, ground.size(), ball > 0), 0.8);

    // A red bus before a stone tower that runs out of the frame's top, under a pale sky: the
    // bus, not the tower.
    cv::Mat street(800, 1200, CV_8UC4, cv::Scalar(200, 215, 235, 255));
    street += grain;
    cv::Mat tower = cv::Mat::zeros(street.size(), CV_8U), bus = tower.clone();
    cv::rectangle(tower, cv::Rect(520, 0, 200, 460), cv::Scalar(255), cv::FILLED);
    cv::rectangle(bus, cv::Rect(380, 400, 460, 220), cv::Scalar(255), cv::FILLED);
    paint(street, tower > 0, {165, 168, 175});
    cv::Mat stones(street.size(), CV_8UC4);
    cv::randn(stones, cv::Scalar::all(0), cv::Scalar(12, 12, 12, 0));
    stones.setTo(cv::Scalar::all(0), tower == 0);
    street += stones;
    paint(street, bus > 0, {200, 30, 30});
    const auto front = engine.segment(viewOf(street));
    ASSERT_TRUE(front.has_value());
    EXPECT_GE(iou(binaryAt(*front, street.size()), bus > 0), 0.8);
    EXPECT_LE(meanWhere(*front, street.size(), tower & (bus == 0)), 0.1);
}

TEST(SegmentationEngineTest, FindsNoSubjectInPlainFrames) {
    cv::Mat flat(800, 1200, CV_8UC4, cv::Scalar(120, 130, 140, 255));
    EXPECT_FALSE(SubjectSegmentationEngine::shared().segment(viewOf(flat)));
    EXPECT_FALSE(SubjectSegmentationEngine::shared().segment(viewOf(mottledGround({1200, 800}, 5))));
    cv::Mat gradient(800, 1200, CV_8UC4);  // a smooth fall of light
    for (int y = 0; y < gradient.rows; ++y)
        for (int x = 0; x < gradient.cols; ++x) {
            const auto v = std::uint8_t(60 + 150 * x / gradient.cols);
            gradient.at<cv::Vec4b>(y, x) = {v, std::uint8_t(v * 9 / 10), std::uint8_t(v * 8 / 10), 255};
        }
    EXPECT_FALSE(SubjectSegmentationEngine::shared().segment(viewOf(gradient)));
    // A sliver of a frame is not analysed at all.
    cv::Mat sliver(4000, 10, CV_8UC4, cv::Scalar(250, 250, 250, 255));
    cv::rectangle(sliver, cv::Rect(0, 1000, 10, 500), cv::Scalar(0, 0, 0, 255), cv::FILLED);
    EXPECT_FALSE(SubjectSegmentationEngine::shared().segment(viewOf(sliver)));
    EXPECT_FALSE(SubjectSegmentationEngine::shared().segment(RgbaView{}));
}

// A landscape without a subject: a sky over a range of sunlit hills whose ridge rolls across
// the whole width, above a darker field; grain over all of it.
cv::Mat hillsUnderASky(cv::Size size) {
    cv::Mat frame(size, CV_8UC4);
    cv::Mat grain(size, CV_32F);
    cv::randn(grain, 0, 4);
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x) {
            const double u = double(x) / size.width, v = double(y) / size.height;
            const double ridge = 0.42 + 0.06 * std::sin(6.0 * u + 0.5) + 0.03 * std::sin(17.0 * u), field = 0.68;
            cv::Vec3d c = v < ridge ? cv::Vec3d(120 + 60 * v, 165 + 40 * v, 225) : v < field ? cv::Vec3d(150, 170, 70) * (1.1 - 0.4 * (v - ridge))
                                                                                       : cv::Vec3d(95, 75, 50);
            c += cv::Vec3d::all(grain.at<float>(y, x));
            frame.at<cv::Vec4b>(y, x) = {cv::saturate_cast<std::uint8_t>(c[0]), cv::saturate_cast<std::uint8_t>(c[1]),
                                         cv::saturate_cast<std::uint8_t>(c[2]), 255};
        }
    return frame;
}

TEST(SegmentationEngineTest, ALandscapeWithoutASubjectHasNone) {
    const SubjectSegmentationEngine engine(nullptr);
    // The hills differ from the sky and the field, but they are a band of the scene that runs
    // out of the frame on both sides, not a thing in it: no subject, no mask.
    const cv::Mat hills = hillsUnderASky({1200, 800});
    EXPECT_FALSE(engine.segment(viewOf(hills)));
    // A thing standing on those hills is a subject.
    cv::Mat withHouse = hills.clone();
    cv::Mat house = cv::Mat::zeros(hills.size(), CV_8U);
    cv::rectangle(house, cv::Rect(520, 300, 180, 160), cv::Scalar(255), cv::FILLED);
    paint(withHouse, house > 0, {200, 40, 35});
    const auto found = engine.segment(viewOf(withHouse));
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->found, SubjectSegmentationEngine::Found::object);
    EXPECT_GE(iou(binaryAt(*found, hills.size()), house > 0), 0.8);
}

// A sky over a dark field, with a bank of haze or a glow lying across the middle of the
// frame: brighter than both, and fading into them all round.
cv::Mat hazeOverAField(cv::Size size) {
    cv::Mat frame(size, CV_8UC4), haze = cv::Mat::zeros(size, CV_32F), grain(size, CV_32F);
    cv::randn(grain, 0, 3);
    cv::ellipse(haze, cv::Point(size.width * 11 / 20, size.height / 2), cv::Size(size.width * 7 / 20, size.height / 7), -8, 0, 360,
                cv::Scalar(1), cv::FILLED);
    cv::GaussianBlur(haze, haze, cv::Size(0, 0), size.height / 14.0);
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x) {
            const double v = double(y) / size.height, h = haze.at<float>(y, x);
            const cv::Vec3d ground = v < 0.55 ? cv::Vec3d(110 + 60 * v, 140 + 50 * v, 190) : cv::Vec3d(90, 80, 55);
            cv::Vec3d c = ground * (1 - h) + cv::Vec3d(235, 230, 215) * h + cv::Vec3d::all(grain.at<float>(y, x));
            frame.at<cv::Vec4b>(y, x) = {cv::saturate_cast<std::uint8_t>(c[0]), cv::saturate_cast<std::uint8_t>(c[1]),
                                         cv::saturate_cast<std::uint8_t>(c[2]), 255};
        }
    return frame;
}

TEST(SegmentationEngineTest, HazeFadingIntoTheSceneIsNoSubject) {
    const SubjectSegmentationEngine engine(nullptr);
    // The haze differs from the frame's border and draws the eye, but no outline sets it apart
    // from the sky and the field: no subject.
    EXPECT_FALSE(engine.segment(viewOf(hazeOverAField({1200, 800}))));
}

Image imageOf(const cv::Mat& rgba) {
    SourcePixels p = SourcePixels::allocate(rgba.cols, rgba.rows, 4, SampleType::uint8);
    for (int y = 0; y < rgba.rows; ++y) std::memcpy(p.mutableRow(y), rgba.ptr(y), std::size_t(rgba.cols) * 4);
    return Image::fromPixels(std::move(p));
}

// The red channel of an image's working values over `rect`, top row first.
cv::Mat maskValues(const Image& mask, const Rect& rect) {
    const auto buffer = Context().renderFloat(mask, rect);
    EXPECT_TRUE(buffer.has_value());
    if (!buffer) return {};
    cv::Mat values(int(rect.height), int(rect.width), CV_32F);
    for (int r = 0; r < values.rows; ++r)
        for (int x = 0; x < values.cols; ++x) values.at<float>(r, x) = buffer->view().rowFromTop(r)[4 * x];
    return values;
}

TEST(SegmentationEngineTest, MaskImageHasTheFramesExtentWhereverItStands) {
    const cv::Size size(900, 600);
    cv::Mat pixels = mottledGround(size, 4);
    // Off-centre and low, so a flipped or mirrored mask would miss it.
    const cv::Mat shape = discShape(size, {620, 400}, 120);
    paint(pixels, shape, {240, 230, 90});
    const Image frame = imageOf(pixels).translated(40, -25);

    const auto mask = SubjectSegmentationEngine::shared().generateMask(frame).get();
    ASSERT_TRUE(mask.has_value());
    EXPECT_EQ(mask->extent(), frame.extent());
    EXPECT_GE(iou(maskValues(*mask, frame.extent()) >= 0.5f, shape), 0.8);

    // Frames too thin to analyse, and frames with nothing to render, give nothing.
    cv::Mat thin(4000, 10, CV_8UC4, cv::Scalar(250, 250, 250, 255));
    cv::rectangle(thin, cv::Rect(0, 1000, 10, 500), cv::Scalar(0, 0, 0, 255), cv::FILLED);
    EXPECT_FALSE(SubjectSegmentationEngine::shared().generateMask(imageOf(thin)).get());
    EXPECT_FALSE(SubjectSegmentationEngine::shared().generateMask(Image()).get());
    EXPECT_FALSE(SubjectSegmentationEngine::shared().generateMask(Image::constant({1, 1, 1, 1})).get());

    // Frames are analysed at their own size up to 2048 pixels and a little past it.
    EXPECT_EQ(SubjectSegmentationEngine::workingSize(2050, 1000), cv::Size(2050, 1000));
    EXPECT_EQ(SubjectSegmentationEngine::workingSize(4096, 2000), cv::Size(2048, 1000));
}

TEST(SegmentationEngineTest, FitMaskStretchesEachAxisOntoTheTarget) {
    // 4 x 2 mask, white only in its top-left pixel.
    PixelBuffer buffer(Rect{0, 0, 4, 2});
    buffer.at(0, 1)[0] = buffer.at(0, 1)[1] = buffer.at(0, 1)[2] = 1.0f;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) buffer.at(x, y)[3] = 1.0f;
    const Rect target{100, -50, 400, 100};
    const Image fitted = SubjectSegmentationEngine::fitMask(Image::fromBuffer(std::move(buffer)), target);
    EXPECT_EQ(fitted.extent(), target);
    const cv::Mat values = maskValues(fitted, target);
    ASSERT_FALSE(values.empty());
    EXPECT_NEAR(values.at<float>(5, 5), 1.0f, 1e-4);    // top-left stays white, edge not faded
    EXPECT_NEAR(values.at<float>(95, 5), 0.0f, 1e-4);   // bottom-left
    EXPECT_NEAR(values.at<float>(5, 395), 0.0f, 1e-4);  // top-right
    EXPECT_TRUE(SubjectSegmentationEngine::fitMask(Image(), target).isEmpty());
}

TEST(SegmentationEngineTest, ProxyAndFullImageGiveTheSameMaskEveryTime) {
    const cv::Size full(6000, 4000);
    cv::Mat pixels = mottledGround(full, 3);
    paint(pixels, discShape(full, {2600, 2100}, 900), cv::Vec3b(230, 200, 60));
    cv::Mat proxyPixels;
    cv::resize(pixels, proxyPixels, cv::Size(2560, 1707), 0, 0, cv::INTER_AREA);
    const Image frame = imageOf(pixels), proxy = imageOf(proxyPixels);
    pixels.release();

    const auto& engine = SubjectSegmentationEngine::shared();
    auto fullMask = engine.generateMask(frame);
    auto proxyMask = engine.generateMask(proxy);
    auto again = engine.generateMask(proxy);
    const auto a = proxyMask.get(), b = fullMask.get(), c = again.get();
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(b->extent(), frame.extent());
    // Compared on a common 640-pixel grid.
    const auto common = [](const Image& m) {
        const double s = 640.0 / double(m.extent().width);
        return m.transformed(AffineTransform::scale(s, s));
    };
    const Rect grid = common(*a).extent().intersected(common(*b).extent());
    const cv::Mat ma = maskValues(common(*a), grid), mb = maskValues(common(*b), grid);
    EXPECT_GE(iou(ma >= 0.5f, mb >= 0.5f), 0.95);
    // The same frame twice: the same mask, to the bit.
    const cv::Mat mc = maskValues(common(*c), grid);
    EXPECT_EQ(cv::countNonZero(ma != mc), 0);
}

// The networks as a test plants them: the detector's sight, a salient map (stretched onto the
// picture it is shown), and a person segmentation that takes the red of the scenes for people,
// whatever crop it is shown.
class PlantedSight final : public subject::Detector {
public:
    PlantedSight(subject::Sight sight, cv::Mat salient) : sight_(std::move(sight)), salient_(std::move(salient)) {}
    std::optional<subject::Sight> look(const cv::Mat&) const override { return sight_; }
    cv::Mat personMap(const cv::Mat& rgb) const override {
        std::vector<cv::Mat> c;
        cv::split(rgb, c);
        cv::Mat red = (c[0] > c[1] + 60) & (c[0] > c[2] + 60), map;
        red.convertTo(map, CV_32F, 1.0 / 255.0);
        cv::resize(map, map, {subject::kPersonSide, subject::kPersonSide}, 0, 0, cv::INTER_AREA);
        return map;
    }
    cv::Mat foreground(const cv::Mat&) const override { return salient_; }

private:
    subject::Sight sight_;
    cv::Mat salient_;
};

// A standing figure (head, body, legs) `height` tall from `top`, centred on `x`; 255 inside.
cv::Mat standing(cv::Size size, int x, int top, int height) {
    cv::Mat shape = cv::Mat::zeros(size, CV_8U);
    const double u = height / 100.0;
    const auto at = [&](double dx, double dy) { return cv::Point(x + int(dx * u), top + int(dy * u)); };
    cv::circle(shape, at(0, 9), int(9 * u), cv::Scalar(255), cv::FILLED);
    cv::ellipse(shape, at(0, 38), cv::Size(int(16 * u), int(22 * u)), 0, 0, 360, cv::Scalar(255), cv::FILLED);
    cv::rectangle(shape, at(-12, 55), at(-3, 100), cv::Scalar(255), cv::FILLED);
    cv::rectangle(shape, at(3, 55), at(12, 100), cv::Scalar(255), cv::FILLED);
    return shape;
}

// A four-legged animal `length` long from `left` with its back at `top`, its head raised
// ahead of it and a thin tail behind; 255 inside.
cv::Mat beast(cv::Size size, int left, int top, int length) {
    cv::Mat shape = cv::Mat::zeros(size, CV_8U);
    const double u = length / 100.0;
    const auto at = [&](double dx, double dy) { return cv::Point(left + int(dx * u), top + int(dy * u)); };
    cv::ellipse(shape, at(45, 18), cv::Size(int(38 * u), int(18 * u)), 0, 0, 360, cv::Scalar(255), cv::FILLED);
    cv::ellipse(shape, at(88, -12), cv::Size(int(12 * u), int(10 * u)), 0, 0, 360, cv::Scalar(255), cv::FILLED);
    cv::line(shape, at(78, 5), at(86, -8), cv::Scalar(255), std::max(1, int(12 * u)));
    for (double leg : {15.0, 28.0, 62.0, 75.0}) cv::rectangle(shape, at(leg - 4, 25), at(leg + 4, 60), cv::Scalar(255), cv::FILLED);
    cv::line(shape, at(9, 10), at(-6, 42), cv::Scalar(255), std::max(1, int(3 * u)));
    return shape;
}

// A car `length` long from `left`, its wheels on the line `ground`; 255 inside.
cv::Mat car(cv::Size size, int left, int ground, int length) {
    cv::Mat shape = cv::Mat::zeros(size, CV_8U);
    const double u = length / 100.0;
    const auto at = [&](double dx, double dy) { return cv::Point(left + int(dx * u), ground + int(dy * u)); };
    cv::rectangle(shape, at(0, -30), at(100, -8), cv::Scalar(255), cv::FILLED);
    cv::fillConvexPoly(shape, std::vector<cv::Point>{at(20, -30), at(32, -48), at(70, -48), at(82, -30)}, cv::Scalar(255));
    for (double wheel : {20.0, 80.0}) cv::circle(shape, at(wheel, -9), int(9 * u), cv::Scalar(255), cv::FILLED);
    return shape;
}

// The salient map a network would give for `truth` (255 inside), blurred a little, at its side.
cv::Mat salientOf(const cv::Mat& truth, double strength = 1.0) {
    cv::Mat map;
    truth.convertTo(map, CV_32F, strength / 255.0);
    cv::resize(map, map, {subject::kForegroundSide, subject::kForegroundSide}, 0, 0, cv::INTER_AREA);
    cv::GaussianBlur(map, map, {0, 0}, 1.0);
    return map;
}

// The detector's coarse map of a kind over `truth`: its grid of cells, each as sure as it is covered.
cv::Mat coarseMap(const cv::Mat& truth, double strength = 0.7) {
    cv::Mat map;
    cv::Mat(truth > 0).convertTo(map, CV_32F, strength / 255.0);
    cv::resize(map, map, {26, 26}, 0, 0, cv::INTER_AREA);
    cv::resize(map, map, {52, 52}, 0, 0, cv::INTER_LINEAR);
    return map;
}

subject::Detection seen(const cv::Mat& shape, int label, float score, cv::Rect2f trim = {}) {
    const cv::Rect2f b(cv::boundingRect(shape));
    return {{b.x + trim.x, b.y + trim.y, b.width + trim.width, b.height + trim.height}, label, score};
}

TEST(SegmentationEngineTest, TheChainTakesWhatStandsOutAsTheBoxesAndThePeopleShowIt) {
    const cv::Size size(1200, 800);
    const cv::Vec3b red(200, 45, 50), brown(120, 90, 60);
    using F = SubjectSegmentationEngine::Found;
    struct Row {
        const char* what;
        cv::Mat frame, truth, salient;  // salient: what the network sees standing out (255)
        subject::Sight sight;
        std::optional<F> found;  // none: no subject
        cv::Mat ground = {};     // what must stay out of the mask (255)
        double leastOverlap = 0.75;
    };
    std::vector<Row> rows;
    {  // A grey car on grey tarmac, its box loose; a bright sign far from it stands out too.
        Row r{"a vehicle in its ground's colours", mottledGround(size, 3), car(size, 300, 600, 520), {}, {}, F::object};
        paint(r.frame, r.truth, {128, 126, 124});
        const cv::Mat sign = discShape(size, {1050, 150}, 60);
        paint(r.frame, sign, {240, 220, 40});
        r.salient = r.truth | sign;
        r.sight.found = {seen(r.truth, 2, 0.7f, {-40, -30, 80, 50})};
        r.ground = sign;
        rows.push_back(std::move(r));
    }
    {  // A mother and her young, the cub read as another animal at a lower score, apart from her.
        const cv::Mat mother = beast(size, 120, 330, 520), cub = beast(size, 780, 470, 220);
        Row r{"a mother and young", mottledGround(size, 5), mother | cub, mother | cub, {}, F::animal};
        paint(r.frame, r.truth, brown);
        r.sight.found = {seen(mother, 21, 0.8f), seen(cub, 19, 0.42f)};
        rows.push_back(std::move(r));
    }
    {  // The same where the detector boxed only the young, and their reflection, which the salient
       // map half sees, joins them into one region running out of the frame: the mother comes
       // too, the reflection does not.
        const cv::Mat mother = beast(size, 120, 330, 520), cub = beast(size, 780, 470, 220);
        cv::Mat reflection = cv::Mat::zeros(size, CV_8U);
        reflection(cv::Rect(120, 590, 880, 210)).setTo(255);
        Row r{"a mother beside the young the detector boxed", mottledGround(size, 10), mother | cub, {}, {}, F::animal};
        paint(r.frame, reflection, {70, 80, 110});
        paint(r.frame, r.truth, brown);
        r.salient = cv::max(r.truth, reflection / 255 * 150);
        r.sight.found = {seen(cub, 21, 0.6f)};
        r.ground = reflection & ~r.truth;
        rows.push_back(std::move(r));
    }
    {  // A rider on a bicycle: the person seen surely, the bicycle under them less so.
        const cv::Mat rider = standing(size, 600, 150, 420);
        cv::Mat bicycle = cv::Mat::zeros(size, CV_8U);
        for (int x : {470, 730}) cv::circle(bicycle, {x, 600}, 85, cv::Scalar(255), 14);
        cv::line(bicycle, {470, 600}, {730, 600}, cv::Scalar(255), 14);
        cv::line(bicycle, {600, 470}, {730, 600}, cv::Scalar(255), 14);
        Row r{"a rider on a vehicle", mottledGround(size, 6), rider | bicycle, rider | bicycle, {}, F::person};
        paint(r.frame, rider, red);
        paint(r.frame, bicycle, {40, 40, 45});
        r.sight.found = {seen(rider, 0, 0.8f), seen(bicycle, 1, 0.55f)};
        rows.push_back(std::move(r));
    }
    {  // A far small person only a tile showed, standing on a red track that runs out of the
       // frame; the salient map sees nothing of either.
        const cv::Mat person = standing(size, 700, 420, 48);
        cv::Mat track = cv::Mat::zeros(size, CV_8U);
        cv::rectangle(track, cv::Rect(0, 466, 1200, 60), cv::Scalar(255), cv::FILLED);
        Row r{"a far small person", mottledGround(size, 7), person, cv::Mat::zeros(size, CV_8U), {}, F::person};
        paint(r.frame, track, {190, 60, 60});
        paint(r.frame, person, red);
        subject::Detection far = seen(person, 0, 0.6f);
        far.inTile = true;
        r.sight.found = {far};
        cv::Mat near = cv::Mat::zeros(size, CV_8U);
        near(cv::Rect(subject::enlarged(far.box, 0.5f)) & cv::Rect({}, size)).setTo(255);
        r.ground = track & ~near;
        r.leastOverlap = 0.5;  // a few mask pixels wide
        rows.push_back(std::move(r));
    }
    {  // A thing the detector has no class for, standing out, that it sees faintly: a subject.
        Row r{"a thing of no known kind", mottledGround(size, 8), discShape(size, {600, 400}, 150), {}, {}, F::object};
        paint(r.frame, r.truth, {90, 90, 200});
        r.salient = r.truth;
        r.sight.kinds[int(subject::Kind::other)] = coarseMap(r.truth, 0.2);
        rows.push_back(std::move(r));
    }
    {  // The same where the detector sees nothing at all (a mass of cloud), and a frame whose
       // salient map stands out nowhere: none.
        Row r{"a region nothing is seen in", rows.back().frame, rows.back().truth, rows.back().truth, {}, std::nullopt};
        rows.push_back(std::move(r));
        Row weak{"nothing stands out", mottledGround(size, 9), cv::Mat::zeros(size, CV_8U), {}, {}, std::nullopt};
        weak.salient = discShape(size, {600, 400}, 200) / 255 * 100;  // under half as sure anywhere
        weak.sight.kinds[int(subject::Kind::other)] = coarseMap(discShape(size, {600, 400}, 200), 0.5);
        rows.push_back(std::move(weak));
    }
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const PlantedSight sight(row.sight, salientOf(row.salient));
        const auto mask = SubjectSegmentationEngine(&sight).segment(viewOf(row.frame));
        ASSERT_EQ(mask.has_value(), row.found.has_value());
        if (!mask) continue;
        EXPECT_EQ(mask->found, *row.found);
        EXPECT_GE(iou(binaryAt(*mask, size), row.truth), row.leastOverlap);
        if (!row.ground.empty()) {
            EXPECT_LE(meanWhere(*mask, size, row.ground), 0.05);
        }
    }
}

}  // namespace
}  // namespace vantrel


namespace vantrel {
namespace {

TEST(SegmentationEngineTest, MissingOrDamagedModelsLeaveTheMethodWithoutThem) {
    const cv::Size size(1200, 800);
    cv::Mat frame = testing::mottledGround(size, 21);
    paint(frame, discShape(size, {620, 420}, 220), {230, 200, 60});
    const auto without = SubjectSegmentationEngine(nullptr).segment(viewOf(frame));
    ASSERT_TRUE(without.has_value());
    // Missing or damaged model files: the method without them, the same mask, no crash.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("vantrel-engine-models-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const subject::SubjectModels missing(dir);
    const auto withMissing = SubjectSegmentationEngine(&missing).segment(viewOf(frame));
    ASSERT_TRUE(withMissing.has_value());
    EXPECT_EQ(withMissing->values, without->values);
    std::ofstream(dir / "nanodet.pb", std::ios::binary) << std::string(4096, '\x01');
    std::ofstream(dir / "selfie.pb", std::ios::binary) << std::string(4096, '\x02');
    std::ofstream(dir / "u2netp.onnx", std::ios::binary) << std::string(4096, '\x03');
    const subject::SubjectModels damaged(dir);
    const auto withDamaged = SubjectSegmentationEngine(&damaged).segment(viewOf(frame));
    ASSERT_TRUE(withDamaged.has_value());
    EXPECT_EQ(withDamaged->values, without->values);
    std::filesystem::remove_all(dir);
}

TEST(SegmentationEngineTest, WhereTheDetectorFindsNothingAPatchOfGrassIsNoSubject) {
    VANTREL_SKIP_WITHOUT_SUBJECT_MODELS();
    // Blades of grass with a sunlit patch: the method without the networks takes the patch for
    // an object; nothing in it stands out to the salient-object network, so with them the frame
    // has no subject.
    const cv::Size size(1200, 800);
    cv::Mat frame(size, CV_8UC4, cv::Scalar(60, 120, 40, 255));
    cv::RNG rng(7);
    for (int k = 0; k < 6000; ++k) {
        const cv::Point a(rng.uniform(0, size.width), rng.uniform(0, size.height));
        const int g = rng.uniform(80, 200);
        cv::line(frame, a, a + cv::Point(rng.uniform(-8, 8), -rng.uniform(15, 45)), cv::Scalar(g / 3, g, g / 4, 255), 2, cv::LINE_AA);
    }
    cv::Mat light(size, CV_8UC4, cv::Scalar::all(0));
    cv::ellipse(light, {700, 350}, {260, 160}, 10, 0, 360, cv::Scalar(40, 45, 20, 0), cv::FILLED);
    cv::GaussianBlur(light, light, {0, 0}, 60);
    frame += light;
    const auto without = SubjectSegmentationEngine(nullptr).segment(viewOf(frame));
    const auto with = SubjectSegmentationEngine(&subject::SubjectModels::shared()).segment(viewOf(frame));
    ASSERT_TRUE(without);
    EXPECT_EQ(without->found, SubjectSegmentationEngine::Found::object);
    EXPECT_FALSE(with);
}

}  // namespace
}  // namespace vantrel
