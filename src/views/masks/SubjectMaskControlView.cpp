/*
 * Builds the subject-mask inspector panel: a header with a title, an engine badge, a reset chip
 * and an eye toggle; a detection card shown until a subject has been detected; and a grading card
 * with subject and background tabs, one slider per parameter row and a footer of invert,
 * re-analyse and clear controls. Every edit copies the bound parameters, changes the copy, writes
 * it back only when it differs, emits changed and calls refresh. refresh sets every text, state
 * and visibility from the binding and the detecting source. Detecting, re-analysing and clearing
 * are only passed out as signals. The re-analyse chip loses its label whenever the footer is too
 * narrow for it.
 */
#include "views/masks/SubjectMaskControlView.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "views/kit/DarkroomTheme.h"
#include "views/kit/ElidedLabel.h"
#include "views/kit/Icons.h"
#include "views/kit/Layouts.h"
#include "views/kit/Marks.h"
#include "views/kit/Painting.h"
#include "views/kit/ProSlider.h"
#include "views/kit/StandardColors.h"
#include "views/kit/SymbolView.h"
#include "views/masks/MaskWidgets.h"
#include "views/kit/Chip.h"
#include "views/kit/RoundedBox.h"
#include "views/kit/SegmentedControl.h"

namespace vantrel {

namespace {

// Used both by the footer row's spacing and by fitFooter's width sum, which counts the two gaps
// between the footer's three controls; the two uses must stay the same value.
constexpr int kFooterSpacing = 6;

// The small secondary-coloured text style shared by the re-analyse and clear chips.
ChipStyle footerStyle() { return ChipStyle::textButton(10, QFont::Normal, standardColor(StandardColor::SecondaryText)); }

// The warmth and blur rows have colours of their own; the rest take the accent.
QColor tintOf(int tab, std::string_view key) {
    // Tab 0 is the subject tab: its warmth slider is orange, and the background tab's (tab 1) is
    // cyan.
    if (key == "temperature") return standardColor(tab == 0 ? StandardColor::Orange : StandardColor::Cyan);
    if (key == "blurRadius") return standardColor(StandardColor::Purple);
    return DarkroomTheme::accent();
}

}  // namespace

// Builds every widget once; the texts are left empty here and filled by the refresh call at the
// end, which is also what each later language change or edit goes through.
SubjectMaskControlView::SubjectMaskControlView(Binding<SubjectMaskParameters> subject, Source<bool> isDetecting,
                                               QWidget* parent)
    : QWidget(parent), subject_(std::move(subject)), isDetecting_(std::move(isDetecting)) {
    setObjectName(QStringLiteral("subjectMask"));
    auto* column = flatColumn(10, this);
    column->setAlignment(Qt::AlignTop);

    // Header.
    auto* header = flatRow(6);
    title_ = elidedCaption(11, QFont::Bold, standardColor(StandardColor::SecondaryText));
    badge_ = new FilledBacking(standardColor(StandardColor::Cyan, 0.12), -1);  // the engine badge's capsule
    badge_->setObjectName(QStringLiteral("subjectMask.badge"));
    auto* badgeRow = new QHBoxLayout(badge_);
    badgeRow->setContentsMargins(5, 2, 5, 2);
    badgeRow->setSpacing(3);
    badgeRow->addWidget(new SymbolView("apple.logo", 8, standardColor(StandardColor::Cyan)));
    badgeText_ = new QLabel;
    badgeText_->setFont(pixelFont(9, QFont::Bold));
    QPalette cyan = badgeText_->palette();
    cyan.setColor(QPalette::WindowText, standardColor(StandardColor::Cyan));
    badgeText_->setPalette(cyan);
    badgeRow->addWidget(badgeText_);
    // Fixed in both directions so the title, which takes the header's stretch, gives way before
    // the badge does.
    badge_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    reset_ = new Chip({}, ChipStyle::textButton(9, QFont::Normal, standardColor(StandardColor::Accent)));
    reset_->setObjectName(QStringLiteral("subjectMask.reset"));
    eye_ = symbolButton(QStringLiteral("subjectMask.eye"), "eye.fill", 11, standardColor(StandardColor::Accent));
    header->addWidget(title_, 1);
    header->addWidget(badge_);
    header->addStretch(0);
    header->addWidget(reset_);
    header->addWidget(eye_);
    column->addLayout(header);

    // Resets only the two adjustments; enabled, inverted and detection state are kept. Through
    // edit, a reset when both are already defaults changes nothing and emits nothing.
    connect(reset_, &Chip::clicked, this, [this] {
        edit([](SubjectMaskParameters& s) {
            s.subject = SubjectAdjustment::defaultValue();
            s.background = BackgroundAdjustment::defaultValue();
        });
    });
    // Flipping isEnabled always makes the parameters differ, so each click emits changed and
    // refreshes the eye's symbol.
    connect(eye_, &Chip::clicked, this, [this] { edit([](SubjectMaskParameters& s) { s.isEnabled = !s.isEnabled; }); });

    // Before detection.
    RoundedBox::Style detectionStyle = RoundedBox::Style::group();
    detectionCard_ = new RoundedBox(detectionStyle);
    detectionCard_->setObjectName(QStringLiteral("subjectMask.detection"));
    description_ = new QLabel;
    description_->setWordWrap(true);
    description_->setFont(pixelFont(10));
    QPalette secondary = description_->palette();
    secondary.setColor(QPalette::WindowText, standardColor(StandardColor::SecondaryText));
    description_->setPalette(secondary);
    detect_ = new ProgressButton;
    detect_->setObjectName(QStringLiteral("subjectMask.detect"));
    detect_->setSymbol("wand.and.stars");
    detectionCard_->content()->addWidget(description_);
    detectionCard_->content()->addWidget(detect_);
    column->addWidget(detectionCard_);
    // The view runs no detection itself; the owner answers detectRequested and reports progress
    // through isDetecting_.
    connect(detect_, &ProgressButton::clicked, this, &SubjectMaskControlView::detectRequested);

    // After detection.
    RoundedBox::Style gradingStyle = RoundedBox::Style::group();
    gradingStyle.fill = whiteAt(0.04);
    gradingStyle.spacing = 8;
    gradingCard_ = new RoundedBox(gradingStyle);
    gradingCard_->setObjectName(QStringLiteral("subjectMask.grading"));
    // The tab identifiers "0" and "1" are read back with toInt as the active tab index; their
    // titles are set in refresh.
    tabs_ = new SegmentedControl(QStringLiteral("subjectMask.tab"), {{QStringLiteral("0"), {}}, {QStringLiteral("1"), {}}});
    tabs_->setSelected(QStringLiteral("0"));
    // Storing the index and refreshing swaps which slider group is visible and re-titles the newly
    // shown sliders.
    connect(tabs_, &SegmentedControl::selectionChanged, this, [this](const QString& id) {
        activeTab_ = id.toInt();
        refresh();
    });
    gradingCard_->content()->addWidget(tabs_);

    subjectSliders_ = new QWidget;
    backgroundSliders_ = new QWidget;
    // Each group gets its column layout here, before addSliders, which reaches it through
    // group->layout(); without it that call would find no layout.
    for (QWidget* group : {subjectSliders_, backgroundSliders_}) {
        flatColumn(8, group);  // laid on the group; the sliders are added to it below
        gradingCard_->content()->addWidget(group);
    }
    addSliders(subjectSliders_, 0, &SubjectMaskParameters::subject);
    addSliders(backgroundSliders_, 1, &SubjectMaskParameters::background);

    gradingCard_->content()->addWidget(ruleLine(whiteAt(0.08)));
    footer_ = new QWidget;
    auto* footer = flatRow(kFooterSpacing, footer_);
    invert_ = new QCheckBox;
    invert_->setObjectName(QStringLiteral("subjectMask.invert"));
    invert_->setFont(pixelFont(10));
    reanalyze_ = new Chip({}, footerStyle());
    reanalyze_->setObjectName(QStringLiteral("subjectMask.reanalyze"));
    reanalyze_->setSymbol("arrow.triangle.2.circlepath");
    clear_ = new Chip({}, footerStyle());
    clear_->setObjectName(QStringLiteral("subjectMask.clear"));
    footer->addWidget(invert_);
    footer->addStretch(1);
    footer->addWidget(reanalyze_);
    footer->addWidget(clear_);
    // fitFooter needs the footer's real width, which is only known once it has been resized or
    // shown.
    footer_->installEventFilter(this);  // the re-analyse label follows the footer's width
    gradingCard_->content()->addWidget(footer_);
    column->addWidget(gradingCard_);

    // Listens to clicked, which only user clicks emit, so refresh setting the check does not feed
    // back into an edit.
    connect(invert_, &QCheckBox::clicked, this,
            [this](bool inverted) { edit([inverted](SubjectMaskParameters& s) { s.isInverted = inverted; }); });
    connect(reanalyze_, &Chip::clicked, this, &SubjectMaskControlView::detectRequested);
    connect(clear_, &Chip::clicked, this, &SubjectMaskControlView::clearRequested);
    refresh();
}

// Example: the eye toggle changes isEnabled from true to false; the copy differs from before, so
// the binding is written, changed is emitted and the view refreshes.
template <typename Edit>
void SubjectMaskControlView::edit(Edit&& change) {
    SubjectMaskParameters subject = subject_.get();
    const SubjectMaskParameters before = subject;
    change(subject);
    // A change that leaves everything equal writes nothing and emits nothing, so no spurious
    // change reaches the owner.
    if (subject == before) return;
    subject_.set(subject);
    Q_EMIT changed();
    refresh();
}

// One ProSlider per row of the adjustment's parameter table, each bound to subject_ through the
// member pointers: side picks the subject or background adjustment, field the value inside it.
template <typename Adjustment>
void SubjectMaskControlView::addSliders(QWidget* column, int tab, Adjustment SubjectMaskParameters::*side) {
    for (const ScalarParameter<Adjustment>& row : ParameterTable<Adjustment>::rows) {
        double Adjustment::*field = row.member;
        // The getter reads subject_ afresh each time, so a slider shows values changed elsewhere
        // once it is refreshed.
        Binding<double> value([this, side, field] { return subject_.get().*side.*field; },
                              [this, side, field](const double& v) {
                                  SubjectMaskParameters subject = subject_.get();
                                  // Setting the value it already holds does nothing, as in edit.
                                  if (subject.*side.*field == v) return;
                                  subject.*side.*field = v;
                                  subject_.set(subject);
                                  Q_EMIT changed();
                                  refresh();  // the reset button follows the values
                              });
        auto* slider = new ProSlider(localized(row.label), std::move(value), {row.lower, row.upper}, row.resetValue(),
                                     row.step, QString::fromUtf8(row.format), QString::fromUtf8(row.unit),
                                     tintOf(tab, row.key));
        slider->setObjectName(QString::fromUtf8(row.label));
        column->layout()->addWidget(slider);
        // Kept with its tab and its untranslated label key so refresh can re-title and refresh
        // only the sliders of the shown tab.
        sliders_.push_back({tab, slider, row.label});
    }
}

// Rebuilds the whole visible state from the parameters and the detecting flag; called after
// construction, after each edit and on each tab change.
void SubjectMaskControlView::refresh() {
    const SubjectMaskParameters subject = subject_.get();
    const bool detecting = isDetecting_();
    const bool detected = subject.hasDetectedSubject;

    title_->setText(localized("inspector.subjectMask"));
    badgeText_->setText(localized("subjectMask.engineBadge"));
    // Reset appears only once a subject exists and something differs from the identity adjustment.
    reset_->setVisible(detected && !subject.isIdentity());
    reset_->setText(localized("common.reset"));
    reset_->setToolTip(localized("common.reset"));
    eye_->setVisible(detected);
    eye_->setSymbol(subject.isEnabled ? "eye.fill" : "eye.slash",
                    subject.isEnabled ? standardColor(StandardColor::Accent)
                                      : standardColor(StandardColor::SecondaryText));
    eye_->setToolTip(localized("subjectMask.toggleHelp"));

    // The detection card and the grading card are exclusive: which one shows depends only on
    // hasDetectedSubject.
    detectionCard_->setVisible(!detected);
    description_->setText(localized("subjectMask.description"));
    // Disabled while detecting so the button cannot request another detection before the first
    // ends.
    detect_->setEnabled(!detecting);
    detect_->setBusy(detecting);
    detect_->setText(localized(detecting ? "subjectMask.detecting" : "subjectMask.detect"));

    gradingCard_->setVisible(detected);
    tabs_->setText(QStringLiteral("0"), localized("subjectMask.subject"));
    tabs_->setText(QStringLiteral("1"), localized("subjectMask.background"));
    tabs_->setSelected(activeTab_ == 0 ? QStringLiteral("0") : QStringLiteral("1"));
    subjectSliders_->setVisible(activeTab_ == 0);
    backgroundSliders_->setVisible(activeTab_ != 0);
    for (const SliderRow& row : sliders_) {
        // Example: with activeTab_ 1, rows of tab 0 are skipped; they are refreshed when tab 0 is
        // selected, since that selection calls refresh.
        if ((row.tab == 0) != (activeTab_ == 0)) continue;
        row.slider->setTitle(localized(row.key));
        row.slider->refresh();
    }
    {
        // Silences the check box while its check is set from the parameters.
        const QSignalBlocker quiet(invert_);
        invert_->setChecked(subject.isInverted);
    }
    invert_->setText(localized("mask.invert"));
    reanalyze_->setEnabled(!detecting);
    reanalyze_->setToolTip(localized("subjectMask.reanalyze"));
    // After the invert text is set, because the footer's needed width includes the check box's
    // size hint.
    fitFooter();
    clear_->setText(localized("subjectMask.clear"));
}

void SubjectMaskControlView::fitFooter() {
    // With its label while the whole footer fits, else its symbol alone (the label
    // stays as the tooltip). Only a footer on screen has the width it is given: a
    // hidden one (before a detection) is fitted when it is shown.
    const QString label = localized("subjectMask.reanalyze");
    // Restores the label first so sizeHint measures the chip with it; a footer widened again then
    // gets its label back.
    if (reanalyze_->text() != label) reanalyze_->setText(label);
    if (!footer_->isVisible()) return;
    // Example: invert 80, re-analyse 90 and clear 50 points wide plus 2 × 6 of spacing need 232;
    // in a 220-point footer the chip keeps only its symbol.
    const int needed = invert_->sizeHint().width() + reanalyze_->sizeHint().width() + clear_->sizeHint().width() +
                       2 * kFooterSpacing;
    if (needed > footer_->width()) reanalyze_->setText(QString());
}

bool SubjectMaskControlView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == footer_ && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) fitFooter();
    return QWidget::eventFilter(watched, event);
}

// isHidden reflects only an explicit hide, not whether an ancestor is on screen: sliders of the
// selected tab count even while the panel itself is not shown.
std::vector<ProSlider*> SubjectMaskControlView::shownSliders() const {
    std::vector<ProSlider*> shown;
    for (const SliderRow& row : sliders_)
        if (!row.slider->isHidden() && !row.slider->parentWidget()->isHidden()) shown.push_back(row.slider);
    return shown;
}

}  // namespace vantrel
