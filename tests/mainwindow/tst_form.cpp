/*
 * Compares the main window's form with tables of what it should hold. In each table the row's name
 * is also the object name of a widget, which the test looks up in the window with findChild(); a
 * renamed or missing widget therefore fails its own row. Three tests look at class and text, at
 * the entries of list boxes and at the size policy of the rate boxes. All of them share one window
 * and only read from it, so their order does not matter.
 */
#include "mainwindow/mainwindow.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>

// Every named widget of the form: its class, its text or title, and the
// entries of every list box in order.
class FormTest : public QObject
{
    Q_OBJECT

private slots:
    void widget_hasClassAndText_data();
    void widget_hasClassAndText();
    void listBox_hasEntries_data();
    void listBox_hasEntries();
    void rateBox_adjustsSize_data();
    void rateBox_adjustsSize();

private:
    // Built together with the test object, once the application object exists, and kept for all
    // rows. A test that changed a widget would change it for the rows after it.
    MainWindow window;
};

// The start-up probe names the ports of this machine it could not open (no
// permission, or another test holding one); that line is not the form's.
static QString withoutProbeNote(const QString &text)
{
    // An empty text splits into one empty line and comes back empty, and so does a text that
    // consists of the note alone.
    QStringList lines = text.split(QLatin1Char('\n'));
    // Only the beginning is compared, as the ports named after it differ from machine to machine.
    // Only the first line is looked at; any later one stays and fails the row.
    if (!lines.isEmpty() && lines.first().startsWith(QStringLiteral("未列入“端口号：”的端口")))
        lines.removeFirst();
    return lines.join(QLatin1Char('\n'));
}

// The visible text by kind of widget. A check box and a push button are both QAbstractButton, so
// the first cast serves both.
static QString textOf(QWidget *w)
{
    if (auto *b = qobject_cast<QAbstractButton *>(w))
        return b->text();
    if (auto *l = qobject_cast<QLabel *>(w))
        return l->text();
    if (auto *g = qobject_cast<QGroupBox *>(w))
        return g->title();
    if (auto *e = qobject_cast<QLineEdit *>(w))
        return e->text();
    if (auto *t = qobject_cast<QTextEdit *>(w))
        return withoutProbeNote(t->toPlainText());
    // Splitters and tables end up here. A null QString compares equal to the empty text in their
    // rows.
    return QString();
}

