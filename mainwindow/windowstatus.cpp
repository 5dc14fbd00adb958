/*
 * Shows the port, the display switch, the recording and the traffic in a status bar, polling the
 * capture by a timer. Port and recording events only store a text and call WindowStatus::update,
 * which writes all four fields from the stored texts and the capture's counters. Each StatusField
 * pins its label to a measured size and remembers the text it was measured for, so a text that
 * differs in its digits alone needs no new layout. An event filter on the label voids the
 * measurement.
 */
#include "mainwindow/windowstatus.h"

#include "capture/capture.h"
#include "session/hubsession.h"

#include <QEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QStatusBar>

namespace {

// A few times a second: often enough to watch, cheap at any frame rate.
constexpr int RefreshMs = 250;

bool allDigitsEquallyWide(const QFontMetrics &metrics)
{
    const int zero = metrics.horizontalAdvance(QLatin1Char('0'));
    for (char digit = '1'; digit <= '9'; ++digit) {
        if (metrics.horizontalAdvance(QLatin1Char(digit)) != zero)
            return false;
    }
    return true;
}

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Whether `a` and `b` differ in the digits 0 to 9 only, at the same places.
bool differInDigitsOnly(const QString &a, const QString &b)
{
    // A number that gains a digit, as from 9 to 10, changes the length and so has the field
    // measured again.
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        if (a.at(i) != b.at(i) && !(isAsciiDigit(a.at(i)) && isAsciiDigit(b.at(i))))
            return false;
    }
    return true;
}

} // namespace

StatusField::StatusField(QStatusBar *bar, const QString &objectName)
    : label(new QLabel(bar))
{
    label->setObjectName(objectName);
    bar->addWidget(label);
    label->installEventFilter(this);
}

void StatusField::show(const QString &text)
{
    // The same text is skipped only while the measurement holds; after a font change it has to be
    // fitted once more.
    if (!fittedTo.isNull() && text == label->text())
        return;
    label->setText(text);
    if (!fittedTo.isNull() && digitsEquallyWide && differInDigitsOnly(fittedTo, text))
        return;
    // A label's size hint is never below its minimum size.
    label->setMinimumSize(0, 0);
    label->setFixedSize(label->sizeHint());
    fittedTo = text;
    // Checked along with each measurement, because the answer holds for the label's present font
    // only.
    digitsEquallyWide = allDigitsEquallyWide(label->fontMetrics());
}

QString StatusField::text() const
{
    return label->text();
}

// The label takes a new font or style only when it handles the event, after
// this filter: the field is fitted again with the next text it shows.
bool StatusField::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::ScreenChangeInternal:
        // A null text marks the measurement as void. The event itself is passed on, so the label
        // still handles it.
        fittedTo = QString();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

WindowStatus::WindowStatus(QStatusBar *bar, const Capture &capture, QObject *parent)
    : QObject(parent)
    , capture(capture)
    , port(bar, QStringLiteral("statusPort"))
    , display(bar, QStringLiteral("statusDisplay"))
    , recording(bar, QStringLiteral("statusRecording"))
    , traffic(bar, QStringLiteral("statusTraffic"))
{
    bar->setObjectName(QStringLiteral("statusBar"));
    bar->setSizeGripEnabled(false);
    portText = tr("未连接");
    // The clock must run before the first update, which takes a time from it for the rate.
    clock.start();
    refresh.start(RefreshMs);
    connect(&refresh, &QTimer::timeout, this, &WindowStatus::update);
    update();
}

void WindowStatus::portOpened(const QString &settings)
{
    // Stored instead of shown directly, because each update writes the field again from portText.
    portText = settings;
    update();
}

void WindowStatus::portClosed()
{
    portText = tr("未连接");
    update();
}

void WindowStatus::recordingTo(const QString &fileName)
{
    // Only the name is kept, without its folder. Whether it is shown depends on the recorder's own
    // state in update.
    recordingFile = QFileInfo(fileName).fileName();
    update();
}

void WindowStatus::recordingStopped()
{
    recordingFile.clear();
    update();
}

void WindowStatus::update()
{
    const HubSession &session = capture.session();
    const FrameRecorder &recorder = capture.recorder();
    // Read once, so that the count shown is the same one the rate is reckoned from.
    const quint64 received = capture.framesReceived();
    rate.add(clock.elapsed(), received);
    port.show(portText);
    display.show(session.state().receiveDisplayOn ? tr("显示：开") : tr("显示：关（仍在记录）"));
    recording.show(recorder.isRecording()
                       ? tr("记录：%1，已写入 %2 帧").arg(recordingFile).arg(recorder.framesWritten())
                       : tr("未记录"));
    traffic.show(tr("接收 %1 帧，发送 %2 帧，%3 帧/秒，校验错 %4，丢弃 %5 字节")
                     .arg(received)
                     .arg(capture.framesSent())
                     .arg(RateMeter::text(rate.rate()))
                     .arg(session.damagedFrameCount())
                     .arg(session.droppedByteCount()));
}

QString WindowStatus::text() const
{
    return QStringList{port.text(), display.text(), recording.text(), traffic.text()}.join(QStringLiteral(" | "));
}
