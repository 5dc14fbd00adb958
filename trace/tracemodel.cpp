/*
 * Presents the frames of a TraceStore as table rows and formats their cells. Rows are serials,
 * kept as a range when the filter passes everything and as an ascending list otherwise.
 * setFilter() rebuilds them from the store, while catchUp() first removes rows of dropped frames
 * and then appends new ones. The store can drop frames between those calls, so data() checks a
 * serial before it reads the record. The free functions at the top make the cell texts.
 */
#include "trace/tracemodel.h"

#include "dbc/dbcdatabase.h"

#include <QBrush>
#include <QColor>
#include <QDateTime>

#include <algorithm>

namespace {

// clang-format off
const char *const ColumnTitles[TraceColumnCount] = {
    QT_TRANSLATE_NOOP("TraceModel", "时间"), QT_TRANSLATE_NOOP("TraceModel", "方向"),
    QT_TRANSLATE_NOOP("TraceModel", "通道"), QT_TRANSLATE_NOOP("TraceModel", "ID"),
    QT_TRANSLATE_NOOP("TraceModel", "报文"),
    QT_TRANSLATE_NOOP("TraceModel", "帧类型"), QT_TRANSLATE_NOOP("TraceModel", "长度"),
    QT_TRANSLATE_NOOP("TraceModel", "数据"), QT_TRANSLATE_NOOP("TraceModel", "间隔(ms)"),
};
// clang-format on

const QColor DamagedColor(0xc0, 0x00, 0x00);

// clang-format off
const char *const Types[2][2] = {
    {QT_TRANSLATE_NOOP("TraceModel", "标准数据帧"), QT_TRANSLATE_NOOP("TraceModel", "标准远程帧")},
    {QT_TRANSLATE_NOOP("TraceModel", "扩展数据帧"), QT_TRANSLATE_NOOP("TraceModel", "扩展远程帧")},
};
// Sent comes first: text() picks index 0 for a sent frame and 1 for a received one.
const char *const Directions[] = {QT_TRANSLATE_NOOP("TraceModel", "发送"), QT_TRANSLATE_NOOP("TraceModel", "接收")};
// clang-format on

} // namespace

QString traceTimeText(qint64 sinceOpenUs)
{
    // The sign is written apart, because the whole seconds lose it when they are zero: -500000
    // gives 0 seconds and must read "-0.500000".
    const char *sign = sinceOpenUs < 0 ? "-" : "";
    const qint64 us = qAbs(sinceOpenUs);
    return QStringLiteral("%1%2.%3")
        .arg(QLatin1String(sign))
        .arg(us / 1000000)
        .arg(us % 1000000, 6, 10, QLatin1Char('0'));
}

QString traceClockText(qint64 timeUs)
{
    // Rounds down for times before the epoch too, so that the remainder appended below stays
    // within 0 to 999. For -1 this gives ms = -1 and a remainder of 999; plain division would give
    // 0 and a remainder of -1.
    const qint64 ms = timeUs >= 0 ? timeUs / 1000 : -((-timeUs + 999) / 1000);
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(ms);
    return local.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))
        + QStringLiteral("%1").arg(timeUs - ms * 1000, 3, 10, QLatin1Char('0'));
}

QString traceIdText(quint32 id, bool extended)
{
    return QString::fromLatin1(canIdText(id, extended));
}

QString traceTypeText(const TraceRecord &record)
{
    // The first index is extended, the second remote, each flag counting as 0 or 1.
    QString text = TraceModel::tr(Types[record.has(TraceRecord::Extended)][record.has(TraceRecord::Remote)]);
    if (record.has(TraceRecord::Damaged))
        text += TraceModel::tr("（损坏）");
    return text;
}

QString traceDataText(const TraceRecord &record)
{
    // A remote frame asks for data and carries none, so the cell stays empty whatever its length
    // says.
    if (record.has(TraceRecord::Remote))
        return {};
    // fromRawData() does not copy the bytes; toHex() builds its own array before the record can go
    // away.
    const QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char *>(record.data), record.storedLength());
    QString text = QString::fromLatin1(data.toHex(' ').toUpper());
    // The ellipsis tells that the frame was longer than the TraceDataBytes a record has room for.
    if (record.length > TraceDataBytes)
        text += QStringLiteral(" …");
    return text;
}

