#pragma once
// A row or a column with no margins and `spacing` points between its items,
// laid on `owner` when one is given: the groups of controls inside bars,
// cards and sheets.
#include <QBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QWidget>

namespace vantrel {

inline QHBoxLayout* flatRow(int spacing, QWidget* owner = nullptr) {
    auto* row = new QHBoxLayout(owner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    return row;
}

inline QVBoxLayout* flatColumn(int spacing, QWidget* owner = nullptr) {
    auto* column = new QVBoxLayout(owner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return column;
}

// A list that scrolls up and down only, and that may be as short as its scroll
// bar's two arrows (Qt would keep room for a handle and for the horizontal bar it
// never shows): a short column takes what it lacks from the list, which scrolls,
// rather than cut the texts around it.
inline void scrollsDownOnly(QScrollArea& area) {
    area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area.setMinimumHeight(2 * area.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, area.verticalScrollBar()));
}

}  // namespace vantrel
