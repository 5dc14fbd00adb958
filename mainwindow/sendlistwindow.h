#ifndef SENDLISTWINDOW_H
#define SENDLISTWINDOW_H

#include "session/sendlist.h"

#include <QTimer>
#include <QWidget>

#include <optional>

class DbcDatabase;
class HubSession;
class QComboBox;
class QLabel;
class QTableWidget;

// The send list's window: one row per frame sent periodically, each enabled,
// started and stopped on its own or all together. A row is a frame's bytes,
// or a DBC message whose signals the table under the list sets.
class SendListWindow : public QWidget
{
    Q_OBJECT

public:
    enum Column { Enabled, Id, Extended, Remote, Data, Targets, Period, Count, Sent, ColumnCount };

    explicit SendListWindow(HubSession &session, QWidget *parent = nullptr);

    QTableWidget *table() const { return view; }
    SendList &list() { return sends; }

    void addRow();
    void removeRow();
    // The selected rows, or every enabled row.
    void startSelected();
    void stopSelected();
    void startAll();
    void stopAll();

    // The DBC files' messages that rows can be made of; not owned.
    void setDbc(const DbcDatabase &database);
    // The messages offered, again: the files changed.
    void refreshDbcMessages();
    // A row of the DBC message chosen, its signals at their initial values.
    void addDbcRow();
    // A row of the DBC message named, with the signal values given and the
    // rest at their initial values; false, adding nothing, when the DBC
    // files have no such message or it has no signal of a value given.
    bool addDbcRow(const QString &message, const QList<QPair<QString, QString>> &signalValues);
    // Row k's DBC message and the signal values typed; empty for a row of bytes.
    const SendListRow &dbcRow(int k) const { return dbcRows.at(k); }
    QTableWidget *signalTable() const { return signalView; }

private:
    enum SignalColumn { SignalName, SignalValue, SignalUnit, SignalRange, SignalColumnCount };
    void showRowSignals();
    void takeSignalValue(int signalRow, int column);
    // The row's Data cell from its signals; false after saying why.
    bool encodeDbcRow(int k);
    int startWidth() const;
    // The row's frame as typed, or nothing after saying why in the window.
    std::optional<SendListRow> readRow(int k);
    void refreshCounts();
    QList<int> selectedRows() const;

    SendList sends;
    const DbcDatabase *dbc = nullptr;
    // Per row of the table: its DBC message and signal values, if it is one.
    QList<SendListRow> dbcRows;
    QTableWidget *view = nullptr;
    QComboBox *dbcMessages = nullptr;
    QTableWidget *signalView = nullptr;
    QLabel *status = nullptr;
    QTimer refresh;
};

#endif // SENDLISTWINDOW_H
