#ifndef TRACEMODEL_H
#define TRACEMODEL_H

#include "capture/tracestore.h"
#include "trace/tracefilter.h"

#include <QAbstractTableModel>

class DbcDatabase;

#include <QStringList>

#include <vector>

// The trace's columns, left to right.
enum TraceColumn : int {
    TraceTimeColumn,
    TraceDirectionColumn,
    TraceChannelColumn,
    TraceIdColumn,
    TraceMessageColumn, // the DBC message's name
    TraceTypeColumn,
    TraceLengthColumn,
    TraceDataColumn,
    TraceIntervalColumn,
    TraceColumnCount
};

// The frames of a store that pass a filter, oldest first, as rows. It takes
// what the store holds only when told to catch up, so that a view that does
// not look costs nothing and a paused one stands still; the texts of a row
// are made only when it is shown.
class TraceModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit TraceModel(const TraceStore &store, QObject *parent = nullptr);

    // Every text of a column of a fixed vocabulary, in the language shown
    // (directions, frame types): what its width must hold; none for others.
    static QStringList fixedTexts(int column);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The rows anew, from every frame the store holds.
    void setFilter(const TraceFilter &filter);
    const TraceFilter &filter() const { return shownFilter; }
    // Rows for the frames stored since the last call (unless only dropped
    // frames are to go), and none for the frames the store has dropped.
    // Returns how many rows went from the top.
    int catchUp(bool dropOnly = false);

    // Names the rows' messages from now on; null: none.
    void setDatabase(const DbcDatabase *database);
    // Times as dates of the local clock instead of seconds from the start.
    void setWallClock(bool on);
    bool wallClock() const { return clockTimes; }

    quint64 serialAt(int row) const { return all ? allFirst + quint64(row) : rows[size_t(row)]; }

private:
    int dropGone();
    QVariant text(const TraceRecord &record, quint64 serial, int column) const;

    const TraceStore &store;
    const DbcDatabase *dbc = nullptr;
    bool clockTimes = false;
    TraceFilter shownFilter;
    // With a filter that passes everything the rows are a range of serials;
    // otherwise a list of them.
    bool all = true;
    quint64 allFirst = 0;
    std::vector<quint64> rows;
    quint64 scannedEnd = 0; // serials before this have been looked at
};

// What a cell of the trace shows.
QString traceTimeText(qint64 sinceOpenUs);
// A time since the epoch on the local clock, to the microsecond.
QString traceClockText(qint64 timeUs);
QString traceIdText(quint32 id, bool extended);
QString traceTypeText(const TraceRecord &record);
QString traceDataText(const TraceRecord &record);
QString traceChannelText(quint8 interfaces);

#endif // TRACEMODEL_H
