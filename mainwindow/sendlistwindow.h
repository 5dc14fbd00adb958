#ifndef SENDLISTWINDOW_H
#define SENDLISTWINDOW_H

#include "session/sendlist.h"

#include <QTimer>
#include <QWidget>

#include <optional>

class HubSession;
class QLabel;
class QTableWidget;

// The send list's window: one row per frame sent periodically, each enabled,
// started and stopped on its own or all together.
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

private:
    int startWidth() const;
    // The row's frame as typed, or nothing after saying why in the window.
    std::optional<SendListRow> readRow(int k);
    void refreshCounts();
    QList<int> selectedRows() const;

    SendList sends;
    QTableWidget *view = nullptr;
    QLabel *status = nullptr;
    QTimer refresh;
};

#endif // SENDLISTWINDOW_H
