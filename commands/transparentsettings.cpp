/*
 * Sends the transparent mode setting: on or off, the ID type and the ID offset. The frame is built
 * in place in transSetFrame, and the offset is checked against the limit of the chosen ID type. A
 * refused press sends nothing and leaves transIdOffset and the pending flag unchanged.
 */
#include "mainwindow/listentries.h"
#include "mainwindow/mainwindow.h"

#include "ui_mainwindow.h"

#include <algorithm>
#include <iterator>

namespace {

using namespace TransparentField;

// The hub shifts IDs by at most this many bits.
constexpr int MaxStandardOffset = 5;
constexpr int MaxExtendedOffset = 3;

// Only the first decoded byte counts, and no bytes at all mean 0. The cast matters where char is
// signed: 0xFF would become -1 and pass the upper limit checks.
int decodeOffset(const QString &text)
{
    const QByteArray bytes = decodeHexInput(text);
    return bytes.isEmpty() ? 0 : quint8(bytes.at(0));
}

} // namespace

void MainWindow::on_TransmitSe_clicked()
{
    if (!portIsOpen())
        return;

    const QString mode = ui->TransSwitch->currentText();
    const QString idType = ui->TransFrameType->currentText();
    const QString offsetText = ui->OffsetBit->text();
    // An empty offset is refused here, before decodeOffset could turn it into 0.
    if (mode == ListEntry::NotChosen || idType == ListEntry::NotChosen || offsetText.isEmpty()) {
        showError(QStringLiteral("请检查透传设置"));
        return;
    }

    std::fill(transSetFrame + LengthPos, std::end(transSetFrame), quint8(0));
    startFrame(transSetFrame, Command::TransparentSetting, PayloadLength);
    // Ended before the offset is checked, so a refused press leaves a frame
    // of its full length behind.
    transSetFrame[FrameLength - 1] = EndByte;

    const int offset = decodeOffset(offsetText);
    transSetFrame[TransModePos] = mode == ListEntry::TransOpen ? TransparentOnBit : 0;
    // The limit depends on the ID type: an offset of 4 passes for standard IDs but is refused for
    // extended ones.
    if (idType == ListEntry::Standard) {
        transSetFrame[TransIdTypePos] = 0;
        if (offset > MaxStandardOffset) {
            showError(QStringLiteral("标准帧偏移0~5位，偏移超出范围"));
            return;
        }
    } else if (idType == ListEntry::Extended) {
        transSetFrame[TransIdTypePos] = ExtendedIdBit;
        if (offset > MaxExtendedOffset) {
            showError(QStringLiteral("扩展帧ID：偏移0-3位"));
            return;
        }
    }
    // Written only after the limit check, so a refused offset never enters the frame.
    transSetFrame[IdOffsetPos] = quint8(offset);
    sealFrame(transSetFrame);

    echoFrame(transSetFrame, FrameLength);
    writeToPort(transSetFrame, FrameLength);
    transIdOffset = offset;
    transReplyPending = true;
    awaitReply(Request::TransparentSetting, QStringLiteral("透传设置"));
    lastCommand = transSetFrame;
}
