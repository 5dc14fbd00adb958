#ifndef STEADYSCROLLBAR_H
#define STEADYSCROLLBAR_H

#include <QRect>
#include <QScrollBar>
#include <QStyle>

#include <array>

class QAbstractScrollArea;

// A scroll bar that repaints for a change of its range or value only when
// that moves or resizes what it draws. A view that grows at its bottom
// changes its bar's range and value on every insert, while the slider, long
// since at its shortest and at the end of the groove, stays where it is:
// each repaint cost the style a gradient fill over the bar's whole height.
class SteadyScrollBar : public QScrollBar
{
    Q_OBJECT

public:
    explicit SteadyScrollBar(Qt::Orientation orientation, QWidget *parent = nullptr);

protected:
    void sliderChange(SliderChange change) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // What the style draws from the range and the value.
    struct Look
    {
        std::array<QRect, 6> parts; // slider, groove, the two pages, the two buttons
        bool atMinimum = false;
        bool atMaximum = false;
        bool operator==(const Look &other) const
        {
            return parts == other.parts && atMinimum == other.atMinimum && atMaximum == other.atMaximum;
        }
        bool operator!=(const Look &other) const { return !(*this == other); }
    };
    Look look() const;
    void repaintIfMoved();

    Look painted;
    Look paintedBeforeChange;
    bool lookCheckDue = false;
};

// Puts a steady bar in the place of `view`'s vertical one, with its range,
// value and, where it had one of its own, its style.
void useSteadyVerticalBar(QAbstractScrollArea &view);

#endif // STEADYSCROLLBAR_H
