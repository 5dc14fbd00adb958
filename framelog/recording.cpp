#include "framelog/recorder.h"
#include "mainwindow/mainwindow.h"

#include "ui_mainwindow.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QTimer>

#include <memory>

namespace {

QString shownPath(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

// Recording and saving live in context menus only, so that the form and
// everything a user without them sees stay as they are.
void MainWindow::initRecording()
{
    startRecordAction = new QAction(tr("开始记录…"), ui->table);
    stopRecordAction = new QAction(tr("停止记录"), ui->table);
    connect(startRecordAction, &QAction::triggered, this, &MainWindow::chooseRecordingFile);
    connect(stopRecordAction, &QAction::triggered, this, &MainWindow::stopRecording);
    ui->table->addAction(startRecordAction);
    ui->table->addAction(stopRecordAction);
    ui->table->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(&recorder, &FrameRecorder::failed, this, &MainWindow::recordingFailed);
    updateRecordingActions();

    saveTextAction = new QAction(tr("保存为文本…"), ui->textEdit);
    connect(saveTextAction, &QAction::triggered, this, &MainWindow::saveReceiveText);
    ui->textEdit->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ui->textEdit, &QWidget::customContextMenuRequested, this, &MainWindow::showReceiveWindowMenu);
}

bool MainWindow::startRecording(const QString &path)
{
    stopRecording();
    QString reason;
    if (!recorder.start(path, &reason)) {
        showError(tr("无法记录到 %1：%2").arg(shownPath(path), reason));
        return false;
    }
    appendStatusLine(tr("开始记录：%1").arg(shownPath(recorder.fileName())));
    updateRecordingActions();
    return true;
}

void MainWindow::stopRecording()
{
    if (!recorder.isRecording())
        return;
    if (recorder.stop())
        appendStatusLine(recordingStoppedLine());
    updateRecordingActions();
}

void MainWindow::chooseRecordingFile()
{
    const QString path = QFileDialog::getSaveFileName(this, tr("开始记录"), QString(),
                                                      tr("CAN 日志 (*.log);;所有文件 (*)"));
    if (!path.isEmpty())
        startRecording(path);
}

// The recorder has already closed the file. The box waits for the event
// loop: a failure inside the receive path must not open a nested loop there.
void MainWindow::recordingFailed(const QString &reason)
{
    appendStatusLine(recordingStoppedLine());
    updateRecordingActions();
    const QString message = tr("记录文件 %1 写入失败：%2，记录已停止").arg(shownPath(recorder.fileName()), reason);
    QTimer::singleShot(0, this, [this, message] { showError(message); });
}

QString MainWindow::recordingStoppedLine() const
{
    return tr("停止记录：%1，已写入 %2 帧").arg(shownPath(recorder.fileName())).arg(recorder.framesWritten());
}

void MainWindow::updateRecordingActions()
{
    startRecordAction->setEnabled(!recorder.isRecording());
    stopRecordAction->setEnabled(recorder.isRecording());
}

// Bytes that arrived in one read share the time of their first arrival;
// bytes handed in without a port take the time they are handled.
qint64 MainWindow::readTime() const
{
    return readArrival ? readArrival : wallClockMicros();
}

// One line per channel the frame goes to; a frame with no target still
// reached the hub, through its UART channel.
void MainWindow::recordSentFrame(const quint8 *frame)
{
    if (!recorder.isRecording() || !frame)
        return;
    LoggedFrame logged = loggedLinkFrame(frame, frameLength(frame));
    logged.received = false;
    logged.timeUs = wallClockMicros();
    const quint8 targets = frame[TargetMaskPos];
    logged.interface = ChannelInterfaces[UartInterface];
    if (!(targets & ((1u << UartInterface) - 1u)))
        recorder.record(logged);
    for (int k = 0; k < UartInterface; ++k) {
        if (targets & (1u << k)) {
            logged.interface = ChannelInterfaces[k];
            recorder.record(logged);
        }
    }
}

void MainWindow::recordReceivedFrame(const QByteArray &frame)
{
    if (!recorder.isRecording())
        return;
    LoggedFrame logged = loggedLinkFrame(reinterpret_cast<const quint8 *>(frame.constData()), frame.size());
    logged.timeUs = readTime();
    recorder.record(logged);
}

// Transparent frames go through the hub's UART channel; the hub takes the ID
// offset of its last transparent setting off either way.
void MainWindow::recordTransparentFrame(const quint8 *bytes, int length, bool received)
{
    if (!recorder.isRecording())
        return;
    LoggedFrame logged = loggedChunk(bytes, length, transIdOffset, received);
    logged.received = received;
    logged.interface = received ? ReceivedInterface : ChannelInterfaces[UartInterface];
    logged.timeUs = received ? readTime() : wallClockMicros();
    recorder.record(logged);
}

QMenu *MainWindow::receiveWindowMenu(const QPoint &pos)
{
    QMenu *menu = ui->textEdit->createStandardContextMenu(pos);
    menu->addSeparator();
    menu->addAction(saveTextAction);
    return menu;
}

void MainWindow::showReceiveWindowMenu(const QPoint &pos)
{
    std::unique_ptr<QMenu> menu(receiveWindowMenu(pos));
    menu->exec(ui->textEdit->viewport()->mapToGlobal(pos));
}

void MainWindow::saveReceiveText()
{
    const QString path = QFileDialog::getSaveFileName(this, tr("保存为文本"), QString(),
                                                      tr("文本文件 (*.txt);;所有文件 (*)"));
    if (path.isEmpty())
        return;
    QFile file(path);
    const QByteArray text = ui->textEdit->toPlainText().toUtf8();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size() || !file.flush())
        showError(tr("无法保存到 %1：%2").arg(shownPath(path), file.errorString()));
}
