#ifndef SIGNALMODEL_H
#define SIGNALMODEL_H

#include "capture/tracerecord.h"
#include "dbc/dbcdecode.h"

#include <QAbstractTableModel>

enum SignalColumn : int { SignalNameColumn, SignalValueColumn, SignalRawColumn, SignalTextColumn, SignalColumnCount };

// The signals of one frame, decoded with its DBC message: what the pane
// under the trace lists for the selected row.
class SignalModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // No message: the pane is empty. The message must outlive the rows.
    void showFrame(const DbcMessage *message, const TraceRecord &record);
    // The signal of a row, into the message shown; null beyond the rows.
    const DbcSignal *signalAt(int row) const;

private:
    QVector<DecodedSignal> decoded;
};

#endif // SIGNALMODEL_H
