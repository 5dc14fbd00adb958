#include "serial/serialport.h"
#include "support/hubfixture.h"

#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>

#include <memory>

// The receive window is only ever added to at its end, yet must look as if
// it were rebuilt from its whole text on every line, as the tool always did.
class ReceiveWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { f.reset(new HubFixture); }
    void cleanup() { f.reset(); }

    void helpers_showWhatRebuildingShows_data();
    void helpers_showWhatRebuildingShows();
    void continuedLine_scrollsToNewest();
    void scrollback_dropsOldestLines();
    void clearButton_emptiesReceiveWindowOnly();

private:
    QTextEdit *receiveWindow() const { return f->find<QTextEdit>("textEdit"); }
    std::unique_ptr<HubFixture> f;
};

// One step of a sequence: "line:" text continuing the last line, "status:" a
// new paragraph, "echo:" hex bytes echoed as a sent frame, "clear" the button.
static void applyToWindow(HubFixture &f, const QString &step)
{
    const QString arg = step.section(QLatin1Char(':'), 1);
    if (step.startsWith(QLatin1String("line:")))
        f.state.appendToLastLine(arg);
    else if (step.startsWith(QLatin1String("status:")))
        f.state.appendStatusLine(arg);
    else if (step.startsWith(QLatin1String("echo:")))
        f.state.echoFrame(hex(qPrintable(arg)));
    else
        f.click("clearButton");
}

// The same step done the old way on a plain text edit.
static void applyRebuilding(QTextEdit &edit, const QString &step)
{
    const QString arg = step.section(QLatin1Char(':'), 1);
    const auto continueLastLine = [&edit](const QString &text) {
        const QString all = edit.toPlainText() + text;
        edit.clear();
        edit.append(all);
    };
    if (step.startsWith(QLatin1String("line:")))
        continueLastLine(arg);
    else if (step.startsWith(QLatin1String("status:")))
        edit.append(arg);
    else if (step.startsWith(QLatin1String("echo:"))) {
        QString text;
        for (char byte : hex(qPrintable(arg)))
            text += QStringLiteral("%1 ").arg(quint8(byte), 2, 16, QLatin1Char('0'));
        continueLastLine(text + QStringLiteral("\r\n"));
    }
    else
        edit.clear();
}

void ReceiveWindowTest::helpers_showWhatRebuildingShows_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::newRow("status lines on an empty window")
        << QStringList{"status:Can0配置成功\r\n", "status:系统复位成功\n", "status:转发通道设置保存成功"};
    QTest::newRow("received lines then status lines")
        << QStringList{"line:接收←55 01 c2 01 00 97 aa \n", "status:读取固件版本成功\n", "line:接收←01 02 \n",
                       "status:数据透传设置成功\r\n", "line:接收←03 \n"};
    QTest::newRow("echo continues a non-empty last line")
        << QStringList{"status:转发通道设置保存成功", "echo:55 01 c2 01 00 97 aa", "echo:55 01 52 01 00 07 aa",
                       "line:接收←55 01 52 01 00 07 aa \n"};
    QTest::newRow("echo and received line on an empty window")
        << QStringList{"echo:55 01 32 01 01 00 66 aa", "line:接收←55 \n", "status:Can0配置失败\r\n"};
    QTest::newRow("text without line end is continued")
        << QStringList{"line:接收←", "line:55 aa \n", "status:数据透传打开\r\n", "line:\n", "line:abc",
                       "status:数据透传关闭\r\n", "echo:01"};
    QTest::newRow("cleared between lines")
        << QStringList{"line:接收←01 \n", "clear", "echo:55 01 c2 01 00 97 aa", "status:系统复位失败\n", "clear",
                       "status:数据透传设置失败\r\n", "clear", "line:接收←02 \n"};
    QTest::newRow("empty texts") << QStringList{"line:", "status:", "line:", "status:", "echo:"};
}

void ReceiveWindowTest::helpers_showWhatRebuildingShows()
{
    QFETCH(QStringList, steps);
    QTextEdit reference;
    for (const QString &step : qAsConst(steps)) {
        applyToWindow(*f, step);
        applyRebuilding(reference, step);
        QCOMPARE(f->receiveText(), reference.toPlainText());
    }
}

void ReceiveWindowTest::continuedLine_scrollsToNewest()
{
    f->window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f->window));
    for (int i = 0; i < 200; ++i)
        f->state.appendToLastLine(QStringLiteral("接收←%1 \n").arg(i));
    QScrollBar *bar = receiveWindow()->verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    bar->setValue(0);

    f->state.appendToLastLine(QStringLiteral("接收←ff \n"));
    QCOMPARE(bar->value(), bar->maximum());
}

void ReceiveWindowTest::scrollback_dropsOldestLines()
{
    const int extra = 5;
    for (int chunk = 0; chunk * 1000 < ReceiveWindowMaxLines + extra; ++chunk) {
        QString text;
        for (int i = chunk * 1000; i < (chunk + 1) * 1000 && i < ReceiveWindowMaxLines + extra; ++i)
            text += QStringLiteral("接收←%1\n").arg(i);
        f->state.appendToLastLine(text);
    }
    QTextDocument *doc = receiveWindow()->document();
    QCOMPARE(doc->blockCount(), ReceiveWindowMaxLines);
    // The empty line after the last line feed is one of them.
    QCOMPARE(doc->firstBlock().text(), QStringLiteral("接收←%1").arg(extra + 1));
    QCOMPARE(doc->lastBlock().previous().text(), QStringLiteral("接收←%1").arg(ReceiveWindowMaxLines + extra - 1));
}

void ReceiveWindowTest::clearButton_emptiesReceiveWindowOnly()
{
    f->state.appendToLastLine(QStringLiteral("接收←55 aa \n"));
    f->state.appendStatusLine(QStringLiteral("系统复位成功\n"));
    f->setText("textEdit_2", QStringLiteral("11 22"));
    auto *table = f->find<QTableWidget>("table");
    table->setRowCount(qMax(table->rowCount(), 1));
    table->setItem(0, 0, new QTableWidgetItem(QStringLiteral("1")));
    f->state.rxBuffer() = hex("55 01");
    f->state.transRxBuffer() = hex("01 02");
    f->state.receiveDisplayOn() = false;

    f->click("clearButton");

    QCOMPARE(f->receiveText(), QString());
    QCOMPARE(f->find<QTextEdit>("textEdit_2")->toPlainText(), QStringLiteral("11 22"));
    QCOMPARE(table->item(0, 0)->text(), QStringLiteral("1"));
    QCOMPARE(f->state.rxBuffer(), hex("55 01"));
    QCOMPARE(f->state.transRxBuffer(), hex("01 02"));
    QVERIFY(!f->state.receiveDisplayOn());
}

QTEST_MAIN(ReceiveWindowTest)
#include "tst_receivewindow.moc"