void FormTest::widget_hasClassAndText_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("text");

    // The name becomes the row's tag, which widget_hasClassAndText() uses to find the widget.
    const auto row = [](const char *name, const char *cls, const QString &text) {
        QTest::newRow(name) << QString::fromLatin1(cls) << text;
    };
    // The captions are UTF-8 in this source; read as Latin-1 their Chinese characters would come
    // out as other ones.
    const auto s = [](const char *t) { return QString::fromUtf8(t); };

    row("groupBox_4", "QGroupBox", s(""));
    row("groupBox_5", "QGroupBox", s(""));
    row("groupBox_6", "QGroupBox", s(""));
    // The title begins with 39 spaces. Spaces count in the comparison, here and in the titles
    // below.
    row("groupBox", "QGroupBox", QString(39, QLatin1Char(' ')) + s("Can 集线器设置"));
    row("groupBox_2", "QGroupBox", s("    波特率"));
    row("groupBox_3", "QGroupBox", s("        Can 接口转换设置"));

    row("FirmwareVision", "QPushButton", s("固件版本"));
    row("FirmwareV", "QLabel", s(""));
    row("label", "QLabel", s("接收窗口"));
    row("textEdit", "QTextEdit", s(""));

    const char *captions[] = {"CAN0接口：", "CAN1接口：", "CAN2接口：", "CAN3接口：", "CAN4接口：", "UART接口："};
    // label_9 belongs to CAN0 and so on up to label_14 for UART.
    for (int i = 0; i < 6; ++i)
        QTest::newRow(qPrintable(QStringLiteral("label_%1").arg(9 + i))) << QStringLiteral("QLabel") << s(captions[i]);

    // Each splitter lists five of the six interfaces and leaves one out: CAN1 to CAN4 and UART in
    // the first, all but CAN1 in the second. In names like CAN01 the second digit is the one in
    // the caption. The grouping only orders this table; whether a box really sits in its splitter
    // is not checked.
    const struct { const char *splitter; const char *boxes[5][2]; } matrix[] = {
        {"splitter", {{"CAN01", "CAN1接口"}, {"CAN02", "CAN2接口"}, {"CAN03", "CAN3接口"}, {"CAN04", "CAN4接口"}, {"UART00", "UART接口"}}},
        {"splitter_2", {{"CAN10", "CAN0接口"}, {"CAN12", "CAN2接口"}, {"CAN13", "CAN3接口"}, {"CAN14", "CAN4接口"}, {"UART10", "UART接口"}}},
        {"splitter_3", {{"CAN20", "CAN0接口"}, {"CAN21", "CAN1接口"}, {"CAN23", "CAN3接口"}, {"CAN24", "CAN4接口"}, {"UART20", "UART接口"}}},
        {"splitter_4", {{"CAN30", "CAN0接口"}, {"CAN31", "CAN1接口"}, {"CAN32", "CAN2接口"}, {"CAN34", "CAN4接口"}, {"UART30", "UART接口"}}},
        {"splitter_5", {{"CAN40", "CAN0接口"}, {"CAN41", "CAN1接口"}, {"CAN42", "CAN2接口"}, {"CAN43", "CAN3接口"}, {"UART40", "UART接口"}}},
        {"splitter_6", {{"UCAN0", "CAN0接口"}, {"UCAN1", "CAN1接口"}, {"UCAN2", "CAN2接口"}, {"UCAN3", "CAN3接口"}, {"UCAN4", "CAN4接口"}}},
    };
    for (const auto &r : matrix) {
        row(r.splitter, "QSplitter", s(""));
        for (const auto &b : r.boxes)
            row(b[0], "QCheckBox", s(b[1]));
    }

    const char *intervals[] = {"Can0总线检查时间间隔", "Can1总线检查时间间隔", "Can2总线检查时间间隔", "Can3总线检查时间间隔", "Can4总线检查时间间隔"};
    // label_21 to label_25 go with Can0ChTime to Can4ChTime, whose fields have to be empty at the
    // start.
    for (int i = 0; i < 5; ++i) {
        QTest::newRow(qPrintable(QStringLiteral("label_%1").arg(21 + i))) << QStringLiteral("QLabel") << s(intervals[i]);
        QTest::newRow(qPrintable(QStringLiteral("Can%1ChTime").arg(i))) << QStringLiteral("QLineEdit") << s("");
    }
    row("CanchannSave", "QPushButton", s("保存设置"));

    row("forwardDate", "QPushButton", s("数据转发设置"));
    for (int i = 0; i < 5; ++i)
        QTest::newRow(qPrintable(QStringLiteral("FwCan%1").arg(i))) << QStringLiteral("QCheckBox") << s("数据转发Can") + QString::number(i);
    row("TransmitSe", "QPushButton", s("透传设置"));
    row("label_26", "QLabel", s("   透传开关："));
    row("label_27", "QLabel", s("透传帧类型："));
    row("label_28", "QLabel", s("透传帧ID偏移位："));
    row("OffsetBit", "QLineEdit", s(""));

    row("table", "QTableWidget", s(""));
    row("label_3", "QLabel", s("端口号："));
    row("label_4", "QLabel", s("波特率："));
    row("label_5", "QLabel", s("数据位："));
    row("label_6", "QLabel", s("校验位："));
    row("label_7", "QLabel", s("停止位："));
    row("openButton", "QPushButton", s("打开串口"));
    row("startOrstop", "QPushButton", s("开始/停止"));
    row("systemReset", "QPushButton", s("集线器系统复位"));

    row("label_15", "QLabel", s("帧类型："));
    row("label_16", "QLabel", s("帧ID类型："));
    row("label_19", "QLabel", s("检查模式："));
    row("label_17", "QLabel", s("帧ID："));
    row("FrameID", "QLineEdit", s(""));
    row("Enquiry", "QPushButton", s("查询配置"));
    row("label_2", "QLabel", s("发送窗口："));
    row("isHexSend", "QCheckBox", s("16进制发送"));
    row("textEdit_2", "QTextEdit", s(""));
    row("sendButton", "QPushButton", s("发送数据"));
    row("clearButton", "QPushButton", s("清空接收"));

    // For these only the class is compared; the empty text fills the column and is not looked at.
    // The entries are in the table of listBox_hasEntries(), except for those of PortBox.
    for (const char *box : {"Can0Br", "Can1Br", "Can2Br", "Can3Br", "Can4Br", "UartBr", "BaudBox", "BitNumBox", "ParityBox",
                            "StopBox", "FrameFormat", "FrameType", "CheckMode", "enquireBox", "TransSwitch", "TransFrameType",
                            "PortBox"})
        row(box, "QComboBox", s(""));
}

