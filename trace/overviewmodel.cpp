/*
 * Presents the store's live per-ID entries as a table whose views hear of changes only through
 * catchUp(). That call reads the clock once, announces new rows, then reports the rows whose count
 * moved or whose colour mark ran out; data() answers from the entries and that same clock reading.
 * The proxy sorts by the numeric role and filters by turning an entry into a trace record. Model
 * and proxy both keep a reference into the store, which must outlive them.
 */
#include "trace/overviewmodel.h"

#include "dbc/dbcdatabase.h"
#include "session/wallclock.h"
#include "trace/tracemodel.h"

#include <QBrush>
#include <QColor>

#include <algorithm>

namespace {

// clang-format off
const char *const FixedTitles[OverviewFirstByteColumn] = {
    QT_TRANSLATE_NOOP("OverviewModel", "通道"),
    QT_TRANSLATE_NOOP("OverviewModel", "ID"),
    QT_TRANSLATE_NOOP("OverviewModel", "报文"),
    QT_TRANSLATE_NOOP("OverviewModel", "次数"),
    QT_TRANSLATE_NOOP("OverviewModel", "周期(ms)"),
};
// clang-format on

const QColor ChangedColor(0xff, 0xd8, 0x60);

// The entry as a record of the trace, for the trace's filter.
TraceRecord entryRecord(const IdOverviewEntry &e)
{
    TraceRecord r;
    r.id = e.id;
    // The record holds interfaces as a bit mask: interface 2 becomes 4.
    r.interfaces = quint8(1u << e.interface);
    // Entries of any interface but HubInterface count as sent. The record gets no data bytes here,
    // so the filter judges by ID, interface and flags.
    r.flags = quint8((e.interface == HubInterface ? 0 : TraceRecord::Sent) | (e.extended ? TraceRecord::Extended : 0));
    return r;
}

} // namespace

// Starts with no rows, whatever the store holds, until the first catchUp().
OverviewModel::OverviewModel(const TraceStore &store, QObject *parent)
    : QAbstractTableModel(parent)
    , overview(store.overview())
    , now(wallClockMicros)
{
}

int OverviewModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : shownRows;
}

int OverviewModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : OverviewColumnCount;
}

QVariant OverviewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section >= OverviewColumnCount)
        return {};
    if (section >= OverviewFirstByteColumn)
        return QStringLiteral("D%1").arg(section - OverviewFirstByteColumn);
    return tr(FixedTitles[section]);
}

// The mean period seen, and after a slash the DBC message's nominal one
// (GenMsgCycleTime) where the file gives it: "99.8 / 100".
QVariant OverviewModel::periodText(const IdOverviewEntry &e) const
{
    const DbcMessage *message = dbc ? dbc->message(e.id, e.extended) : nullptr;
    const QString seen = e.intervalCount == 0 ? QString() : QString::number(e.meanPeriodMs(), 'f', 1);
    // Without a nominal period the seen one stands alone, or the cell is empty. With one, a
    // message seen only once reads "— / 100".
    if (!message || message->cycleTimeMs <= 0)
        return seen.isEmpty() ? QVariant() : QVariant(seen);
    return QStringLiteral("%1 / %2").arg(seen.isEmpty() ? QStringLiteral("—") : seen).arg(message->cycleTimeMs);
}

