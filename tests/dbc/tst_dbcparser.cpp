#include "dbc/dbcdatabase.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString FileName = QStringLiteral("car.dbc");

const QByteArray OneMessage = "BO_ 100 Engine: 8 Ecu\n"
                              " SG_ Speed : 0|16@1+ (0.125,0) [0|8000] \"rpm\" Dash\n";

DbcDatabase parsed(const QByteArray &text)
{
    DbcLoad load = DbcDatabase::parse(text, FileName);
    if (!load.ok())
        qWarning("%s", qPrintable(load.error->text()));
    return load.database;
}

} // namespace

// What the parser reads from a DBC file, what it reads over, and where it
// says it cannot read one.
class DbcParserTest : public QObject
{
    Q_OBJECT

private slots:
    void message_readsEveryFieldOfItsSignals();
    void comments_multiLineWithEscapedQuotes();
    void valueTables_bySignalWithNegativeRawValues();
    void multiplexing_marksMultiplexorAndValues();
    void extendedId_bit31StrippedAndKeptApart();
    void idOfNoFrame_dropped();
    void skippedConstructs_leaveMessagesRead_data();
    void skippedConstructs_leaveMessagesRead();
    void syntaxError_namesLineColumnAndExpected_data();
    void syntaxError_namesLineColumnAndExpected();
    void texts_utf8OrLatin1();
    void add_laterFileReplacesSameId();
    void load_unreadableFileSaysWhy();
    void lookup_findsEachOf500Messages();
    void truncated_everyPrefixLoadsWholeOrFailsInside();
};

void DbcParserTest::message_readsEveryFieldOfItsSignals()
{
    const DbcDatabase db = parsed("BO_ 513 Brakes: 6 Abs\n"
                                  " SG_ Pressure : 7|12@0- (0.5,-40) [-1064|983.5] \"kPa\" Dash,Gateway\n"
                                  " SG_ Worn : 12|1@1+ (1,0) [0|1] \"\"  Vector__XXX\n"
                                  " SG_ Ratio : 16|8@1+ (1E-2,+.5) [0|0] \"%\"\n");
    const DbcMessage *m = db.message(513, false);
    QVERIFY(m);
    QCOMPARE(m->name, QStringLiteral("Brakes"));
    QCOMPARE(m->length, 6);
    QCOMPARE(m->transmitter, QStringLiteral("Abs"));
    QCOMPARE(m->multiplexorIndex, -1);
    QCOMPARE(m->signalList.size(), 3);
    const DbcSignal &p = m->signalList.at(0);
    QCOMPARE(p.name, QStringLiteral("Pressure"));
    QCOMPARE(p.startBit, 7);
    QCOMPARE(p.length, 12);
    QCOMPARE(p.byteOrder, DbcSignal::ByteOrder::Motorola);
    QVERIFY(p.isSigned);
    QCOMPARE(p.factor, 0.5);
    QCOMPARE(p.offset, -40.0);
    QCOMPARE(p.minimum, -1064.0);
    QCOMPARE(p.maximum, 983.5);
    QCOMPARE(p.unit, QStringLiteral("kPa"));
    QCOMPARE(p.receivers, QStringList({QStringLiteral("Dash"), QStringLiteral("Gateway")}));
    QCOMPARE(p.multiplex, DbcSignal::Multiplex::None);
    const DbcSignal &w = m->signalList.at(1);
    QCOMPARE(w.byteOrder, DbcSignal::ByteOrder::Intel);
    QVERIFY(!w.isSigned);
    QCOMPARE(w.unit, QString());
    QCOMPARE(w.receivers, QStringList{QStringLiteral("Vector__XXX")});
    const DbcSignal &r = m->signalList.at(2);
    QCOMPARE(r.factor, 0.01);
    QCOMPARE(r.offset, 0.5);
    QVERIFY(r.receivers.isEmpty());
    QCOMPARE(db.fileNames(), QStringList{FileName});
}