void FormTest::widget_hasClassAndText()
{
    QFETCH(QString, className);
    QFETCH(QString, text);
    // Searches through all levels below the window, so a widget may move to another parent without
    // failing.
    auto *w = window.findChild<QWidget *>(QString::fromLatin1(QTest::currentDataTag()));
    // Has to come before the class is asked for, as findChild() gives null for an unknown name.
    QVERIFY2(w, "no widget of that name");
    // The exact class: a subclass of QLabel would fail here, though textOf() would read it.
    QCOMPARE(QString::fromLatin1(w->metaObject()->className()), className);
    if (!qobject_cast<QComboBox *>(w))
        QCOMPARE(textOf(w), text);
}

void FormTest::listBox_hasEntries_data()
{
    QTest::addColumn<QStringList>("entries");

    // Entries are compared letter by letter. Can1Br spells its unit differently from the other
    // four CAN boxes and so has a list of its own.
    const QStringList canKpbs = {"NO", "5Kpbs", "10Kpbs", "20Kpbs", "25Kpbs", "50Kpbs", "100Kpbs", "125Kpbs", "250Kpbs", "500Kpbs"};
    QTest::newRow("Can0Br") << canKpbs;
    QTest::newRow("Can1Br") << QStringList{"NO", "5Kbps", "10Kbps", "20Kbps", "25Kbps", "50Kbps", "100Kbps", "125Kbps", "250Kbps", "500Kbps"};
    QTest::newRow("Can2Br") << canKpbs;
    QTest::newRow("Can3Br") << canKpbs;
    QTest::newRow("Can4Br") << canKpbs;
    QTest::newRow("UartBr") << QStringList{"NO", "4800bps", "9600bps", "19200bps", "38400bps", "57600bps",
                                           "115200bps", "128000bps", "230400bps", "256000bps"};
    QTest::newRow("BaudBox") << QStringList{"1200", "2400", "4800", "9600", "19200", "115200"};
    QTest::newRow("BitNumBox") << QStringList{"8"};
    QTest::newRow("ParityBox") << QStringList{"0"};
    QTest::newRow("StopBox") << QStringList{"1", "2"};
    QTest::newRow("FrameFormat") << QStringList{"NO", "Dataframe", "RemoteFrame"};
    QTest::newRow("FrameType") << QStringList{"NO", "stdandard", "extended"};
    QTest::newRow("CheckMode") << QStringList{"NO", "OnceCheck", "CycleCheck", "NoCheck"};
    QTest::newRow("enquireBox") << QStringList{"NO", "CAN0", "CAN1", "CAN2", "CAN3", "CAN4", "UART", QString::fromUtf8("透传配置查询")};
    QTest::newRow("TransSwitch") << QStringList{"NO", "TransOpen", "TransOff"};
    QTest::newRow("TransFrameType") << QStringList{"NO", "stdandard", "extended"};
}

// Collects the entries from first to last and compares them as one list, so a missing, added or
// moved entry fails.
void FormTest::listBox_hasEntries()
{
    QFETCH(QStringList, entries);
    auto *box = window.findChild<QComboBox *>(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(box);
    QStringList actual;
    for (int i = 0; i < box->count(); ++i)
        actual << box->itemText(i);
    QCOMPARE(actual, entries);
    // In an editable box the user could type a value that is not among the entries.
    QVERIFY(!box->isEditable());
}

// Only Can0Br shrinks to its minimum contents length; a form compiler that
// drops the policy widens it unseen.
void FormTest::rateBox_adjustsSize_data()
{
    // Qt declares this enum to its own type system, so it can be a column without
    // Q_DECLARE_METATYPE.
    QTest::addColumn<QComboBox::SizeAdjustPolicy>("policy");

    QTest::newRow("Can0Br") << QComboBox::AdjustToMinimumContentsLengthWithIcon;
    // Qt's default policy, which these boxes have as long as nothing sets another.
    for (const char *box : {"Can1Br", "Can2Br", "Can3Br", "Can4Br", "UartBr"})
        QTest::newRow(box) << QComboBox::AdjustToContentsOnFirstShow;
}

void FormTest::rateBox_adjustsSize()
{
    QFETCH(QComboBox::SizeAdjustPolicy, policy);
    auto *box = window.findChild<QComboBox *>(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(box);
    QCOMPARE(box->sizeAdjustPolicy(), policy);
}

// Creates a QApplication before the test object. Widgets cannot exist without one, and the window
// is a member of that object.
QTEST_MAIN(FormTest)
#include "tst_form.moc"
