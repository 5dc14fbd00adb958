/*
 * Turns the ID, data and type fields of the form into bytes and hands them to the port when the
 * send button is clicked. The click takes one of two paths: transparentOn sends a bare chunk of ID
 * and data from transFrame, otherwise a framed message is built in txFrame, sealed, recorded,
 * shown and written. Both buffers are window members, so the build step has to succeed before
 * anything reads them. The framed path reports that by its return value, the transparent path by
 * transFrameLength.
 */
#include "framelog/framelog.h"
#include "mainwindow/listentries.h"
#include "mainwindow/mainwindow.h"

#include "ui_mainwindow.h"

#include <QRegularExpression>

#include <cstring>

namespace {

QString idText(const QString &typed)
{
    static const QRegularExpression whitespace(QStringLiteral("\\s"));
    return QString(typed).remove(whitespace);
}

// The value of the ID bytes that go out, so that the range check and the
// frame agree however the ID was typed ("F-FF" is 0x0FFF). For a plain hex
// number this is the number itself; more than 32 bits counts as 0.
quint32 idValue(const QByteArray &idBytes)
{
    int first = 0;
    while (first < idBytes.size() && idBytes.at(first) == 0)
        ++first;
    // Leading zero bytes do not count, so 00 12 34 56 78 still fits. The 0 returned for a longer
    // value passes the range check in buildSendFrame and leaves the refusal to its byte count
    // check.
    if (idBytes.size() - first > 4)
        return 0;
    quint32 value = 0;
    for (int k = first; k < idBytes.size(); ++k)
        value = (value << 8) | quint8(idBytes.at(k));
    return value;
}

// Bit offsets of 32 and more would be undefined shifts; the receive side
// takes its offset modulo 32 as well.
int offsetShift(const QString &text)
{
    // Text that is no number counts as 0. The cast keeps negative input in range too: 33 gives 1
    // and -1 gives 31.
    return int(quint32(text.toInt()) & 31u);
}

} // namespace

void MainWindow::on_sendButton_clicked()
{
    channelSaveActive = false;
    if (transparentOn) {
        sendTransparentFrame();
        return;
    }
    if (!forwardSaved) {
        showError(QStringLiteral("请点击转发数据按钮保存设置"));
        return;
    }
    if (!buildSendFrame())
        return;
    // The record takes its length from txFrame, so it can be filled only after a successful build.
    fillSentRecord();
    const int length = frameLength(txFrame);
    addSentRow(sentRecord);
    echoFrame(txFrame, length);
    writeToPort(txFrame, length);
}

bool MainWindow::buildSendFrame()
{
    const QString format = ui->FrameFormat->currentText();
    const QString type = ui->FrameType->currentText();
    if (type == ListEntry::NotChosen || format == ListEntry::NotChosen || ui->FrameID->text() == QLatin1String(" ")) {
        showError(QStringLiteral("Please Check the FrameFormat and FrameID"));
        return false;
    }
    const bool extended = type == ListEntry::Extended;
    const bool remote = format == ListEntry::RemoteFrame;
    // Written before the checks below: after a refusal txFrame holds a new info byte beside its
    // old ID, data and length, so it may be sent only when this returns true.
    txFrame[FrameInfoPos] = quint8((extended ? ExtendedIdBit : 0) | (remote ? RemoteFrameBit : 0));

    const QString id = idText(ui->FrameID->text());
    const QByteArray idBytes = decodeHexInput(id);
    const quint32 value = idValue(idBytes);
    const int idCount = idByteCount(extended);

    QByteArray data;
    if (!remote) {
        data = decodeHexInput(ui->textEdit_2->toPlainText());
        if (value > (extended ? ExtendedIdMask : StandardIdMask)) {
            showError(extended ? QStringLiteral("输入扩展帧ID超出范围") : QStringLiteral("输入标准帧ID超出范围"));
            return false;
        }
    }
    // The copy below takes exactly idCount bytes, so a shorter ID would be read past its end.
    if (idBytes.size() != idCount) {
        showError(extended ? QStringLiteral("扩展帧ID长度和帧类型不匹配") : QStringLiteral("标准帧ID长度和帧类型不匹配"));
        return false;
    }
    if (data.size() > MaxCanDataBytes) {
        showError(QStringLiteral("数据长度超过8"));
        return false;
    }

    std::memcpy(txFrame + CanIdPos, idBytes.constData(), size_t(idCount));
    std::memcpy(txFrame + CanIdPos + idCount, data.constData(), size_t(data.size()));
    txFrame[LengthPos] = quint8(canPayloadLength(extended, data.size()));
    sealFrame(txFrame);
    return true;
}

void MainWindow::fillSentRecord()
{
    // The texts come from the form, not from the frame, so this must run in the same click as the
    // build. Note the crossing: frameType holds the FrameFormat choice, idType the FrameType
    // choice.
    sentRecord.number = 0;
    sentRecord.direction = SentDirection;
    sentRecord.dataLength = txFrame[LengthPos];
    sentRecord.frameType = ui->FrameFormat->currentText();
    sentRecord.frameId = QStringLiteral("0x") + idText(ui->FrameID->text());
    sentRecord.idType = ui->FrameType->currentText();
    sentRecord.frame = txFrame;
}

void MainWindow::sendTransparentFrame()
{
    buildTransparentFrame();
    // buildTransparentFrame returns nothing; a length that is neither chunk size means it built no
    // chunk.
    if (transFrameLength != StandardChunkSize && transFrameLength != ExtendedChunkSize)
        return;
    addTransparentTxRow(transFrame);
    writeToPort(transFrame, transFrameLength);
    // Without this reset, a later click whose build is refused would send the old chunk again.
    transFrameLength = 0;
    std::memset(transFrame, 0, sizeof transFrame);
}

void MainWindow::buildTransparentFrame()
{
    const QString dataText = ui->textEdit_2->toPlainText();
    if (dataText.isEmpty())
        return;
    const QByteArray idBytes = decodeHexInput(idText(ui->FrameID->text()));
    const QByteArray data = decodeHexInput(dataText);
    const int shift = offsetShift(ui->OffsetBit->text());

    const QString mode = ui->TransFrameType->currentText();
    if (mode != ListEntry::Standard && mode != ListEntry::Extended)
        return;
    const bool extended = mode == ListEntry::Extended;
    if (ui->FrameType->currentText() != mode) {
        showError(QStringLiteral("透传帧类型设置和帧类型不匹配"));
        return;
    }
    // An extended ID may be typed with fewer bytes, since it is aligned to the right below; a
    // standard one needs its exact count.
    if (extended ? (idBytes.isEmpty() || idBytes.size() > ExtendedIdBytes) : idBytes.size() != StandardIdBytes) {
        showError(QStringLiteral("帧ID长度和帧类型不匹配"));
        return;
    }
    if (data.size() != MaxCanDataBytes) {
        showError(QStringLiteral("数据长度不为8"));
        return;
    }

    quint32 field = 0;
    for (char byte : idBytes)
        field = (field << 8) | quint8(byte);
    // The ID moves up to its bit offset and goes out highest byte first: 12 typed with a shift of
    // 3 becomes 0x90 in the last ID byte.
    field <<= shift;
    const int idCount = idByteCount(extended);
    for (int k = 0; k < idCount; ++k)
        transFrame[k] = quint8(field >> (8 * (idCount - 1 - k)));
    std::memcpy(transFrame + idCount, data.constData(), MaxCanDataBytes);
    transFrameLength = idCount + MaxCanDataBytes;
}