QString traceChannelText(quint8 interfaces)
{
    // Bit k stands for InterfaceNames[k]. With bits 0 and 2 set, the first and third names appear,
    // parted by a comma.
    QString text;
    for (int k = 0; k < InterfaceCount; ++k) {
        if (interfaces & (1u << k)) {
            if (!text.isEmpty())
                text += QLatin1Char(',');
            text += QLatin1String(InterfaceNames[k]);
        }
    }
    return text;
}

// Both ends of the range start at the store's first serial, so the model has no rows until
// catchUp() or setFilter() is called.
TraceModel::TraceModel(const TraceStore &s, QObject *parent)
    : QAbstractTableModel(parent)
    , store(s)
    , allFirst(s.firstSerial())
    , scannedEnd(s.firstSerial())
{
}

int TraceModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    // The range is half open: allFirst 10 and scannedEnd 20 make ten rows, serials 10 to 19.
    return all ? int(scannedEnd - allFirst) : int(rows.size());
}

int TraceModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : TraceColumnCount;
}

QVariant TraceModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section >= TraceColumnCount)
        return {};
    return tr(ColumnTitles[section]);
}

QVariant TraceModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const quint64 serial = serialAt(index.row());
    // The store may have dropped this frame since the last catchUp(). Its row then shows blank
    // cells until it is removed.
    if (serial < store.firstSerial())
        return {};
    const TraceRecord &record = store.at(serial);
    switch (role) {
    case Qt::DisplayRole:
        return text(record, serial, index.column());
    case Qt::ForegroundRole:
        return record.has(TraceRecord::Damaged) ? QVariant(QBrush(DamagedColor)) : QVariant();
    case Qt::ToolTipRole:
        return record.has(TraceRecord::Damaged)
            ? QVariant(tr("损坏的帧：校验字节不对、ID 不全或数据超过 8 字节；不会记录或导出"))
            : QVariant();
    default:
        return {};
    }
}

QVariant TraceModel::text(const TraceRecord &record, quint64 serial, int column) const
{
    switch (column) {
    case TraceTimeColumn:
        // The origin is asked for by serial, since it belongs to the frame and not to the whole
        // trace.
        return clockTimes ? traceClockText(record.timeUs) : traceTimeText(record.timeUs - store.originUs(serial));
    case TraceDirectionColumn:
        return tr(Directions[record.has(TraceRecord::Sent) ? 0 : 1]);
    case TraceChannelColumn:
        return traceChannelText(record.interfaces);
    case TraceIdColumn:
        return traceIdText(record.id, record.has(TraceRecord::Extended));
    case TraceMessageColumn:
        // The extended flag is part of the lookup: standard 123 and extended 123 are different
        // messages.
        if (const DbcMessage *message = dbc ? dbc->message(record.id, record.has(TraceRecord::Extended)) : nullptr)
            return message->name;
        return {};
    case TraceTypeColumn:
        return traceTypeText(record);
    case TraceLengthColumn:
        return int(record.length);
    case TraceDataColumn:
        return traceDataText(record);
    case TraceIntervalColumn:
        if (record.intervalUs == NoInterval)
            return {};
        // Microseconds to milliseconds with three decimals: 12345 gives "12.345".
        return QString::number(record.intervalUs / 1000.0, 'f', 3);
    default:
        return {};
    }
}

QStringList TraceModel::fixedTexts(int column)
{
    QStringList texts;
    if (column == TraceDirectionColumn)
        for (const char *direction : Directions)
            texts << tr(direction);
    // Each type is given with the damaged suffix, the longest form traceTypeText() can produce for
    // it.
    if (column == TraceTypeColumn)
        for (const auto &kinds : Types)
            for (const char *type : kinds)
                texts << tr(type) + tr("（损坏）");
    return texts;
}

