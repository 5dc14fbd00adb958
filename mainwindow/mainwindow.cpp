#include "mainwindow/mainwindow.h"
#include "serial/receivewindow.h"

#include "ui_mainwindow.h"

#include <QMessageBox>
#include <QTextDocument>
#include <QTextOption>

#include <cstring>

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
{
    std::memset(channelFrames, 0, sizeof channelFrames);
    std::memset(txFrame, 0, sizeof txFrame);
    std::memset(queryFrame, 0, sizeof queryFrame);
    std::memset(transSetFrame, 0, sizeof transSetFrame);
    std::memset(transFrame, 0, sizeof transFrame);
    std::memset(channelReplyPending, 0, sizeof channelReplyPending);
    configStep = 0;

    ui = new Ui::MainWindow;
    ui->setupUi(this);
    // An undo step per read would keep every line ever shown.
    ui->textEdit->document()->setUndoRedoEnabled(false);
    keepLargeBlocksMapped();
    fitReceiveWindowToFrameLine();
    fitWindowToScreen();
    // Looking for a word boundary in a long paste of hex without separators
    // costs time with the square of its length; any place may break a line.
    ui->textEdit_2->setWordWrapMode(QTextOption::WrapAnywhere);

    frameCount = 0;
    logRow = 0;
    forwardSaved = transReplyPending = versionReplyPending = false;
    transparentOn = channelSaveActive = queryReplyPending = resetReplyPending = false;
    transparentOff = true;
    receiveDisplayOn = true;
    sentRecord = SentFrameRecord();
    receivedRecord = ReceivedFrameRecord();
    transRxFrame = TransparentRxFrame();

    probePorts();
    ui->PortBox->installEventFilter(this);
    ui->BaudBox->setCurrentIndex(3);
    ui->sendButton->setEnabled(false);
    initFrameTable();
    initReplyWaits();
    initRecording();
    displayRefresh.setSingleShot(true);
    connect(&displayRefresh, &QTimer::timeout, this, &MainWindow::refreshDisplay);
    rxDropReport.setSingleShot(true);
    connect(&rxDropReport, &QTimer::timeout, this, &MainWindow::reportDroppedBytes);
}

MainWindow::~MainWindow()
{
    // Deleting the port closes it and frees its lock file; an error it
    // reports on the way must not reach a window being torn down.
    recorder.disconnect(this);
    recorder.stop();
    if (serial)
        serial->disconnect(this);
    delete serial;
    delete ui;
}

void MainWindow::showError(const QString &message)
{
    QMessageBox::critical(this, QStringLiteral("Error"), message, QMessageBox::Ok, QMessageBox::NoButton);
}

// The same box, the details below the message.
void MainWindow::showError(const QString &message, const QString &details)
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Error"), message, QMessageBox::Ok, this);
    box.setInformativeText(details);
    box.exec();
}
