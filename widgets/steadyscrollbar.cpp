#include "widgets/steadyscrollbar.h"

#include <QAbstractScrollArea>
#include <QStyleOptionSlider>

namespace {

constexpr std::array<QStyle::SubControl, 6> DrawnParts = {
    QStyle::SC_ScrollBarSlider,  QStyle::SC_ScrollBarGroove,  QStyle::SC_ScrollBarAddPage,
    QStyle::SC_ScrollBarSubPage, QStyle::SC_ScrollBarAddLine, QStyle::SC_ScrollBarSubLine,
};

} // namespace

SteadyScrollBar::SteadyScrollBar(Qt::Orientation orientation, QWidget *parent)
    : QScrollBar(orientation, parent)
{
}

SteadyScrollBar::Look SteadyScrollBar::look() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    Look look;
    for (size_t k = 0; k < DrawnParts.size(); ++k)
        look.parts[k] = style()->subControlRect(QStyle::CC_ScrollBar, &option, DrawnParts[k], this);
    // A style may grey out the button that can go no further.
    look.atMinimum = value() == minimum();
    look.atMaximum = value() == maximum();
    return look;
}

// Steps and orientation change the bar in ways its look does not capture.
// A view that grows sets the range first and the value after it: in
// between, the slider stands off the bottom. So the look is compared once
// the change is complete, when the event that made it has been handled,
// with what was painted before it: a grab in between paints the bar too,
// but not on screen.
void SteadyScrollBar::sliderChange(SliderChange change)
{
    if (change != SliderRangeChange && change != SliderValueChange) {
        QScrollBar::sliderChange(change);
        return;
    }
    if (lookCheckDue)
        return;
    lookCheckDue = true;
    paintedBeforeChange = painted;
    QMetaObject::invokeMethod(this, &SteadyScrollBar::repaintIfMoved, Qt::QueuedConnection);
}

void SteadyScrollBar::repaintIfMoved()
{
    lookCheckDue = false;
    if (look() != paintedBeforeChange)
        update();
}

void SteadyScrollBar::paintEvent(QPaintEvent *event)
{
    painted = look();
    QScrollBar::paintEvent(event);
}

void useSteadyVerticalBar(QAbstractScrollArea &view)
{
    QScrollBar *old = view.verticalScrollBar();
    auto *bar = new SteadyScrollBar(Qt::Vertical);
    if (old->testAttribute(Qt::WA_SetStyle))
        bar->setStyle(old->style());
    view.setVerticalScrollBar(bar); // takes the old one's range and value, and deletes it
}
