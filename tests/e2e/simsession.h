#ifndef SIMSESSION_H
#define SIMSESSION_H

#include "sim/simulatedhub.h"
#include "support/hubfixture.h"

#include <QList>
#include <QObject>
#include <QStringList>

#include <memory>

// Waits are long: the machine these run on is shared.
constexpr int WaitMs = 10000;

// The window and a simulated hub in one event loop, the hub's pseudo-terminal
// as the window's serial port. The widget helpers, message box catcher and
// state access are HubFixture's; its own pseudo-terminal hub stays idle.
class SimSession
{
public:
    SimulatedHub hub; // declared first, so the window lets go of the line first
    HubFixture view;
    HubSession &session = view.session;
    HubState &state = view.state;

    // Lists the hub's port in PortBox, opens it and waits until the hub sees
    // the window on the line.
    bool open();

    // Decoder lines added after the last received line, trimmed, blank ones left out.
    QStringList linesAfterLastRead() const;
    // The receive window lines that read "接收←…", one per read.
    int readLineCount() const;
    // How many receive window lines equal `line` once trimmed.
    int lineCount(const QString &line) const;
    // The channel save outcomes, "Can0配置成功" and the like, in order.
    QStringList outcomeLines() const;
    // Clears the receive window, so that the next lines are easy to tell.
    void clearReceiveWindow() { view.click("clearButton"); }

    // A firmware version exchange. Once its reply is shown, the window has
    // handled what the hub sent before it, and the hub has taken what the
    // window wrote before the request.
    bool roundTrip();

    // The frame log row of entry `number`, in the ring of ten.
    QStringList logEntry(quint32 number) const;

    // The link frames with this command that the hub took, in order.
    QList<QByteArray> framesTaken(quint8 command) const;
};

// The set-up the end-to-end suites share: every test function gets a fresh
// session in `s`, its port open.
class SimTestCase : public QObject
{
    Q_OBJECT

protected:
    // What a suite adds to the set-up once the port is open.
    virtual void prepare() {}

    std::unique_ptr<SimSession> s;

private slots:
    void init();
    void cleanup();
};

#endif // SIMSESSION_H
