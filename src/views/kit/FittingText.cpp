/*
 * Fits label and push-button text into the room a layout gives. FittingLabel and FittingButton
 * keep the whole text and help text apart from what they show, and refit() rebuilds the shown
 * text. It elides with an ellipsis or, for a label that wraps whole, adds zero-width break hints,
 * and the tooltip gains the whole text whenever anything was cut. Size hints are measured from the
 * whole text, and minimum hints from its first character plus an ellipsis, so a layout may shrink
 * a widget that far. The free helpers measure buttons as QPushButton does, find the room a
 * button's style leaves for text, and strip break hints from copied text.
 */
#include "views/kit/FittingText.h"

#include <algorithm>

#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextLayout>

namespace vantrel {

namespace {

const QChar kEllipsis(0x2026);

// What QPushButton::initStyleOption fills in, which is protected.
QStyleOptionButton buttonOption(const QPushButton& button, const QString& text) {
    QStyleOptionButton option;
    option.initFrom(&button);
    // The features start from None so that only the button's current flags are set.
    option.features = QStyleOptionButton::None;
    if (button.isFlat()) option.features |= QStyleOptionButton::Flat;
    if (button.menu()) option.features |= QStyleOptionButton::HasMenu;
    if (button.autoDefault()) option.features |= QStyleOptionButton::AutoDefaultButton;
    if (button.isDefault()) option.features |= QStyleOptionButton::DefaultButton;
    option.text = text;
    option.icon = button.icon();
    option.iconSize = button.iconSize();
    return option;
}

}  // namespace

// Whitespace is copied unchanged, and only runs longer than kLongRun get hints. A zero-width space
// goes after each separator, and after every kPiece characters since the last hint. For example, a
// 30-character run with no separator gets hints after its 12th and 24th characters, while a
// 20-character run gets none.
QString breakableText(const QString& text) {
    // Runs up to this long fit any label that wraps; pieces of this length fold unseen.
    constexpr qsizetype kLongRun = 24, kPiece = 12;
    const QChar zeroWidthSpace(0x200B);
    QString out;
    out.reserve(text.size() + text.size() / 4);
    qsizetype runStart = 0;
    // The loop goes one past the end so that the last run is flushed; at that index there is no
    // whitespace character to copy.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !text[i].isSpace()) continue;
        const QStringView run = QStringView(text).mid(runStart, i - runStart);
        qsizetype piece = 0;
        for (qsizetype j = 0; j < run.size(); ++j) {
            out += run[j];
            ++piece;
            // Never inside a character's surrogate pair or before a combining mark.
            const bool splits = j + 1 == run.size() || run[j].isHighSurrogate() || run[j + 1].isMark();
            const bool separator = QStringView(u"/\\_-.").contains(run[j]);
            // A hint is never placed after a run's last character. When a hint is held back at
            // piece >= kPiece, the count keeps growing and the hint lands at the next allowed
            // place.
            if (run.size() > kLongRun && !splits && (separator || piece >= kPiece)) {
                out += zeroWidthSpace;
                piece = 0;
            }
        }
        if (i < text.size()) out += text[i];
        runStart = i + 1;
    }
    return out;
}

// Each single space is tried as the line break, and the split whose wider line is narrowest is
// kept. The unsplit text is the first candidate, so text without a space, or with no narrower
// split, comes back unchanged. On equal widths the earlier break wins.
QString balancedTwoLines(const QFontMetrics& metrics, const QString& text) {
    QString best = text;
    int narrowest = metrics.horizontalAdvance(text);
    for (qsizetype at = text.indexOf(QLatin1Char(' ')); at >= 0; at = text.indexOf(QLatin1Char(' '), at + 1)) {
        const QString split = text.left(at) + QLatin1Char('\n') + text.mid(at + 1);
        if (const int width = widestLine(metrics, split); width < narrowest) narrowest = width, best = split;
    }
    return best;
}

