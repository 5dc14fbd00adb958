#include "framelog/framelog.h"
#include "mainwindow/mainwindow.h"

#include "ui_mainwindow.h"

#include <QHeaderView>
#include <QTableWidget>

#include <array>

namespace {

// Columns 0 to 5 are centred; the data column keeps the default.
constexpr Qt::Alignment CentredCell = Qt::AlignHCenter | Qt::AlignVCenter;

// Raw frames carry no frame info and always 8 data bytes.
const QString RawFrameInfo = QStringLiteral("00"); // frame type and ID type columns
const QString RawDataLength = QStringLiteral("08");

// A row's texts but its number, which putLogRow gives it.
LogRowTexts linkRowCells(const FrameRecordTexts &record, const QString &data)
{
    return {QString(), record.direction, record.frameType, record.idType, record.frameId, QString::number(record.dataLength), data};
}

LogRowTexts rawRowCells(const QString &direction, const QString &frameId, const QString &data)
{
    return {QString(), direction, RawFrameInfo, RawFrameInfo, frameId, RawDataLength, data};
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

// Cells are changed in place: a new item for each cell of every frame cost
// more than decoding the frame.
void writeTableRow(QTableWidget *table, int row, const LogRowTexts &texts)
{
    for (int column = NumberColumn; column < LogColumnCount; ++column) {
        QTableWidgetItem *item = table->item(row, column);
        if (!item) {
            item = new QTableWidgetItem(texts[column]);
            table->setItem(row, column, item);
        } else if (item->text() != texts[column]) {
            item->setText(texts[column]);
        }
        if (column != DataColumn && item->textAlignment() != int(CentredCell))
            item->setTextAlignment(CentredCell);
    }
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
    putLogRow(record.number, linkRowCells(record, data));
    recordSentFrame(record.frame);
}

void MainWindow::addReceivedRow(ReceivedFrameRecord &record)
{
    const QString data = hexText(record.frame);
    record.number = nextLinkFrameNumber(frameCount);
    putLogRow(record.number, linkRowCells(record, data));
    recordReceivedFrame(record.frame);
}

void MainWindow::addTransparentTxRow(const unsigned char *bytes)
{
    const int length = qBound(0, int(transFrameLength), int(sizeof transFrame));
    const int idBytes = idByteCount(length == ExtendedChunkSize);
    const QString data = hexText(bytes, length);
    putLogRow(nextRawFrameNumber(frameCount), rawRowCells(SentDirection, idDigits(bytes, qMin(idBytes, length)), data));
    recordTransparentFrame(bytes, length, false);
}

void MainWindow::addTransparentRxRow(TransparentRxFrame &chunk)
{
    const QString data = hexText(chunk.bytes);
    putLogRow(nextRawFrameNumber(frameCount), rawRowCells(ReceivedDirection, chunk.frameId, data));
    recordTransparentFrame(reinterpret_cast<const quint8 *>(chunk.bytes.constData()), chunk.bytes.size(), true);
}

// Takes the ring's next row and moves the ring on.
void MainWindow::putLogRow(quint32 number, LogRowTexts texts)
{
    texts[NumberColumn] = QString::number(number);
    pendingLogRows[logRow] = std::move(texts);
    pendingLogMask |= 1u << logRow;
    logRow = (logRow + 1) % LogRowCount;
    if (logBatchDepth == 0)
        flushLogRows();
}

void MainWindow::flushLogRows()
{
    for (int row = 0; row < LogRowCount; ++row) {
        if (pendingLogMask & (1u << row))
            writeTableRow(ui->table, row, pendingLogRows[row]);
    }
    pendingLogMask = 0;
}