void DbcParserTest::comments_multiLineWithEscapedQuotes()
{
    const DbcDatabase db = parsed(OneMessage
                                  + "CM_ \"The network\";\n"
                                    "CM_ BO_ 100 \"Engine \\\"main\\\"\n"
                                    "controller\";\n"
                                    "CM_ SG_ 100 Speed \"Back\\\\slash; and \\\"quote\\\"\";\n"
                                    "CM_ SG_ 100 NoSuchSignal \"ignored\";\n"
                                    "CM_ BO_ 999 \"no such message\";\n");
    const DbcMessage *m = db.message(100, false);
    QVERIFY(m);
    QCOMPARE(m->comment, QStringLiteral("Engine \"main\"\ncontroller"));
    QCOMPARE(m->signalList.at(0).comment, QStringLiteral("Back\\slash; and \"quote\""));
}

void DbcParserTest::valueTables_bySignalWithNegativeRawValues()
{
    const DbcDatabase db = parsed("BO_ 100 Engine: 8 Ecu\n"
                                  " SG_ Gear : 0|4@1- (1,0) [-8|7] \"\" Dash\n"
                                  " SG_ Mode : 4|4@1+ (1,0) [0|15] \"\" Dash\n"
                                  "VAL_ 100 Gear -1 \"Reverse\" 0 \"Neutral\" 1 \"First\" ;\n"
                                  "VAL_ 100 Mode 15 \"Not \\\"available\\\"\";\n");
    const DbcMessage *m = db.message(100, false);
    QVERIFY(m);
    const QMap<qint64, QString> gear = m->signalList.at(0).valueTexts;
    QCOMPARE(gear.size(), 3);
    QCOMPARE(gear.value(-1), QStringLiteral("Reverse"));
    QCOMPARE(gear.value(0), QStringLiteral("Neutral"));
    QCOMPARE(m->signalList.at(1).valueTexts.value(15), QStringLiteral("Not \"available\""));
}

void DbcParserTest::multiplexing_marksMultiplexorAndValues()
{
    const DbcDatabase db = parsed("BO_ 100 Mux: 8 Ecu\n"
                                  " SG_ Plain : 60|4@1+ (1,0) [0|0] \"\" Dash\n"
                                  " SG_ Page M : 0|8@1+ (1,0) [0|0] \"\" Dash\n"
                                  " SG_ A m0 : 8|8@1+ (1,0) [0|0] \"\" Dash\n"
                                  " SG_ B m17 : 8|16@1+ (1,0) [0|0] \"\" Dash\n"
                                  " SG_ C m3M : 24|8@1+ (1,0) [0|0] \"\" Dash\n");
    const DbcMessage *m = db.message(100, false);
    QVERIFY(m);
    QCOMPARE(m->multiplexorIndex, 1);
    QCOMPARE(m->signalList.at(0).multiplex, DbcSignal::Multiplex::None);
    QCOMPARE(m->signalList.at(1).multiplex, DbcSignal::Multiplex::Multiplexor);
    QCOMPARE(m->signalList.at(2).multiplex, DbcSignal::Multiplex::Multiplexed);
    QCOMPARE(m->signalList.at(2).multiplexValue, quint64(0));
    QCOMPARE(m->signalList.at(3).multiplexValue, quint64(17));
    // Multiplexing in several levels is not read: mNM counts as mN.
    QCOMPARE(m->signalList.at(4).multiplex, DbcSignal::Multiplex::Multiplexed);
    QCOMPARE(m->signalList.at(4).multiplexValue, quint64(3));
}

