#include "mainwindow/framelogtable.h"

#include "mainwindow/framelogdelegate.h"
#include "mainwindow/unshapedfont.h"
#include "protocol/payloads.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QTableWidget>

namespace {

// Columns 0 to 5 are centred; the data column keeps the default.
constexpr Qt::Alignment CentredCell = Qt::AlignHCenter | Qt::AlignVCenter;

// Direction texts.
const QString SentDirection = QStringLiteral("0x01");
const QString ReceivedDirection = QStringLiteral("0x02");

// Frame and ID types as the send pane's lists spell them, typos included;
// the receive path spells a received data frame its own way.
const QString ReceivedDataFrame = QStringLiteral("DateFrame");
const QString SentDataFrame = QStringLiteral("Dataframe");
const QString RemoteFrame = QStringLiteral("RemoteFrame");
const QString StandardId = QStringLiteral("stdandard");
const QString ExtendedId = QStringLiteral("extended");

// Raw frames carry no frame info and always 8 data bytes.
const QString RawFrameInfo = QStringLiteral("00"); // frame type and ID type columns
const QString RawDataLength = QStringLiteral("08");

} // namespace

// A link frame's length column is its length byte, a received one's read
// as a signed number; its data column is the whole link frame.
LogRowTexts logRowTexts(quint32 number, const CanFrame &frame)
{
    const QString &direction = frame.isReceived() ? ReceivedDirection : SentDirection;
    const QString data = hexText(frame.link);
    if (frame.carrier == CanFrame::Carrier::Transparent)
        return {QString::number(number), direction, RawFrameInfo, RawFrameInfo, frame.shownId, RawDataLength, data};
    const QString &dataFrame = frame.isReceived() ? ReceivedDataFrame : SentDataFrame;
    const QString &frameType = frame.remote ? RemoteFrame : dataFrame;
    const QString &idType = frame.extended ? ExtendedId : StandardId;
    const quint8 lengthByte = frame.link.size() > LengthPos ? quint8(frame.link.at(LengthPos)) : 0;
    const int dataLength = frame.isReceived() ? int(qint8(lengthByte)) : int(lengthByte);
    const QString id = !frame.shownId.isEmpty()
        ? frame.shownId
        : idDigits(frameData(frame.link) + CanIdPos, linkIdBytes(frame.link, frame.extended));
    return {QString::number(number), direction, frameType, idType, id, QString::number(dataLength), data};
}

FrameLogTable::FrameLogTable(QTableWidget *table)
    : table(table)
    , digits(table->font())
{
    table->setColumnCount(LogColumnCount);
    table->setRowCount(LogRowCount);
    QStringList labels;
    for (const char *label : {QT_TRANSLATE_NOOP("MainWindow", "编号"), QT_TRANSLATE_NOOP("MainWindow", "数据方向"),
                              QT_TRANSLATE_NOOP("MainWindow", "帧类型"), QT_TRANSLATE_NOOP("MainWindow", "帧ID类型"),
                              QT_TRANSLATE_NOOP("MainWindow", "帧ID"), QT_TRANSLATE_NOOP("MainWindow", "数据长度"),
                              QT_TRANSLATE_NOOP("MainWindow", "数据")})
        labels << QCoreApplication::translate("MainWindow", label);
    table->setHorizontalHeaderLabels(labels);
    table->verticalHeader()->setDefaultSectionSize(LogRowHeight);
    table->horizontalHeader()->setDefaultSectionSize(LogColumnWidth);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setColumnWidth(DataColumn, LogDataColumnWidth);
    table->setItemDelegate(new FrameLogDelegate(table));
    // Every repaint lays out each cell's text again: cells of digits go
    // unshaped where that draws the same.
    unshapedFont = table->font();
    unshapedFont.setStyleStrategy(QFont::PreferNoShaping);
}

// Cells are changed in place: a new item for each cell of every frame cost
// more than decoding the frame.
void FrameLogTable::writeRow(int row, const LogRowTexts &texts)
{
    for (int column = NumberColumn; column < LogColumnCount; ++column) {
        const QString &text = texts[column];
        QTableWidgetItem *item = table->item(row, column);
        if (!item) {
            item = new QTableWidgetItem(text);
            table->setItem(row, column, item);
        } else if (item->text() != text) {
            item->setText(text);
        } else {
            continue;
        }
        const bool unshaped = digits.laysOutSameUnshaped(text);
        if (unshaped != item->data(Qt::FontRole).isValid())
            item->setData(Qt::FontRole, unshaped ? QVariant(unshapedFont) : QVariant());
        if (column != DataColumn && item->textAlignment() != int(CentredCell))
            item->setTextAlignment(CentredCell);
    }
}

// Takes the ring's next row and moves the ring on; the texts are made only
// for the rows that are shown.
void FrameLogTable::addRow(quint32 number, const CanFrame &frame)
{
    pending[size_t(logRow)] = {number, frame};
    pendingMask |= 1u << logRow;
    logRow = (logRow + 1) % LogRowCount;
    if (!inRead)
        flush();
}

// A table that does not repaint now is written when it does.
void FrameLogTable::endRead()
{
    inRead = false;
    if (table->viewport()->updatesEnabled())
        flush();
}

void FrameLogTable::flush()
{
    for (int row = 0; row < LogRowCount; ++row) {
        if (pendingMask & (1u << row))
            writeRow(row, logRowTexts(pending[size_t(row)].number, pending[size_t(row)].frame));
    }
    pendingMask = 0;
}
