/*
 * Runs the window against a simulated hub and reads results back mainly from what the window
 * shows. Most helpers scan the receive window, where lines with the read prefix mark serial reads;
 * framesTaken asks the hub instead. init builds and opens a new session before prepare runs, and
 * cleanup destroys it.
 */
#include "simsession.h"

#include "mainwindow/framelogtable.h"

#include <QPushButton>
#include <QTest>

namespace {

const QString ReadPrefix = QStringLiteral("接收←");
const QString VersionLine = QStringLiteral("读取固件版本成功");

} // namespace

bool SimSession::open()
{
    if (!hub.isValid())
        return false;
    view.window.listPortsFirst({hub.slavePath()});
    view.click("openButton");
    return view.find<QPushButton>("openButton")->text() == QStringLiteral("关闭串口")
        && QTest::qWaitFor([this] { return hub.peerAttached(); }, WaitMs);
}

QStringList SimSession::linesAfterLastRead() const
{
    const QStringList all = view.receiveLines();
    int from = all.size();
    // Stops when the line before from is a read line, so from is the first index after it. Zero
    // means no read line is shown.
    while (from > 0 && !all.at(from - 1).startsWith(ReadPrefix))
        --from;
    if (from == 0)
        return {};
    QStringList lines;
    for (int i = from; i < all.size(); ++i) {
        const QString line = all.at(i).trimmed();
        if (!line.isEmpty())
            lines << line;
    }
    return lines;
}

int SimSession::readLineCount() const
{
    int n = 0;
    for (const QString &line : view.receiveLines())
        n += line.startsWith(ReadPrefix);
    return n;
}

int SimSession::lineCount(const QString &line) const
{
    int n = 0;
    for (const QString &shown : view.receiveLines())
        n += shown.trimmed() == line;
    return n;
}

QStringList SimSession::outcomeLines() const
{
    QStringList outcomes;
    for (const QString &line : view.receiveLines())
        if (line.contains(QStringLiteral("配置成功")) || line.contains(QStringLiteral("配置失败")))
            outcomes << line.trimmed();
    return outcomes;
}

bool SimSession::roundTrip()
{
    const int before = lineCount(VersionLine);
    view.click("FirmwareVision");
    // One reply shows this line twice, before and after the version bytes, so only two more mark
    // it as complete.
    return QTest::qWaitFor([&] { return lineCount(VersionLine) >= before + 2; }, WaitMs);
}

QStringList SimSession::logEntry(quint32 number) const
{
    // Numbers start at 1 and rows wrap: entry 21 gives 20 % 10, row 0, where entry 11 was.
    return view.logRowTexts(int((number - 1) % LogRowCount));
}

QList<QByteArray> SimSession::framesTaken(quint8 command) const
{
    QList<QByteArray> taken;
    for (const QByteArray &frame : hub.receivedFrames())
        if (quint8(frame.at(CommandPos)) == command)
            taken << frame;
    return taken;
}

void SimTestCase::init()
{
    s = std::make_unique<SimSession>();
    QVERIFY(s->open());
    prepare();
}

void SimTestCase::cleanup()
{
    s.reset();
}
