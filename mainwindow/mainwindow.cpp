/*
 * Connects the form's widgets to one HubSession in both directions. A button's slot checks that
 * its command may run, reads the form through the form readers, calls the session and turns a
 * refusal into an error box. The session answers by signals, which feed the receive pane, the
 * frame log, the firmware label and the status bar. The port's state has a single path back into
 * the widgets, setPortWidgetsOpen(), called after a successful open and from the portClosed
 * handler. Construction and teardown follow a strict order, since the signal handlers use the
 * views and the form directly.
 */
#include "mainwindow/mainwindow.h"

#include "mainwindow/formreaders.h"
#include "mainwindow/framelogtable.h"
#include "mainwindow/receivewindow.h"
#include "mainwindow/replaywindow.h"
#include "mainwindow/sendlistwindow.h"
#include "mainwindow/windowstatus.h"
#include "server/socketcandserver.h"
#include "session/portfailure.h"
#include "trace/tracewindow.h"
#include "widgets/dialogs.h"

#include "ui_mainwindow.h"

#include <QStatusBar>
#include <QTextOption>

namespace {

// The hub's users know these wordings per channel; they differ on purpose.
struct ChannelMessages
{
    // These are untranslated source texts, marked for the "MainWindow" context. The slot passes
    // them through tr() when it shows them, so the context must stay the one tr() uses in this
    // class.
    const char *frameType;
    const char *checkMode;
    const char *interval;
};

// clang-format off
constexpr ChannelMessages ChannelSaveMessages[CanChannelCount] = {
    {QT_TRANSLATE_NOOP("MainWindow", "请选择FrameType"),
     QT_TRANSLATE_NOOP("MainWindow", "请选择CheckMode"),
     QT_TRANSLATE_NOOP("MainWindow", "请检查设置时间")},
    {QT_TRANSLATE_NOOP("MainWindow", "请检查FrameType"),
     QT_TRANSLATE_NOOP("MainWindow", "请选择CheckMode"),
     QT_TRANSLATE_NOOP("MainWindow", "请检查设置时间")},
    {QT_TRANSLATE_NOOP("MainWindow", "请检查FrameType"),
     QT_TRANSLATE_NOOP("MainWindow", "请检查CheckMode"),
     QT_TRANSLATE_NOOP("MainWindow", "请检查时间设置")},
    {QT_TRANSLATE_NOOP("MainWindow", "请检查FrameType"),
     QT_TRANSLATE_NOOP("MainWindow", "请检查CheckMode"),
     QT_TRANSLATE_NOOP("MainWindow", "请检查时间设置")},
    {QT_TRANSLATE_NOOP("MainWindow", "请检查FrameType"),
     QT_TRANSLATE_NOOP("MainWindow", "请检查CheckMode"),
     QT_TRANSLATE_NOOP("MainWindow", "请检查时间设置")},
};
// clang-format on

} // namespace

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
    , ui(new Ui::MainWindow)
    , dialogs(&Dialogs::standard())
{
    // setupUi() also connects the slots named on_<object>_<signal> by those names. No other
    // connect is made for them here, so renaming a widget or a slot cuts its button off without a
    // compile error.
    ui->setupUi(this);
    // Must exist before connectSession(), which connects to the object itself. The table's
    // viewport is the one whose updatesEnabled() FrameLogTable::endRead() checks.
    receiveWindow = std::make_unique<ReceiveWindow>(ui->textEdit, QList<QWidget *>{ui->table->viewport()});
    fitReceiveWindowToFrameLine();
    fitWindowToScreen();
    // Looking for a word boundary in a long paste of hex without separators
    // costs time with the square of its length; any place may break a line.
    ui->textEdit_2->setWordWrapMode(QTextOption::WrapAnywhere);
    // Without this the setChecked() in on_startOrstop_clicked() would have no effect.
    ui->startOrstop->setCheckable(true);
    ui->isHexSend->setToolTip(tr("发送区总是按十六进制读取，与此框无关"));

    // The handlers connected here reach frameLog and status through the window when a signal
    // arrives. Both are still null at this point, so the port must not be opened before the
    // constructor has made them.
    connectSession();
    probePorts();
    ui->PortBox->installEventFilter(this);
    ui->BaudBox->setCurrentIndex(3);
    // No port is open yet; setPortWidgetsOpen() enables the button.
    ui->sendButton->setEnabled(false);
    frameLog = std::make_unique<FrameLogTable>(ui->table);
    initRecording();
    initProfileMenu();
    initNetworkShare();
    status = new WindowStatus(statusBar(), capture, this);
}

QString MainWindow::statusText() const
{
    return status->text();
}