void TraceModel::setDatabase(const DbcDatabase *database)
{
    dbc = database;
    // Just the message column depends on the database. An empty model has no last row to name in
    // the signal, hence the check.
    if (rowCount() > 0)
        emit dataChanged(index(0, TraceMessageColumn), index(rowCount() - 1, TraceMessageColumn));
}

void TraceModel::setWallClock(bool on)
{
    clockTimes = on;
    if (rowCount() > 0)
        emit dataChanged(index(0, TraceTimeColumn), index(rowCount() - 1, TraceTimeColumn));
}

void TraceModel::setFilter(const TraceFilter &filter)
{
    // A new filter can change any row, so views are told to start over; their selection and
    // current row are lost.
    beginResetModel();
    shownFilter = filter;
    all = filter.passesAll();
    rows.clear();
    allFirst = store.firstSerial();
    scannedEnd = store.firstSerial();
    // Scanning in order of serials leaves rows sorted, which the binary search in dropGone()
    // relies on. When everything passes, no frame is read and the range suffices.
    if (!all) {
        for (quint64 s = store.firstSerial(); s < store.endSerial(); ++s) {
            if (filter.passes(store.at(s)))
                rows.push_back(s);
        }
    }
    scannedEnd = store.endSerial();
    endResetModel();
}

int TraceModel::catchUp(bool dropOnly)
{
    // Dropped rows go first: this also moves scannedEnd up to the oldest frame held, so the loop
    // below never asks for one that is gone.
    const int dropped = dropGone();
    if (dropOnly || scannedEnd == store.endSerial())
        return dropped;
    if (all) {
        // With scannedEnd 20 and a store end of 25, five rows are announced. Moving scannedEnd is
        // what adds them, so it must happen between begin and end.
        const int from = rowCount();
        beginInsertRows({}, from, from + int(store.endSerial() - scannedEnd) - 1);
        scannedEnd = store.endSerial();
        endInsertRows();
        return dropped;
    }
    // Matches are gathered before the model changes, because beginInsertRows() needs their exact
    // number in advance.
    std::vector<quint64> added;
    for (quint64 s = scannedEnd; s < store.endSerial(); ++s) {
        if (shownFilter.passes(store.at(s)))
            added.push_back(s);
    }
    // Moved on even when nothing matched, so that no frame is tested twice.
    scannedEnd = store.endSerial();
    if (!added.empty()) {
        const int from = int(rows.size());
        beginInsertRows({}, from, from + int(added.size()) - 1);
        rows.insert(rows.end(), added.begin(), added.end());
        endInsertRows();
    }
    return dropped;
}

// Frames are dropped from the oldest on, so the rows that go are at the top.
int TraceModel::dropGone()
{
    const quint64 first = store.firstSerial();
    if (all) {
        if (allFirst >= first)
            return 0;
        // Rows not yet caught up with were never shown: only shown ones go.
        const quint64 goneEnd = std::min(first, scannedEnd);
        // Showing 10 to 19 with 15 now the oldest, five rows go. If the oldest is 30, ten rows go,
        // and both ends move to 30, leaving an empty range.
        const int gone = int(goneEnd - allFirst);
        if (gone > 0) {
            beginRemoveRows({}, 0, gone - 1);
            allFirst = first;
            scannedEnd = std::max(scannedEnd, first);
            endRemoveRows();
        } else {
            // No shown row is affected, so the ends move without a signal; beginRemoveRows() must
            // not be given an empty range.
            allFirst = first;
            scannedEnd = std::max(scannedEnd, first);
        }
        return gone;
    }
    scannedEnd = std::max(scannedEnd, first);
    // The first serial still held. For rows 3, 7, 12 and first 8 this points at 12, and two rows
    // go.
    const auto keep = std::lower_bound(rows.begin(), rows.end(), first);
    const int gone = int(keep - rows.begin());
    if (gone > 0) {
        beginRemoveRows({}, 0, gone - 1);
        rows.erase(rows.begin(), keep);
        endRemoveRows();
    }
    return gone;
}