int widestLine(const QFontMetrics& metrics, const QString& text) {
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n'))) widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

QSize buttonSizeFor(const QPushButton& button, const QString& text) { return buttonSizeFor(button, text, button.icon()); }

QSize buttonSizeFor(const QPushButton& button, const QString& text, const QIcon& icon) {
    // Polishing first makes the style and font the ones the button will paint with.
    button.ensurePolished();
    QStyleOptionButton option = buttonOption(button, text);
    option.icon = icon;
    // As QPushButton::sizeHint measures its own text.
    int w = 0, h = 0;
    if (!icon.isNull()) {
        // The 4-pixel gap between icon and text is the same one buttonTextRoom subtracts.
        w += option.iconSize.width() + 4;
        h = std::max(h, option.iconSize.height());
    }
    const bool empty = text.isEmpty();
    // Empty text is measured as "XXXX" only to give a size when nothing else does: with an icon,
    // the icon alone sets both dimensions.
    const QSize textSize = button.fontMetrics().size(Qt::TextShowMnemonic, empty ? QStringLiteral("XXXX") : text);
    if (!empty || !w) w += textSize.width();
    if (!empty || !h) h = std::max(h, textSize.height());
    option.rect.setSize(QSize(w, h));
    // The menu indicator's width is added after the option's rect is set, and the style then pads
    // the whole for the button frame.
    if (button.menu()) w += button.style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &option, &button);
    return button.style()->sizeFromContents(QStyle::CT_PushButton, &option, QSize(w, h), &button);
}

// Every clipboard change whose text holds a zero-width space is rewritten without it, whichever
// widget copied it. The rewrite fires dataChanged again but finds no hint, so it stops. The
// connection ends with `owner`.
void copiesWithoutBreakHints(QObject& owner) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    QObject::connect(clipboard, &QClipboard::dataChanged, &owner, [clipboard] {
        const QChar hint(0x200B);
        if (const QString text = clipboard->text(); text.contains(hint)) clipboard->setText(QString(text).remove(hint));
    });
}

QSize buttonTextRoom(const QPushButton& button, QSize size) {
    button.ensurePolished();
    QStyleOptionButton option = buttonOption(button, button.text());
    option.rect = QRect(QPoint(0, 0), size);
    // This is the contents rectangle the style leaves inside a button of `size`, less the icon and
    // its 4-pixel gap.
    QSize room = button.style()->subElementRect(QStyle::SE_PushButtonContents, &option, &button).size();
    if (!button.icon().isNull()) room.rwidth() -= button.iconSize().width() + 4;
    return room;
}

QString tooltipFor(const QString& help, const QString& whole, bool cut) {
    // The help text is shown alone unless the text was cut. The whole text then goes on its own
    // line after the help, unless the help already contains it.
    if (!cut || help.contains(whole)) return help;
    if (help.isEmpty()) return whole;
    return help + QLatin1Char('\n') + whole;
}

// ---------------------------------------------------------------- label

FittingLabel::FittingLabel(QWidget* parent) : Refitting(parent) {}

void FittingLabel::setFullText(const QString& text) {
    // The same text returns early. A new one changes the size hints, which come from the whole
    // text, hence updateGeometry.
    if (text == full_) return;
    full_ = text;
    refit();
    updateGeometry();
}

void FittingLabel::setHelp(const QString& help) {
    // Help only reaches the tooltip, so the geometry is left alone.
    help_ = help;
    refit();
}

void FittingLabel::setMaximumLines(int lines) {
    maxLines_ = std::max(1, lines);
    QSizePolicy policy = sizePolicy();
    // With more than one line, height depends on width, so the layout must ask heightForWidth.
    policy.setHeightForWidth(maxLines_ > 1);
    setSizePolicy(policy);
    refit();
    updateGeometry();
}

void FittingLabel::setWrapsWhole(int roomLines) {
    wrapsWhole_ = true;
    roomLines_ = std::max(0, roomLines);
    setWordWrap(true);
    QSizePolicy policy = sizePolicy();
    // A room of 0 lines lets height follow width through QLabel's wrapping; a positive room fixes
    // the height at that many lines.
    policy.setHeightForWidth(!roomLines_);
    if (roomLines_) policy.setVerticalPolicy(QSizePolicy::Fixed);
    setSizePolicy(policy);
    copiesWithoutBreakHints(*this);
    refit();
    updateGeometry();
}

