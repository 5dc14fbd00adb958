#include "mainwindow/windowstatus.h"

#include "recording/recorder.h"
#include "session/hubsession.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLabel>
#include <QStatusBar>

namespace {

// A few times a second: often enough to watch, cheap at any frame rate.
constexpr int RefreshMs = 250;

} // namespace

WindowStatus::WindowStatus(QStatusBar *bar, HubSession &session, const FrameRecorder &recorder, QObject *parent)
    : QObject(parent)
    , session(session)
    , recorder(recorder)
{
    bar->setObjectName(QStringLiteral("statusBar"));
    bar->setSizeGripEnabled(false);
    for (QLabel **label : {&port, &display, &recording, &traffic}) {
        *label = new QLabel(bar);
        bar->addWidget(*label);
    }
    port->setObjectName(QStringLiteral("statusPort"));
    display->setObjectName(QStringLiteral("statusDisplay"));
    recording->setObjectName(QStringLiteral("statusRecording"));
    traffic->setObjectName(QStringLiteral("statusTraffic"));
    connect(&session, &HubSession::frameLogged, this, [this](quint32, const CanFrame &frame) {
        if (frame.isReceived())
            ++received;
        else
            ++sent;
    });
    portText = tr("未连接");
    lastUpdateMs = QDateTime::currentMSecsSinceEpoch();
    refresh.start(RefreshMs);
    connect(&refresh, &QTimer::timeout, this, &WindowStatus::update);
    update();
}

void WindowStatus::portOpened(const QString &settings)
{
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
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (now > lastUpdateMs) {
        framesPerSecond = double(received - receivedAtLastUpdate) * 1000.0 / double(now - lastUpdateMs);
        receivedAtLastUpdate = received;
        lastUpdateMs = now;
    }
    port->setText(portText);
    display->setText(session.state().receiveDisplayOn ? tr("显示：开") : tr("显示：关（仍在记录）"));
    recording->setText(recorder.isRecording()
                           ? tr("记录：%1，已写入 %2 帧").arg(recordingFile).arg(recorder.framesWritten())
                           : tr("未记录"));
    traffic->setText(tr("接收 %1 帧，发送 %2 帧，%3 帧/秒，校验错 %4，丢弃 %5 字节")
                         .arg(received)
                         .arg(sent)
                         .arg(framesPerSecond, 0, 'f', 0)
                         .arg(session.damagedFrameCount())
                         .arg(session.droppedByteCount()));
}

QString WindowStatus::text() const
{
    return QStringList{port->text(), display->text(), recording->text(), traffic->text()}.join(QStringLiteral(" | "));
}