void DbcParserTest::extendedId_bit31StrippedAndKeptApart()
{
    const DbcDatabase db = parsed("BO_ 2566844926 Ccvs: 8 Ecu\n" // 0x80000000 | 0x18FEF1FE
                                  "BO_ 2147483904 ExtendedLow: 8 Ecu\n" // 0x80000000 | 0x100
                                  "BO_ 256 StandardLow: 8 Ecu\n"
                                  "CM_ BO_ 2147483904 \"extended\";\n"
                                  "CM_ BO_ 256 \"standard\";\n");
    const DbcMessage *ccvs = db.message(0x18FEF1FE, true);
    QVERIFY(ccvs);
    QCOMPARE(ccvs->id, 0x18FEF1FEu);
    QVERIFY(ccvs->extended);
    QVERIFY(!db.message(0x18FEF1FE, false));
    QVERIFY(!db.message(0x98FEF1FE, true));
    QCOMPARE(db.message(0x100, true)->name, QStringLiteral("ExtendedLow"));
    QCOMPARE(db.message(0x100, true)->comment, QStringLiteral("extended"));
    QCOMPARE(db.message(0x100, false)->name, QStringLiteral("StandardLow"));
    QCOMPARE(db.message(0x100, false)->comment, QStringLiteral("standard"));
}

void DbcParserTest::idOfNoFrame_dropped()
{
    const DbcDatabase db = parsed("BO_ 3221225472 VECTOR__INDEPENDENT_SIG_MSG: 0 Vector__XXX\n"
                                  " SG_ Loose : 0|8@1+ (1,0) [0|0] \"\" Vector__XXX\n"
                                  "BO_ 2048 TooLongForStandard: 8 Ecu\n"
                                  "BO_ 2047 Last: 8 Ecu\n");
    QCOMPARE(db.messages().size(), 1);
    QCOMPARE(db.messages().at(0).name, QStringLiteral("Last"));
}

void DbcParserTest::skippedConstructs_leaveMessagesRead_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");

    const QByteArray none;
    QTest::newRow("VERSION") << QByteArray("VERSION \"1.2 \\\"beta\\\"\"\n") << none;
    QTest::newRow("NS_ block") << QByteArray("NS_ :\n\tNS_DESC_\n\tCM_\n\tBA_DEF_\n\tSG_MUL_VAL_\n\n") << none;
    QTest::newRow("empty NS_") << QByteArray("NS_ :\nBS_:\n") << none;
    QTest::newRow("BS_ with rate") << QByteArray("BS_: 500 : 12,34\n") << none;
    QTest::newRow("BU_") << QByteArray("BU_: Ecu Dash Gateway\n") << none;
    QTest::newRow("VAL_TABLE_") << QByteArray("VAL_TABLE_ OnOff 1 \"On\" 0 \"Off\" ;\n") << none;
    QTest::newRow("BA_DEF_ enum") << none << QByteArray("BA_DEF_ BO_ \"Send\" ENUM \"Cyclic\",\"Event;ish\";\n");
    QTest::newRow("BA_DEF_DEF_") << none << QByteArray("BA_DEF_DEF_ \"GenMsgCycleTime\" 100;\n");
    QTest::newRow("BA_ on signal") << none << QByteArray("BA_ \"GenSigStartValue\" SG_ 100 Speed 0;\n");
    QTest::newRow("BA_ string") << none << QByteArray("BA_ \"BusType\" \"CAN;FD\n\";\n");
    QTest::newRow("SIG_VALTYPE_") << none << QByteArray("SIG_VALTYPE_ 100 Speed : 1;\n");
    QTest::newRow("BO_TX_BU_") << none << QByteArray("BO_TX_BU_ 100 : Ecu,Gateway;\n");
    QTest::newRow("EV_") << QByteArray("EV_ Env: 0 [0|10] \"\" 0 1 DUMMY_NODE_VECTOR0 Vector__XXX;\n") << none;
    QTest::newRow("SIG_GROUP_") << none << QByteArray("SIG_GROUP_ 100 Group 1 : Speed;\n");
    QTest::newRow("SG_MUL_VAL_") << none << QByteArray("SG_MUL_VAL_ 100 Speed Page 3-3, 5-6;\n");
    QTest::newRow("CM_ BU_ and EV_") << none << QByteArray("CM_ BU_ Ecu \"node\";\nCM_ EV_ Env \"var\";\n");
    QTest::newRow("VAL_ of a variable") << none << QByteArray("VAL_ Env 0 \"Off\" 1 \"On\" ;\n");
    QTest::newRow("unknown keyword") << none << QByteArray("FUTURE_THING_ 1 2 \"x;y\" ;\n");
    QTest::newRow("CRLF line ends") << QByteArray("VERSION \"\"\r\n\r\nNS_ :\r\n\tCM_\r\n\r\nBS_:\r\n") << none;
    QTest::newRow("no line end at the end") << none << QByteArray("BA_ \"A\" 1;");
}