MainWindow::~MainWindow()
{
    // Closing the window closes the port as its button does: what arrived
    // before reaches the log and the recording. An error the port or the
    // recorder reports after that must not reach a window being torn down.
    delete sendList;
    // A tool window that was never opened is still null, and deleting null does nothing.
    delete replay;
    delete trace;
    // The hub is still connected here, so the portClosed handler runs and needs ui, frameLog and
    // status alive.
    if (hub.isPortOpen())
        hub.closePort();
    capture.disconnect(this);
    // Ends a recording that is still running when there was no open port to close, as the
    // portClosed handler has not run then.
    capture.stopRecording();
    hub.disconnect(this);
    delete ui;
}

void MainWindow::connectSession()
{
    connect(&hub, &HubSession::statusLine, this,
            [this](const QString &line) { receiveWindow->appendStatusLine(line); });
    connect(&hub, &HubSession::frameEchoed, this, [this](const QString &text) { receiveWindow->appendEcho(text); });
    // Rows logged from here to readFinished are only held. endRead() then writes them at once, or,
    // while the table's updates are off, leaves them for the flush on repaintDue.
    connect(&hub, &HubSession::readStarted, this, [this](int waitedMs) {
        frameLog->beginRead();
        receiveWindow->holdRepaint(waitedMs);
    });
    connect(&hub, &HubSession::bytesShown, this,
            [this](const QByteArray &read) { receiveWindow->showReceivedBytes(read); });
    connect(&hub, &HubSession::readFinished, this, [this] { frameLog->endRead(); });
    connect(receiveWindow.get(), &ReceiveWindow::repaintDue, this, [this] { frameLog->flush(); });
    connect(&hub, &HubSession::frameLogged, this,
            [this](quint32 number, const CanFrame &frame) { frameLog->addRow(number, frame); });
    connect(&hub, &HubSession::firmwareVersionRead, ui->FirmwareV, &QLabel::setText);
    connect(&hub, &HubSession::portClosed, this, [this] {
        stopRecording();
        setPortWidgetsOpen(false);
        status->portClosed();
    });
    handOverViewState();
}

// The receive path obeys what these widgets show, at every read.
void MainWindow::handOverViewState()
{
    const auto sendWindowChanged = [this] {
        // Blank means exactly one space: an empty pane or two spaces give false.
        hub.setSendWindowBlank(ui->textEdit_2->toPlainText() == QLatin1String(" "));
    };
    const auto transFrameTypeChanged = [this] { hub.setTransparentFrameType(idChoice(*ui->TransFrameType)); };
    const auto transSwitchChanged = [this] { hub.setTransparentSwitch(transSwitchChoice(*ui->TransSwitch)); };
    connect(ui->textEdit_2, &QTextEdit::textChanged, this, sendWindowChanged);
    connect(ui->TransFrameType, qOverload<int>(&QComboBox::currentIndexChanged), this, transFrameTypeChanged);
    connect(ui->TransSwitch, qOverload<int>(&QComboBox::currentIndexChanged), this, transSwitchChanged);
    // The signals report changes only, so the values the form starts with are handed over once by
    // hand.
    sendWindowChanged();
    transFrameTypeChanged();
    transSwitchChanged();
}

void MainWindow::showError(const QString &message)
{
    dialogs->critical(this, tr("Error"), message);
}

// The same box, the details below the message.
void MainWindow::showError(const QString &message, const QString &details)
{
    dialogs->critical(this, tr("Error"), message, details);
}

void MainWindow::setDialogs(Dialogs &d)
{
    // Only the address is kept, so the object must outlive its use here. A replay or trace window
    // made earlier holds its own setting and has to be told as well.
    dialogs = &d;
    if (replay)
        replay->setDialogs(d);
    if (trace)
        trace->setDialogs(d);
}

void MainWindow::on_openButton_clicked()
{
    if (hub.isPortOpen()) {
        // The widgets are not touched here, because the portClosed handler resets them.
        hub.closePort();
        return;
    }
    const LineSettings settings = readLineSettings(*ui);
    // A result means failure. The line settings then stay enabled, so the user can change them and
    // try again.
    if (const std::optional<OpenFailure> failure = hub.openPort(settings)) {
        QString details = failure->reason;
        if (failure->deniedToUser)
            details += QLatin1Char('\n') + permissionHint();
        showError(tr("Serial port open failed"), details);
        return;
    }
    setPortWidgetsOpen(true);
    // For example, ttyUSB0 at 115200 with one stop bit gives "ttyUSB0 115200 8N1".
    status->portOpened(QStringLiteral("%1 %2 8N%3")
                           .arg(settings.portName)
                           .arg(settings.baudRate)
                           .arg(settings.stopBits == QSerialPort::TwoStop ? 2 : 1));
}

