#ifndef SENDLIST_H
#define SENDLIST_H

#include "protocol/canframe.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QTimer>

#include <functional>

class HubSession;

// One row of a send list: a frame sent to its targets every period.
struct SendListRow
{
    CanFrame frame;
    quint8 targets = 0x01; // bit n: CANn
    int periodMs = 100;
    int count = 0; // sends before it stops; 0: until stopped
    bool enabled = true;
    // A row of a DBC message: its name and its signals' values as typed, of
    // which `frame` was encoded. Empty for a row of the frame's own bytes.
    QString dbcMessage;
    QList<QPair<QString, QString>> dbcSignals;
};

// Frames sent periodically, each row on its own schedule kept on the clock:
// a row's n-th frame goes out at its start plus n periods, never by added
// delays, and a frame that falls due while the line is busy goes out as
// soon as it frees, in the order due. Each is the frame "发送数据" would send
// for the row, logged as sent.
class SendList : public QObject
{
    Q_OBJECT

public:
    explicit SendList(HubSession &session, QObject *parent = nullptr);

    int rowCount() const { return int(rows.size()); }
    const SendListRow &row(int k) const { return rows.at(k).row; }
    int addRow(const SendListRow &row);
    void setRow(int k, const SendListRow &row);
    void removeRow(int k);

    // Enabled rows only; a running row starts afresh.
    void start(int k);
    void stop(int k);
    void startAll();
    void stopAll();
    bool isRunning(int k) const { return rows.at(k).running; }
    int sentCount(int k) const { return rows.at(k).sent; }

    // The clock (microseconds) and the port's write queue (bytes); tests set their own.
    void setClock(std::function<qint64()> nowUs) { clock = std::move(nowUs); }
    void setQueueProbe(std::function<qint64()> queuedBytes) { queued = std::move(queuedBytes); }

signals:
    void rowStopped(int k);
    // The running rows ask for more than the line can carry at its rate;
    // said once for each start that makes it so.
    void lineOverloaded();

private:
    struct Running
    {
        SendListRow row;
        bool running = false;
        int sent = 0;
        qint64 startUs = 0;
        qint64 nextUs = 0;
    };
    void schedule();
    void sendDue();
    void checkLoad();

    HubSession &session;
    QList<Running> rows;
    QTimer timer;
    std::function<qint64()> clock;
    std::function<qint64()> queued;
};

#endif // SENDLIST_H