QVariant OverviewModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= shownRows)
        return {};
    const IdOverviewEntry &e = overview.entries()[size_t(index.row())];
    const int column = index.column();
    const int byte = column - OverviewFirstByteColumn;
    // A remote frame carries no data, and columns before D0 give a negative byte, so both count as
    // not shown.
    const bool shownByte = byte >= 0 && !e.remote && byte < e.length;
    if (role == Qt::BackgroundRole) {
        // Compares with the time of the last catch-up, not the present, so the marks agree with
        // what catchUp() has announced.
        const bool marked =
            shownByte && e.changedUs[size_t(byte)] != NeverChanged && nowUs - e.changedUs[size_t(byte)] < ChangedMarkUs;
        return marked ? QVariant(QBrush(ChangedColor)) : QVariant();
    }
    if (role != Qt::DisplayRole && role != OverviewSortRole)
        return {};
    const bool sorting = role == OverviewSortRole;
    switch (column) {
    case OverviewChannelColumn:
        return sorting ? QVariant(int(e.interface)) : QVariant(QLatin1String(InterfaceNames[e.interface]));
    case OverviewIdColumn:
        // The extended flag goes above the 32 ID bits, so standard IDs sort before extended ones:
        // 0x123 gives 291 as standard and 4294967587 as extended.
        return sorting ? QVariant(quint64(e.id) | (quint64(e.extended) << 32))
                       : QVariant(traceIdText(e.id, e.extended));
    case OverviewMessageColumn: {
        const DbcMessage *message = dbc ? dbc->message(e.id, e.extended) : nullptr;
        if (message)
            return message->name;
        return sorting ? QVariant(QString()) : QVariant();
    }
    case OverviewCountColumn:
        return QVariant(e.count);
    case OverviewPeriodColumn:
        // -1 puts rows with no period yet below the measured ones; a missing byte further down
        // likewise sorts below 00.
        if (sorting)
            return e.intervalCount == 0 ? QVariant(-1.0) : QVariant(e.meanPeriodMs());
        return periodText(e);
    default:
        if (!shownByte)
            return sorting ? QVariant(-1) : QVariant();
        return sorting ? QVariant(int(e.data[byte]))
                       : QVariant(QStringLiteral("%1").arg(e.data[byte], 2, 16, QLatin1Char('0')).toUpper());
    }
}

// A busy bus changes a few rows between two catch-ups, of thousands of IDs
// seen: a proxy that sorts or filters re-sorts only what it is told of, and
// never for the channel and ID, which do not change.
void OverviewModel::catchUp()
{
    const qint64 before = nowUs;
    nowUs = now();
    const std::vector<IdOverviewEntry> &entries = overview.entries();
    const int stored = int(entries.size());
    if (stored > shownRows) {
        // shownRows may grow only between the begin and end calls, or views would see rows not yet
        // announced. With 3 shown and 5 stored, rows 3 to 4 are inserted.
        beginInsertRows({}, shownRows, stored - 1);
        shownRows = stored;
        shownCounts.resize(size_t(stored), 0);
        endInsertRows();
    }
    int runStart = -1;
    for (int row = 0; row < shownRows; ++row) {
        const IdOverviewEntry &e = entries[size_t(row)];
        const qint64 lastChange = *std::max_element(e.changedUs.begin(), e.changedUs.end());
        // True in just one catch-up, the one that passes the end of the mark. A change at 5000000
        // ends at 6000000: it is reported when before is 5900000 and now 6100000, and not the next
        // time.
        const bool markEnded =
            lastChange != NeverChanged && lastChange + ChangedMarkUs > before && lastChange + ChangedMarkUs <= nowUs;
        const bool changed = e.count != shownCounts[size_t(row)] || markEnded;
        shownCounts[size_t(row)] = e.count;
        // Neighbouring changed rows are gathered into one signal: rows 2, 3, 4 and 7 give 2 to 4,
        // then 7 alone.
        if (changed && runStart < 0)
            runStart = row;
        if (!changed && runStart >= 0) {
            rowsChanged(runStart, row - 1);
            runStart = -1;
        }
    }
    // A run that reaches the last row has no unchanged row after it to close it.
    if (runStart >= 0)
        rowsChanged(runStart, shownRows - 1);
}

void OverviewModel::setDatabase(const DbcDatabase *database)
{
    dbc = database;
    // The period column is included because it shows the message's nominal period.
    if (shownRows > 0)
        emit dataChanged(index(0, OverviewMessageColumn), index(shownRows - 1, OverviewPeriodColumn));
}

void OverviewModel::rowsChanged(int first, int last)
{
    // Starts at the count: the message name changes only through setDatabase(), which sends its
    // own signal.
    emit dataChanged(index(first, OverviewCountColumn), index(last, OverviewColumnCount - 1));
}

OverviewFilterProxy::OverviewFilterProxy(const TraceStore &store, QObject *parent)
    : QSortFilterProxyModel(parent)
    , overview(store.overview())
{
    setSortRole(OverviewSortRole);
}

void OverviewFilterProxy::setTraceFilter(const TraceFilter &f)
{
    filter = f;
    invalidateFilter();
}

bool OverviewFilterProxy::filterAcceptsRow(int sourceRow, const QModelIndex &) const
{
    // Takes the source row as an index into the entries, so the source must be an OverviewModel on
    // the same store.
    return filter.passes(entryRecord(overview.entries()[size_t(sourceRow)]));
}