void DbcParserTest::skippedConstructs_leaveMessagesRead()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    const DbcLoad load = DbcDatabase::parse(before + OneMessage + after, FileName);
    QVERIFY2(load.ok(), qPrintable(load.error ? load.error->text() : QString()));
    QCOMPARE(load.database.messages().size(), 1);
    const DbcMessage *m = load.database.message(100, false);
    QVERIFY(m);
    QCOMPARE(m->signalList.size(), 1);
    QCOMPARE(m->signalList.at(0).unit, QStringLiteral("rpm"));
}

void DbcParserTest::syntaxError_namesLineColumnAndExpected_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("expected");

    QTest::newRow("BO_ without colon") << QByteArray("BO_ 100 Engine 8 Ecu\n") << 1 << 16 << "“:”";
    QTest::newRow("ID not a number") << QByteArray("BO_ 0x64 Engine: 8 Ecu\n") << 1 << 5 << "整数";
    QTest::newRow("ID over 32 bits") << QByteArray("BO_ 4294967296 E: 8 Ecu\n") << 1 << 5 << "32位的ID";
    QTest::newRow("message without name") << QByteArray("BO_ 100 : 8 Ecu\n") << 1 << 9 << "名称";
    QTest::newRow("SG_ without bar")
        << QByteArray(OneMessage + " SG_ X : 8 8@1+ (1,0) [0|0] \"\" Dash\n") << 3 << 12 << "“|”";
    QTest::newRow("byte order 2")
        << QByteArray(OneMessage + " SG_ X : 8|8@2+ (1,0) [0|0] \"\" Dash\n") << 3 << 14 << "“0”或“1”";
    QTest::newRow("sign missing")
        << QByteArray(OneMessage + " SG_ X : 8|8@1 (1,0) [0|0] \"\" Dash\n") << 3 << 15 << "“+”或“-”";
    QTest::newRow("length 0")
        << QByteArray(OneMessage + " SG_ X : 8|0@1+ (1,0) [0|0] \"\" Dash\n") << 3 << 12 << "1到64的信号长度";
    QTest::newRow("length 65")
        << QByteArray(OneMessage + " SG_ X : 0|65@1+ (1,0) [0|0] \"\" Dash\n") << 3 << 12 << "1到64的信号长度";
    QTest::newRow("factor not a number")
        << QByteArray(OneMessage + " SG_ X : 8|8@1+ (one,0) [0|0] \"\" Dash\n") << 3 << 18 << "数";
    QTest::newRow("factor half a number")
        << QByteArray(OneMessage + " SG_ X : 8|8@1+ (1e,0) [0|0] \"\" Dash\n") << 3 << 18 << "数";
    QTest::newRow("range without bar")
        << QByteArray(OneMessage + " SG_ X : 8|8@1+ (1,0) [0 1] \"\" Dash\n") << 3 << 26 << "“|”";
    QTest::newRow("unit not quoted")
        << QByteArray(OneMessage + " SG_ X : 8|8@1+ (1,0) [0|0] rpm Dash\n") << 3 << 29 << "字符串";
    QTest::newRow("junk after receivers")
        << QByteArray(OneMessage + " SG_ X : 8|8@1+ (1,0) [0|0] \"\" Dash;\n") << 3 << 36 << "接收节点名称";
    QTest::newRow("bad multiplex mark")
        << QByteArray(OneMessage + " SG_ X mx : 8|8@1+ (1,0) [0|0] \"\" Dash\n") << 3 << 8 << "“:”";
    QTest::newRow("SG_ before any BO_") << QByteArray("\n SG_ X : 8|8@1+ (1,0) [0|0] \"\" Dash\n") << 2 << 2
                                        << "BO_";
    QTest::newRow("SG_ after another statement")
        << QByteArray(OneMessage + "BA_ \"A\" 1;\n SG_ X : 8|8@1+ (1,0) [0|0] \"\" Dash\n") << 4 << 2 << "BO_";
    QTest::newRow("number where a keyword goes") << QByteArray(OneMessage + "\n42\n") << 4 << 1 << "关键字";
    QTest::newRow("string never ends")
        << QByteArray(OneMessage + "CM_ BO_ 100 \"open\nand on\nand on;\n") << 3 << 13 << "以“\"”结束的字符串";
    QTest::newRow("CM_ without semicolon") << QByteArray(OneMessage + "CM_ BO_ 100 \"x\"\nBO_ 1 A: 8 E\n") << 4
                                           << 1 << "“;”";
    QTest::newRow("CM_ of an unknown object") << QByteArray(OneMessage + "CM_ XX_ 100 \"x\";\n") << 3 << 5
                                              << "BO_、SG_、BU_、EV_或字符串";
    QTest::newRow("BA_ runs into BO_") << QByteArray("BA_ \"A\" 1\nBO_ 100 Engine: 8 Ecu\n") << 2 << 1 << "“;”";
    QTest::newRow("BA_ runs to the end") << QByteArray(OneMessage + "BA_ \"A\" 1") << 3 << 10 << "“;”";
    QTest::newRow("VAL_ text not quoted")
        << QByteArray(OneMessage + "VAL_ 100 Speed 0 Off ;\n") << 3 << 18 << "字符串";
    QTest::newRow("VAL_ value not a number")
        << QByteArray(OneMessage + "VAL_ 100 Speed x \"Off\" ;\n") << 3 << 16 << "整数";
    QTest::newRow("lines counted through strings")
        << QByteArray("CM_ \"one\ntwo\nthree\";\n" + OneMessage + "BO_ 7 B 8\n") << 6 << 9 << "“:”";
    QTest::newRow("NS_ without colon") << QByteArray("NS_\n\tCM_\nBS_:\n") << 2 << 2 << "“:”";
}

