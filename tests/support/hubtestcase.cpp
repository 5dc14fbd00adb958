/*
 * Each test function gets a fixture of its own, and finish() still finds it alive.
 */
#include "support/hubtestcase.h"

#include <QTest>

void HubTestCase::init()
{
    f = std::make_unique<HubFixture>();
    if (port == Port::Open)
        QVERIFY(f->openPort());
    prepare();
}

void HubTestCase::cleanup()
{
    finish();
    f.reset();
}