QStringList FittingLabel::linesFor(int room, int most, bool* elided) const {
    const QFontMetrics metrics = fontMetrics();
    *elided = false;
    // For a single line, paragraph breaks become spaces and the whole is elided to the room.
    if (most == 1) {
        const QString one = QString(full_).replace(QLatin1Char('\n'), QLatin1Char(' '));
        const QString shown = metrics.elidedText(one, Qt::ElideRight, room);
        *elided = shown != one;
        return {shown};
    }
    QStringList lines;
    const QStringList paragraphs = full_.split(QLatin1Char('\n'));
    QTextOption option;
    // Long words that fit no line are broken anywhere rather than overflowing the room.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    for (qsizetype p = 0; p < paragraphs.size(); ++p) {
        QTextLayout layout(paragraphs[p], font());
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(room);
            // Reaching most - 1 lines means this is the last one allowed. With most = 2, the first
            // wrapped line is kept as laid out and the second holds the rest.
            if (lines.size() == most - 1) {
                // The last line takes the rest of its paragraph, elided when it
                // does not fit or when more paragraphs follow.
                const QString rest = paragraphs[p].mid(line.textStart());
                const bool more = p + 1 < paragraphs.size();
                // When paragraphs follow, an ellipsis is appended before eliding, so the cut shows
                // even when the rest of this paragraph fits.
                const QString shown = metrics.elidedText(more ? rest + kEllipsis : rest, Qt::ElideRight, room);
                *elided = more || shown != rest;
                lines << shown;
                layout.endLayout();
                return lines;
            }
            // Trimming drops the space left at each wrap point.
            lines << paragraphs[p].mid(line.textStart(), line.textLength()).trimmed();
        }
        layout.endLayout();
    }
    return lines;
}

// The label's frame (its width minus its contents width) and the margin on both sides come off the
// given width.
int FittingLabel::textRoom(int width) const { return width - (this->width() - contentsRect().width()) - 2 * margin(); }

QSize FittingLabel::textSize(const QStringList& lines) const {
    // The huge rectangle keeps boundingRect from wrapping lines that linesFor has already broken.
    const QSize text = fontMetrics().boundingRect(QRect(0, 0, 100000, 100000), Qt::AlignLeft, lines.join(QLatin1Char('\n'))).size();
    return text + QSize(width() - contentsRect().width() + 2 * margin(), height() - contentsRect().height() + 2 * margin());
}

int FittingLabel::roomHeight() const {
    // A line of Latin, Chinese and Japanese text takes the tallest of their fonts.
    return textSize(QStringList(roomLines_, QStringLiteral("Ag\u300C\u6F22\u5B57\u300D\u304B\u30F3\uFF1A"))).height();
}

QSize FittingLabel::sizeHint() const {
    ensurePolished();
    bool elided = false;
    // An unbounded width means no wrapping, so the hint is each paragraph on its own line, up to
    // maxLines_.
    const QSize hint = textSize(linesFor(QWIDGETSIZE_MAX, maxLines_, &elided));
    return roomLines_ ? QSize(hint.width(), roomHeight()) : hint;
}

QSize FittingLabel::minimumSizeHint() const {
    ensurePolished();
    // The least width shows the first character and an ellipsis, never more than the size hint's
    // width.
    const QString least = full_.isEmpty() ? QString() : full_.left(1) + kEllipsis;
    const QSize hint = sizeHint();
    return {std::min(hint.width(), textSize({least}).width()), roomLines_ ? roomHeight() : textSize({least}).height()};
}

int FittingLabel::heightForWidth(int width) const {
    // The checks go in order: a fixed room comes first, then QLabel's own wrapping, then the lines
    // fitted to this width.
    if (roomLines_) return roomHeight();
    if (wrapsWhole_) return QLabel::heightForWidth(width);
    bool elided = false;
    return textSize(linesFor(std::max(1, textRoom(width)), maxLines_, &elided)).height();
}

