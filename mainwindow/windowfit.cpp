#include "mainwindow/mainwindow.h"
#include "protocol/payloads.h"

#include "ui_mainwindow.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QTextDocument>

namespace {

// The longest CAN frame the hub passes on: an extended ID and 8 data bytes.
constexpr int LongestCanLinkFrame = canPayloadLength(true, MaxCanDataBytes) + FrameOverhead; // 21 bytes

// The screen's free area includes the window's title bar, which is not
// known before the window is shown; common desktops draw it 24 to 40 high.
constexpr int TitleBarAllowance = 40; // pixels
// Its borders left and right, none on some desktops, a few pixels on others.
constexpr int BorderAllowance = 8; // pixels

// The form's designed size, grown to the window's least size, may be larger
// than the screen; on its first showing the window takes no more than this.
class FirstShowBound : public QObject
{
public:
    FirstShowBound(const QSize &bound, QWidget *window)
        : QObject(window)
        , bound(bound)
    {
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            auto *window = static_cast<QWidget *>(watched);
            if (!(window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
                window->resize(window->size().boundedTo(bound));
            window->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }

private:
    const QSize bound;
};

} // namespace

// Fonts differ from machine to machine: the width is measured with the
// receive window's own font, each byte as wide as the widest hex digit.
void MainWindow::fitReceiveWindowToFrameLine()
{
    QTextEdit *view = ui->textEdit;
    const QFontMetrics metrics(view->document()->defaultFont());
    int digit = 0;
    for (const QChar c : QStringLiteral("0123456789abcdef"))
        digit = qMax(digit, metrics.horizontalAdvance(c));
    const int line = metrics.horizontalAdvance(QCoreApplication::translate("ReceiveWindow", "接收←"))
        + LongestCanLinkFrame * (2 * digit + metrics.horizontalAdvance(QLatin1Char(' ')));
    const int margins = 2 * int(view->document()->documentMargin()) + 2 * view->frameWidth()
        + view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view->verticalScrollBar());
    view->setMinimumWidth(line + margins + metrics.averageCharWidth()); // the cursor at the line's end
}

// The form is taller than a 768-pixel screen leaves a window. In a scroll
// area it keeps its size and the window may be smaller; the window's least
// size is still the form's where the screen has room, so that normally
// nothing scrolls and the window starts as it always did.
void MainWindow::fitWindowToScreen()
{
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(takeCentralWidget());
    setCentralWidget(scroll);

    const QSize form = ui->centralWidget->minimumSizeHint();
    QSize least = form;
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen) {
        scroll->setMinimumSize(least);
        return;
    }
    // The status bar below the form needs its height of the screen too.
    const QSize window = screen->availableGeometry().size() - QSize(BorderAllowance, TitleBarAllowance);
    const QSize room = window - QSize(0, statusBar()->sizeHint().height());
    // Scrolling up and down, the scroll bar takes width the form needs.
    if (form.height() > room.height())
        least.rwidth() += scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll);
    least = least.boundedTo(room);
    scroll->setMinimumSize(least);
    installEventFilter(new FirstShowBound(window, this));
}
