#ifndef OVERVIEWMODEL_H
#define OVERVIEWMODEL_H

#include "capture/tracestore.h"
#include "trace/tracefilter.h"

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>

#include <functional>

class DbcDatabase;
#include <vector>

enum OverviewColumn : int {
    OverviewChannelColumn,
    OverviewIdColumn,
    OverviewMessageColumn, // the DBC message's name
    OverviewCountColumn,
    OverviewPeriodColumn,
    OverviewFirstByteColumn, // D0; D1 … D7 follow
    OverviewColumnCount = OverviewFirstByteColumn + TraceDataBytes
};

constexpr qint64 ChangedMarkUs = 1000000;      // a changed byte stays marked this long
constexpr int OverviewSortRole = Qt::UserRole; // numbers, where the text would sort wrong

// The store's per-ID overview as rows, in the order the IDs first came;
// brought up to date when told to, a changed byte marked for about a second.
class OverviewModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    using Clock = std::function<qint64()>; // microseconds since the epoch

    explicit OverviewModel(const TraceStore &store, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void catchUp();
    // Names the rows' messages from now on; null: none.
    void setDatabase(const DbcDatabase *database);
    void setClock(Clock clock) { now = std::move(clock); }

private:
    void rowsChanged(int first, int last);
    QVariant periodText(const IdOverviewEntry &e) const;

    const IdOverview &overview;
    const DbcDatabase *dbc = nullptr;
    int shownRows = 0;
    Clock now;
    qint64 nowUs = 0; // read once per catch-up, so that a repaint marks alike
    // Per row, the count it was last shown with: only rows that changed, or
    // whose mark has just run out, are told to the views.
    std::vector<quint64> shownCounts;
};

// The overview's rows that pass the trace's filter, sortable by any column.
class OverviewFilterProxy : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit OverviewFilterProxy(const TraceStore &store, QObject *parent = nullptr);
    void setTraceFilter(const TraceFilter &filter);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    const IdOverview &overview;
    TraceFilter filter;
};

#endif // OVERVIEWMODEL_H
