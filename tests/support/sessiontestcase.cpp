/*
 * A failed check returns from init() early, so prepare() runs only on a working set-up.
 */
#include "support/sessiontestcase.h"

#include <QTest>

void SessionTestCase::init()
{
    f = std::make_unique<SessionFixture>();
    QVERIFY(f->hub.isValid());
    if (port == Port::Open)
        QVERIFY(f->openPort());
    prepare();
}

void SessionTestCase::cleanup()
{
    f.reset();
}