void DbcParserTest::syntaxError_namesLineColumnAndExpected()
{
    QFETCH(QByteArray, text);
    QFETCH(int, line);
    QFETCH(int, column);
    QFETCH(QString, expected);
    const DbcLoad load = DbcDatabase::parse(text, FileName);
    QVERIFY(!load.ok());
    QVERIFY(load.database.isEmpty());
    QVERIFY(load.database.fileNames().isEmpty());
    QCOMPARE(load.error->fileName, FileName);
    QCOMPARE(load.error->expected, expected);
    QCOMPARE(load.error->line, line);
    QCOMPARE(load.error->column, column);
    QCOMPARE(load.error->text(),
             QStringLiteral("car.dbc 第%1行第%2列：应为%3").arg(line).arg(column).arg(expected));
}

void DbcParserTest::texts_utf8OrLatin1()
{
    const DbcDatabase utf8 = parsed("BO_ 1 A: 8 E\n SG_ T : 0|8@1+ (1,0) [0|0] \"\xC2\xB0" "C\" E\n"
                                    "CM_ SG_ 1 T \"\xE6\xB8\xA9\xE5\xBA\xA6\";\n");
    QCOMPARE(utf8.message(1, false)->signalList.at(0).unit, QString(QChar(0xB0)) + QLatin1Char('C'));
    QCOMPARE(utf8.message(1, false)->signalList.at(0).comment, QStringLiteral("温度"));
    const DbcDatabase latin1 = parsed("BO_ 1 A: 8 E\n SG_ T : 0|8@1+ (1,0) [0|0] \"\xB0" "C\" E\n");
    QCOMPARE(latin1.message(1, false)->signalList.at(0).unit, QString(QChar(0xB0)) + QLatin1Char('C'));
}

