#ifndef SESSIONTESTCASE_H
#define SESSIONTESTCASE_H

#include "support/sessionfixture.h"

#include <QObject>

#include <memory>

// The set-up the session suites share: every test function gets a fresh
// session and pseudo-terminal hub in `f`, with the port open when the suite
// asks for it. QtTest finds init() and cleanup() here and runs the suite's
// own slots.
class SessionTestCase : public QObject
{
    Q_OBJECT

protected:
    enum class Port { Closed, Open };
    explicit SessionTestCase(Port port = Port::Open) : port(port) {}

    // What a suite adds to the set-up; a failed check here fails the test function.
    virtual void prepare() {}

    std::unique_ptr<SessionFixture> f;

private slots:
    void init();
    void cleanup();

private:
    const Port port;
};

#endif // SESSIONTESTCASE_H
