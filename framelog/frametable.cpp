#include "framelog/framelog.h"
#include "mainwindow/mainwindow.h"

#include "ui_mainwindow.h"

#include <QHeaderView>
#include <QTableWidget>

#include <array>

namespace {

// Columns 1 to 6 of a row; column 0 is the number.
using RowCells = std::array<QString, LogColumnCount - 1>;

// Raw frames carry no frame info and always 8 data bytes.
const QString RawFrameInfo = QStringLiteral("00"); // frame type and ID type columns
const QString RawDataLength = QStringLiteral("08");

RowCells linkRowCells(const FrameRecordTexts &record, const QString &data)
{
    return {record.direction, record.frameType, record.idType, record.frameId, QString::number(record.dataLength), data};
}

RowCells rawRowCells(const QString &direction, const QString &frameId, const QString &data)
{
    return {direction, RawFrameInfo, RawFrameInfo, frameId, RawDataLength, data};
}

// Sent and received rows never show the all-ones number: it turns into 0.
quint32 nextLinkFrameNumber(quint32 &frameCount)
{
    ++frameCount;
    if (frameCount == 0xFFFFFFFFu)
        frameCount = 0;
    return frameCount;
}

quint32 nextRawFrameNumber(quint32 &frameCount)
{
    return ++frameCount;
}

// Fills the ring's next row and moves the ring on.
void writeLogRow(QTableWidget *table, qint32 &logRow, quint32 number, const RowCells &cells)
{
    auto *numberItem = new QTableWidgetItem(QString::number(number));
    numberItem->setTextAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    table->setItem(logRow, NumberColumn, numberItem);
    for (int column = DirectionColumn; column < LogColumnCount; ++column) {
        auto *item = new QTableWidgetItem(cells[column - 1]);
        if (column != DataColumn)
            item->setTextAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        table->setItem(logRow, column, item);
    }
    logRow = (logRow + 1) % LogRowCount;
}

} // namespace

void MainWindow::initFrameTable()
{
    QTableWidget *table = ui->table;
    table->setColumnCount(LogColumnCount);
    table->setRowCount(LogRowCount);
    table->setHorizontalHeaderLabels({tr("编号"), tr("数据方向"), tr("帧类型"), tr("帧ID类型"), tr("帧ID"),
                                      tr("数据长度"), tr("数据")});
    table->verticalHeader()->setDefaultSectionSize(LogRowHeight);
    table->horizontalHeader()->setDefaultSectionSize(LogColumnWidth);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setColumnWidth(DataColumn, LogDataColumnWidth);
}

void MainWindow::addSentRow(SentFrameRecord &record)
{
    const QString data = record.frame ? hexText(record.frame, frameLength(record.frame)) : QString();
    record.number = nextLinkFrameNumber(frameCount);
    writeLogRow(ui->table, logRow, record.number, linkRowCells(record, data));
    recordSentFrame(record.frame);
}

void MainWindow::addReceivedRow(ReceivedFrameRecord &record)
{
    const QString data = hexText(record.frame);
    record.number = nextLinkFrameNumber(frameCount);
    writeLogRow(ui->table, logRow, record.number, linkRowCells(record, data));
    recordReceivedFrame(record.frame);
}

void MainWindow::addTransparentTxRow(const unsigned char *bytes)
{
    const int length = qBound(0, int(transFrameLength), int(sizeof transFrame));
    const int idBytes = idByteCount(length == ExtendedChunkSize);
    const QString data = hexText(bytes, length);
    writeLogRow(ui->table, logRow, nextRawFrameNumber(frameCount),
                rawRowCells(SentDirection, idDigits(bytes, qMin(idBytes, length)), data));
    recordTransparentFrame(bytes, length, false);
}

void MainWindow::addTransparentRxRow(TransparentRxFrame &chunk)
{
    const QString data = hexText(chunk.bytes);
    writeLogRow(ui->table, logRow, nextRawFrameNumber(frameCount), rawRowCells(ReceivedDirection, chunk.frameId, data));
    recordTransparentFrame(reinterpret_cast<const quint8 *>(chunk.bytes.constData()), chunk.bytes.size(), true);
}
