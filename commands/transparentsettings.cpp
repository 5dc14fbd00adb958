#include "mainwindow/mainwindow.h"

#include "ui_mainwindow.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr int TransSetLength = 10;
constexpr quint8 TransSetHeader[] = {StartByte, AddressByte, Command::TransparentSetting, FlagByte, 3};

constexpr int TransModePos = 5;
constexpr int TransIdTypePos = 6;
constexpr int IdOffsetPos = 7;

constexpr quint8 TransOpenMode = 0x80;
constexpr quint8 ExtendedIdType = 0x80;
// The hub shifts IDs by at most this many bits.
constexpr int MaxStandardOffset = 5;
constexpr int MaxExtendedOffset = 3;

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
    if (mode == QLatin1String("NO") || idType == QLatin1String("NO") || offsetText.isEmpty()) {
        showError(QStringLiteral("请检查透传设置"));
        return;
    }

    std::fill(transSetFrame + LengthPos, std::end(transSetFrame), quint8(0));
    std::copy(std::begin(TransSetHeader), std::end(TransSetHeader), transSetFrame);
    transSetFrame[TransSetLength - 1] = EndByte;

    const int offset = decodeOffset(offsetText);
    transSetFrame[TransModePos] = mode == QLatin1String("TransOpen") ? TransOpenMode : 0;
    if (idType == QLatin1String("stdandard")) {
        transSetFrame[TransIdTypePos] = 0;
        if (offset > MaxStandardOffset) {
            showError(QStringLiteral("标准帧偏移0~5位，偏移超出范围"));
            return;
        }
    } else if (idType == QLatin1String("extended")) {
        transSetFrame[TransIdTypePos] = ExtendedIdType;
        if (offset > MaxExtendedOffset) {
            showError(QStringLiteral("扩展帧ID：偏移0-3位"));
            return;
        }
    }
    transSetFrame[IdOffsetPos] = quint8(offset);
    transSetFrame[TransSetLength - 2] = checkByte(transSetFrame, TransSetLength);

    echoFrame(transSetFrame, TransSetLength);
    writeToPort(transSetFrame, TransSetLength);
    transIdOffset = offset;
    transReplyPending = true;
    lastCommand = transSetFrame;
}
