#ifndef HUBTESTCASE_H
#define HUBTESTCASE_H

#include "support/hubfixture.h"

#include <QObject>

#include <memory>

// The set-up the window suites share: every test function gets a fresh
// window and hub in `f`, with the port open when the suite asks for it.
// QtTest finds init() and cleanup() here and runs the suite's own slots.
class HubTestCase : public QObject
{
    Q_OBJECT

protected:
    enum class Port { Closed, Open };
    explicit HubTestCase(Port port = Port::Closed) : port(port) {}

    // What a suite adds to the set-up, after the port was opened; a failed
    // check here fails the test function.
    virtual void prepare() {}
    // What a suite undoes before the window goes.
    virtual void finish() {}

    std::unique_ptr<HubFixture> f;

private slots:
    void init();
    void cleanup();

private:
    const Port port;
};

#endif // HUBTESTCASE_H