void MainWindow::setPortWidgetsOpen(bool open)
{
    for (QWidget *w : {static_cast<QWidget *>(ui->PortBox), static_cast<QWidget *>(ui->BaudBox),
                       static_cast<QWidget *>(ui->BitNumBox), static_cast<QWidget *>(ui->ParityBox),
                       static_cast<QWidget *>(ui->StopBox)})
        w->setEnabled(!open);
    ui->openButton->setText(open ? tr("关闭串口") : tr("打开串口"));
    // on_sendButton_clicked() does not check the port itself; it relies on the button being
    // disabled while the port is closed.
    ui->sendButton->setEnabled(open);
}

void MainWindow::on_clearButton_clicked()
{
    receiveWindow->clear();
}

// The button stays down while the display is off, its text as it was.
void MainWindow::on_startOrstop_clicked()
{
    hub.setReceiveDisplayOn(!hub.state().receiveDisplayOn);
    // The click has already toggled the checkable button, so its state is set again from the
    // session's. If the display was on, the line above turns it off and the button is set down.
    // setChecked() emits no clicked(), so the slot is not entered again.
    ui->startOrstop->setChecked(!hub.state().receiveDisplayOn);
    status->update();
}

void MainWindow::on_Enquiry_clicked()
{
    if (!hub.isPortOpen()) {
        showError(tr("Please open the serial port"));
        return;
    }
    const std::optional<QueryRequest> query = readQuery(*ui);
    if (!query) {
        showError(tr("请选择查询内容"));
        return;
    }
    hub.requestQuery(*query);
}

void MainWindow::on_FirmwareVision_clicked()
{
    // With the port closed the click is ignored without a message. The answer comes later, through
    // firmwareVersionRead, into the label.
    if (hub.isPortOpen())
        hub.requestVersion();
}

void MainWindow::on_systemReset_clicked()
{
    if (!hub.isPortOpen()) {
        showError(tr("Please open the serial port"));
        return;
    }
    hub.requestReset();
}

void MainWindow::on_forwardDate_clicked()
{
    if (!hub.isPortOpen()) {
        showError(tr("请打开串口"));
        return;
    }
    hub.saveForwardTargets(readForwardTargets(*ui));
}

void MainWindow::on_TransmitSe_clicked()
{
    if (!hub.isPortOpen())
        return;
    const TransparentSettingForm form = readTransparentSetting(*ui);
    // The form reader refuses only what is left empty. The offset's range depends on the ID type
    // and is judged by the session, whose result is handled below.
    if (!form.input) {
        showError(form.error);
        return;
    }
    switch (hub.sendTransparentSetting(*form.input)) {
    case TransparentSettingResult::Sent:
        break;
    case TransparentSettingResult::StandardOffsetTooLarge:
        showError(tr("标准帧偏移0~5位，偏移超出范围"));
        break;
    case TransparentSettingResult::ExtendedOffsetTooLarge:
        showError(tr("扩展帧ID：偏移0-3位"));
        break;
    }
}

void MainWindow::on_CanchannSave_clicked()
{
    const ChannelSaveResult result = hub.saveChannels(readChannelSave(*ui));
    // The row is picked before the outcome is known, also for outcomes that concern no channel, so
    // the index is clamped: a channel of -1 takes row 0.
    const ChannelMessages &messages = ChannelSaveMessages[qBound(0, result.channel, CanChannelCount - 1)];
    switch (result.outcome) {
    case ChannelSaveResult::Sent:
        break;
    case ChannelSaveResult::NothingChosen:
        receiveWindow->appendStatusLine(tr("没有要保存的通道：每个通道的波特率都是“NO”"));
        break;
    case ChannelSaveResult::PortClosed:
        showError(tr("请打开串口"));
        break;
    case ChannelSaveResult::FrameTypeMissing:
        showError(tr(messages.frameType));
        break;
    case ChannelSaveResult::CheckModeMissing:
        showError(tr(messages.checkMode));
        break;
    case ChannelSaveResult::IntervalOutOfRange:
        showError(tr(messages.interval));
        break;
    }
}

void MainWindow::on_sendButton_clicked()
{
    // Comes before the checks, so a press that is refused below is noted too.
    hub.noteSendPressed();
    // Transparent mode is tested first, so it does not need the forward targets to be saved.
    if (hub.state().transparentOn) {
        sendTransparentFrame();
        return;
    }
    if (!hub.state().forwardSaved) {
        showError(tr("请点击转发数据按钮保存设置"));
        return;
    }
    sendLinkFrame();
}

void MainWindow::sendLinkFrame()
{
    const TypedFrame typed = readLinkFrame(*ui);
    if (!typed.frame) {
        showError(typed.error);
        return;
    }
    hub.sendCanFrame(*typed.frame);
}

void MainWindow::sendTransparentFrame()
{
    // There are three ways out: a frame is sent with its ID's bit offset, an error is shown, or,
    // with neither, nothing happens.
    const TypedFrame typed = readTransparentFrame(*ui);
    if (typed.frame)
        hub.sendTransparentFrame(*typed.frame, typed.shift);
    else if (!typed.error.isEmpty())
        showError(typed.error);
}