void FittingLabel::refit() {
    if (wrapsWhole_) {
        QString shown = breakableText(full_);
        elided_ = false;
        // Hidden, or without a fixed room, the label shows the hinted text whole and unmeasured.
        if (roomLines_ && isVisible()) {
            // Wrapped as the label lays it out; past its room, its lines elided.
            const int room = std::max(1, textRoom(width()));
            const int needed = fontMetrics().boundingRect(QRect(0, 0, room, QWIDGETSIZE_MAX),
                                                          int(alignment()) | Qt::TextWordWrap, shown).height();
            // A line may lose a pixel of its descent unseen, as the layout check allows.
            const int slack = std::max(1, fontMetrics().descent() / 2);
            // Elision happens only when the wrapped text is taller than the contents less the
            // margins plus the slack. The lines are then laid out from full_, so they carry no
            // break hints.
            if (needed > contentsRect().height() - 2 * margin() + slack)
                shown = linesFor(room, roomLines_, &elided_).join(QLatin1Char('\n'));
        }
        // The text is set only when it differs, so a refit that changes nothing leaves the label
        // untouched.
        if (text() != shown) QLabel::setText(shown);
        const QString tip = tooltipFor(help_, full_, elided_);
        if (toolTip() != tip) setToolTip(tip);
        return;
    }
    bool elided = false;
    // Hidden, it keeps the whole text; shown, it fits its width.
    const QString shown = linesFor(isVisible() ? std::max(1, textRoom(width())) : QWIDGETSIZE_MAX, maxLines_, &elided).join(QLatin1Char('\n'));
    elided_ = elided;
    if (text() != shown) QLabel::setText(shown);
    const QString tip = tooltipFor(help_, full_, elided);
    if (toolTip() != tip) setToolTip(tip);
}

// The label is made without a parent, and whoever places it in a layout or widget takes it.
FittingLabel* fittingLabel(const char* name, const QString& style, int lines) {
    auto* label = new FittingLabel;
    label->setObjectName(QString::fromUtf8(name));
    label->setMaximumLines(lines);
    label->setStyleSheet(style);
    return label;
}

void narrowedByColumn(QWidget& widget) {
    QSizePolicy policy = widget.sizePolicy();
    // With an Ignored horizontal policy, the column sets the width whatever the size hint asks.
    policy.setHorizontalPolicy(QSizePolicy::Ignored);
    widget.setSizePolicy(policy);
}

// ---------------------------------------------------------------- button

FittingButton::FittingButton(Fit fit, const QIcon& icon, QWidget* parent)
    : Refitting(icon, QString(), parent), fit_(fit) {}

void FittingButton::setFullText(const QString& text) {
    if (text == full_) return;
    full_ = text;
    refit();
    updateGeometry();
}

void FittingButton::setHelp(const QString& help) {
    help_ = help;
    refit();
}

// Measured from the whole text, so layouts offer room for all of it.
QSize FittingButton::sizeHint() const { return buttonSizeFor(*this, full_); }

QSize FittingButton::minimumSizeHint() const {
    // An icon-only button with an icon can shrink to the bare icon. Otherwise the minimum is the
    // first character and an ellipsis, bounded by the full size hint.
    if (fit_ == Fit::iconOnly && !icon().isNull()) return buttonSizeFor(*this, {});
    return buttonSizeFor(*this, full_.isEmpty() ? QString() : full_.left(1) + kEllipsis).boundedTo(sizeHint());
}

void FittingButton::refit() {
    QString shown = full_;
    // Hidden, the button keeps the whole text. Shown, text wider than the room is dropped for an
    // icon-only button with an icon, and otherwise elided to the room.
    if (isVisible()) {
        const int room = buttonTextRoom(*this, size()).width();
        if (fontMetrics().size(Qt::TextShowMnemonic, full_).width() > room)
            shown = fit_ == Fit::iconOnly && !icon().isNull() ? QString()
                                                               : fontMetrics().elidedText(full_, Qt::ElideRight, room);
    }
    if (text() != shown) QPushButton::setText(shown);
    // Any difference from the whole text, either elided or dropped, counts as cut and puts the
    // whole text in the tooltip.
    const QString tip = tooltipFor(help_, full_, shown != full_);
    if (toolTip() != tip) setToolTip(tip);
}

}  // namespace vantrel
