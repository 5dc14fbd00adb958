/*
 * Sends the configuration query, the firmware version request and the system reset when their
 * buttons are pressed. Each handler checks the port, writes its frame, records it in lastCommand,
 * raises its own pending flag and starts a reply wait, whose name appears in the status line if
 * the hub stays silent.
 */
#include "mainwindow/mainwindow.h"

#include "ui_mainwindow.h"

#include <cstring>

namespace {

struct ChannelQueryEntry
{
    const char *entry;
    quint8 channelNo;
};

constexpr ChannelQueryEntry ChannelQueries[ChannelCount] = {
    {"CAN0", 0}, {"CAN1", 1}, {"CAN2", 2}, {"CAN3", 3}, {"CAN4", 4}, {"UART", UartChannel},
};

constexpr char TransparentQueryEntry[] = "透传配置查询";

// Builds the query the enquireBox entry names; false for an entry that names
// none ("NO").
bool buildQueryFrame(quint8 *frame, const QString &entry)
{
    // Kept out of the table because it uses another command and has no payload. Its text is
    // Chinese, so it is compared as UTF-8, not as Latin-1 like the channel entries.
    if (entry == QString::fromUtf8(TransparentQueryEntry)) {
        startFrame(frame, Command::TransparentQuery, 0);
        sealFrame(frame);
        return true;
    }
    for (const ChannelQueryEntry &query : ChannelQueries) {
        if (entry == QLatin1String(query.entry)) {
            startFrame(frame, Command::ChannelQuery, ChannelQueryField::PayloadLength);
            frame[ChannelQueryField::ChannelNoPos] = query.channelNo;
            sealFrame(frame);
            return true;
        }
    }
    return false;
}

} // namespace

void MainWindow::on_Enquiry_clicked()
{
    if (!portIsOpen()) {
        showError(QStringLiteral("Please open the serial port"));
        return;
    }
    // An entry that names no query leaves queryFrame as it was, since the frame is started only
    // after a match.
    if (!buildQueryFrame(queryFrame, ui->enquireBox->currentText())) {
        showError(QStringLiteral("请选择查询内容"));
        return;
    }
    // Taken from the frame because the two kinds of query differ in length.
    const int length = frameLength(queryFrame);
    echoFrame(queryFrame, length);
    writeToPort(queryFrame, length);
    queryReplyPending = true;
    lastCommand = queryFrame;
    awaitReply(Request::Query, QStringLiteral("查询配置（%1）").arg(ui->enquireBox->currentText()));
}

void MainWindow::on_FirmwareVision_clicked()
{
    // Returns without a message, unlike the other two handlers.
    if (!portIsOpen())
        return;
    writeToPort(versionFrame, frameLength(versionFrame));
    lastCommand = versionFrame;
    versionReplyPending = true;
    awaitReply(Request::Version, QStringLiteral("固件版本"));
}

// resetFrame keeps the request for the comparison with the hub's reply.
void MainWindow::on_systemReset_clicked()
{
    if (!portIsOpen()) {
        showError(QStringLiteral("Please open the serial port"));
        return;
    }
    // Resized before its data pointer is taken, since resizing may move the buffer.
    resetFrame.resize(ResetField::FrameLength);
    auto *frame = reinterpret_cast<quint8 *>(resetFrame.data());
    startFrame(frame, Command::SystemReset, ResetField::PayloadLength);
    std::memcpy(frame + PayloadPos, resetPayload, sizeof resetPayload);
    sealFrame(frame);
    writeToPort(resetFrame);
    lastCommand = frame;
    resetReplyPending = true;
    awaitReply(Request::Reset, QStringLiteral("集线器系统复位"));
}
