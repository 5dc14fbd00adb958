/*
 * Adds the context menus of the main window's frame table and receive text, and carries out what
 * they offer: recording frames, opening the send list, replay, trace and log windows, and saving
 * the received text. initRecording() must run first, as it makes the actions that other methods
 * enable, disable or share. The recording itself is done by capture; the code here starts and
 * stops it and reports the outcome in the window, on the terminal and in message boxes. Recording,
 * saving and opening files all feed lastFolder, from which the next file dialog starts.
 */
#include "mainwindow/mainwindow.h"

#include "mainwindow/receivewindow.h"
#include "mainwindow/replaywindow.h"
#include "mainwindow/sendlistwindow.h"
#include "mainwindow/windowstatus.h"
#include "trace/logfilefilter.h"
#include "trace/logtrace.h"
#include "trace/tracewindow.h"
#include "widgets/dialogs.h"
#include "widgets/windowplace.h"

#include "ui_mainwindow.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QTextStream>
#include <QTimer>

#include <memory>

namespace {

QString shownPath(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// A recording started from the command line, or left running unattended,
// fails where nobody looks at the window; the terminal keeps the line.
void tellTerminal(const QString &message)
{
    QTextStream(stderr) << QCoreApplication::applicationName() << QCoreApplication::translate("MainWindow", "：")
                        << message << Qt::endl;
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
    auto *sendList = new QAction(tr("发送列表…"), ui->table);
    sendList->setObjectName(QStringLiteral("actionShowSendList"));
    connect(sendList, &QAction::triggered, this, [this] { showTool(sendListWindow()); });
    auto *replay = new QAction(tr("回放日志…"), ui->table);
    replay->setObjectName(QStringLiteral("actionShowReplay"));
    connect(replay, &QAction::triggered, this, [this] { showTool(replayWindow()); });
    auto *showTraceAction = new QAction(tr("帧跟踪"), ui->table);
    showTraceAction->setObjectName(QStringLiteral("actionShowTrace"));
    showTraceAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    connect(showTraceAction, &QAction::triggered, this, &MainWindow::showTrace);
    // Kept in a member, unlike the three actions before it, because the trace windows offer the
    // same action in their views.
    openLogFile = new QAction(tr("打开日志…"), ui->table);
    openLogFile->setObjectName(QStringLiteral("actionOpenLog"));
    connect(openLogFile, &QAction::triggered, this, &MainWindow::chooseLogToOpen);
    ui->table->addAction(sendList);
    ui->table->addAction(replay);
    ui->table->addAction(showTraceAction);
    ui->table->addAction(openLogFile);
    // With this policy Qt builds the menu from the table's own actions, in the order they were
    // added above.
    ui->table->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(&capture, &Capture::recordingFailed, this, &MainWindow::recordingFailed);
    updateRecordingActions();

    saveTextAction = new QAction(tr("保存为文本…"), ui->textEdit);
    connect(saveTextAction, &QAction::triggered, this, &MainWindow::saveReceiveText);
    ui->textEdit->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ui->textEdit, &QWidget::customContextMenuRequested, this, &MainWindow::showReceiveWindowMenu);
}

bool MainWindow::startRecording(const QString &path)
{
    // An earlier recording is closed and reported first, so it ends even when the new file then
    // fails to open.
    stopRecording();
    QString reason;
    if (!capture.startRecording(path, &reason)) {
        const QString message = tr("无法记录到 %1：%2").arg(shownPath(path), reason);
        tellTerminal(message);
        showError(message);
        return false;
    }
    const FrameRecorder &recorder = capture.recorder();
    lastFolder = QFileInfo(recorder.fileName()).absolutePath();
    status->recordingTo(recorder.fileName());
    receiveWindow->appendStatusLine(tr("开始记录：%1").arg(shownPath(recorder.fileName())));
    updateRecordingActions();
    return true;
}

void MainWindow::stopRecording()
{
    // Runs before the check below, so the status is reset even when nothing is being recorded;
    // status may be null here.
    if (status)
        status->recordingStopped();
    if (!capture.recorder().isRecording())
        return;
    // The line is built after the stop, from the name and frame count that the recorder still
    // holds. It appears only when stopRecording() returns true.
    if (capture.stopRecording())
        receiveWindow->appendStatusLine(recordingStoppedLine());
    updateRecordingActions();
}

// The file dialogs start where this run last wrote a file, else in the
// user's home: never in the folder Qt's dialog remembers, which another
// program may have left at a place that hangs the dialog (/proc).
QString MainWindow::dialogFolder() const
{
    return lastFolder.isEmpty() ? QDir::homePath() : lastFolder;
}

// A name without a suffix gets one: "run" becomes "run.log", while "run.1" already has the suffix
// "1" and stays. The result of startRecording() can be ignored, as it reports its own failure.
void MainWindow::chooseRecordingFile()
{
    QString path = dialogs->saveFileName(this, tr("开始记录"), dialogFolder(), logFileFilter());
    if (path.isEmpty())
        return;
    // Tools that read candump logs go by the extension.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".log");
    startRecording(path);
}

// The recorder has already closed the file. The box waits for the event
// loop: a failure inside the receive path must not open a nested loop there.
void MainWindow::recordingFailed(const QString &reason)
{
    status->recordingStopped();
    receiveWindow->appendStatusLine(recordingStoppedLine());
    updateRecordingActions();
    const QString message =
        tr("记录文件 %1 写入失败：%2，记录已停止").arg(shownPath(capture.recorder().fileName()), reason);
    tellTerminal(message);
    // The message is copied into the lambda because it is needed after this call has returned.
    // With this window as the timer's context, the box is dropped if the window is destroyed
    // first.
    QTimer::singleShot(0, this, [this, message] { showError(message); });
}

QString MainWindow::recordingStoppedLine() const
{
    const FrameRecorder &recorder = capture.recorder();
    return tr("停止记录：%1，已写入 %2 帧").arg(shownPath(recorder.fileName())).arg(recorder.framesWritten());
}

void MainWindow::updateRecordingActions()
{
    // Both states come from the recorder, so exactly one of the two actions is enabled. Call this
    // after each start, stop or failure.
    startRecordAction->setEnabled(!capture.recorder().isRecording());
    stopRecordAction->setEnabled(capture.recorder().isRecording());
}

SendListWindow *MainWindow::sendListWindow()
{
    if (!sendList)
        sendList = new SendListWindow(hub, this);
    return sendList;
}

// Made on first use as a child of this window, which deletes it. It gets the same dialogs object
// as the main window, so dialogs must be set by then.
ReplayWindow *MainWindow::replayWindow()
{
    if (!replay) {
        replay = new ReplayWindow(hub, this);
        replay->setDialogs(*dialogs);
    }
    return replay;
}

TraceWindow *MainWindow::traceWindow()
{
    if (!trace) {
        trace = new TraceWindow(capture, this);
        trace->setDialogFolder([this] { return dialogFolder(); });
        trace->setDialogs(*dialogs);
        connect(trace, &TraceWindow::fileUsed, this,
                [this](const QString &path) { lastFolder = QFileInfo(path).absolutePath(); });
        trace->traceView()->addAction(openLogFile);
    }
    return trace;
}

void MainWindow::chooseLogToOpen()
{
    const QString path = dialogs->openFileName(this, tr("打开日志"), dialogFolder(), logFileFilter());
    if (!path.isEmpty())
        openLog(path);
}

bool MainWindow::openLog(const QString &path)
{
    auto *log = new LogTrace(this, *dialogs);
    log->window().setDialogFolder([this] { return dialogFolder(); });
    log->window().traceView()->addAction(openLogFile);
    QString unused;
    // Each database loaded so far is read again into this log's own frames. The reason for a
    // failure is dropped, since the list holds only files that loaded before.
    for (const QString &dbc : qAsConst(dbcPaths))
        log->frames().loadDbc(dbc, &unused);
    connect(&log->window(), &TraceWindow::fileUsed, this,
            [this](const QString &used) { lastFolder = QFileInfo(used).absolutePath(); });
    if (!log->open(path))
        return false;
    // absolutePath() resolves a relative name against the current directory: "logs/a.log" opened
    // from /data gives /data/logs.
    lastFolder = QFileInfo(path).absolutePath();
    return true;
}

bool MainWindow::loadDbc(const QString &path)
{
    QString reason;
    if (capture.loadDbc(path, &reason)) {
        // Remembered only on success, for openLog() to load into logs opened later.
        dbcPaths << path;
        return true;
    }
    const QString message = tr("无法载入 DBC 文件 %1：%2").arg(shownPath(path), reason);
    tellTerminal(message);
    showError(message);
    return false;
}

void MainWindow::showTrace()
{
    showTool(traceWindow());
}

void MainWindow::showTool(QWidget *tool)
{
    placeBeside(*tool, *this);
    tool->show();
    tool->raise();
    tool->activateWindow();
}

QMenu *MainWindow::receiveWindowMenu(const QPoint &pos)
{
    // The caller owns the returned menu. saveTextAction belongs to the text edit, so deleting the
    // menu leaves it alive for the next one.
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
    const QString path =
        dialogs->saveFileName(this, tr("保存为文本"), dialogFolder(), tr("文本文件 (*.txt);;所有文件 (*)"));
    if (path.isEmpty())
        return;
    QFile file(path);
    const QByteArray text = ui->textEdit->toPlainText().toUtf8();
    // write() counts bytes, so it is compared with the UTF-8 size: one "帧" counts as 3. flush()
    // pushes out what QFile still buffers, so a full disk is noticed here and not when the file
    // closes unheard.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size() || !file.flush())
        showError(tr("无法保存到 %1：%2").arg(shownPath(path), file.errorString()));
    else
        lastFolder = QFileInfo(path).absolutePath();
}