void DbcParserTest::add_laterFileReplacesSameId()
{
    DbcDatabase db = parsed("BO_ 100 Old: 8 Ecu\nBO_ 200 Kept: 8 Ecu\n");
    const DbcLoad second = DbcDatabase::parse("BO_ 100 New: 4 Ecu\nBO_ 2147483748 Extended100: 8 Ecu\n",
                                              QStringLiteral("more.dbc"));
    QVERIFY(second.ok());
    QCOMPARE(db.add(second.database), 1);
    QCOMPARE(db.messages().size(), 3);
    QCOMPARE(db.message(100, false)->name, QStringLiteral("New"));
    QCOMPARE(db.message(100, false)->length, 4);
    QCOMPARE(db.message(200, false)->name, QStringLiteral("Kept"));
    QCOMPARE(db.message(100, true)->name, QStringLiteral("Extended100"));
    QCOMPARE(db.fileNames(), QStringList({FileName, QStringLiteral("more.dbc")}));
    // Within one file, too, the later definition counts.
    QCOMPARE(parsed("BO_ 5 First: 8 E\nBO_ 5 Second: 8 E\n").message(5, false)->name, QStringLiteral("Second"));
}

void DbcParserTest::load_unreadableFileSaysWhy()
{
    QTemporaryDir dir;
    const DbcLoad missing = DbcDatabase::load(dir.filePath(QStringLiteral("none.dbc")));
    QVERIFY(!missing.ok());
    QCOMPARE(missing.error->line, 0);
    QVERIFY(!missing.error->expected.isEmpty());
    QVERIFY(missing.error->text().startsWith(QStringLiteral("none.dbc：")));

    QFile file(dir.filePath(QStringLiteral("car.dbc")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(OneMessage);
    file.close();
    const DbcLoad read = DbcDatabase::load(file.fileName());
    QVERIFY(read.ok());
    QCOMPARE(read.database.fileNames(), QStringList{FileName});
    QVERIFY(read.database.message(100, false));
}

void DbcParserTest::lookup_findsEachOf500Messages()
{
    QByteArray text;
    for (int i = 0; i < 500; ++i)
        text += "BO_ " + QByteArray::number(i % 2 ? 0x80000000u + 0x10000u * quint32(i) : quint32(i))
                + " M" + QByteArray::number(i) + ": 8 E\n SG_ S : 0|8@1+ (1,0) [0|0] \"\" E\n";
    const DbcDatabase db = parsed(text);
    QCOMPARE(db.messages().size(), 500);
    for (int i = 0; i < 500; ++i) {
        const bool extended = i % 2;
        const DbcMessage *m = db.message(extended ? 0x10000u * quint32(i) : quint32(i), extended);
        QVERIFY(m);
        QCOMPARE(m->name, QStringLiteral("M%1").arg(i));
    }
    QVERIFY(!db.message(1, false));
}

// A file cut off anywhere (a copy broken off, a download not finished) loads
// what it holds or fails at a place inside it, never beyond its end.
void DbcParserTest::truncated_everyPrefixLoadsWholeOrFailsInside()
{
    QFile file(QStringLiteral(REFERENCE_DBC));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray whole = file.readAll();
    QVERIFY(DbcDatabase::parse(whole, FileName).ok());
    int failed = 0;
    for (int cut = 0; cut < whole.size(); ++cut) {
        const QByteArray text = whole.left(cut);
        const DbcLoad load = DbcDatabase::parse(text, FileName);
        if (load.ok())
            continue;
        ++failed;
        QVERIFY(load.database.isEmpty());
        const int lines = int(text.count('\n')) + 1;
        QVERIFY2(load.error->line >= 1 && load.error->line <= lines, qPrintable(load.error->text()));
        const int lineStart = int(text.lastIndexOf('\n')) + 1;
        if (load.error->line == lines)
            QVERIFY2(load.error->column <= int(text.size()) - lineStart + 1, qPrintable(load.error->text()));
    }
    // Most cuts fall inside a statement.
    QVERIFY(failed > whole.size() / 2);
}

QTEST_GUILESS_MAIN(DbcParserTest)
#include "tst_dbcparser.moc"
