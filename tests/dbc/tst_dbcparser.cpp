#include "dbc/dbcdatabase.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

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
    void idOfNoFrame_droppedWithWarning();
    void skippedConstructs_leaveMessagesRead_data();
    void skippedConstructs_leaveMessagesRead();
    void unreadable_warnsWithLineColumnAndReadsOn_data();
    void unreadable_warnsWithLineColumnAndReadsOn();
    void noMessage_refused_data();
    void noMessage_refused();
    void names_asFilesWriteThem();
    void attributes_longNamesCycleAndStartValue();
    void attributes_cycleTimeBeyondAnInt_data();
    void attributes_cycleTimeBeyondAnInt();
    void valueTypes_floatAndDouble();
    void extendedMultiplexing_rangesByNamedMultiplexor();
    void texts_utf8OrWindows1252();
    void add_laterFileReplacesSameId();
    void load_unreadableFileSaysWhy();
    void lookup_findsEachOf500Messages();
    void truncated_everyPrefixLoadsWholeOrFailsInside();
    void fixtures_loadWithTheirWarningsOnly_data();
    void fixtures_loadWithTheirWarningsOnly();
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

// IDs no frame has: the loose-signals pseudo-message quietly, the others
// with a warning each.
void DbcParserTest::idOfNoFrame_droppedWithWarning()
{
    const DbcLoad load = DbcDatabase::parse("BO_ 3221225472 VECTOR__INDEPENDENT_SIG_MSG: 0 Vector__XXX\n"
                                            " SG_ Loose : 0|8@1+ (1,0) [0|0] \"\" Vector__XXX\n"
                                            "BO_ 2048 TooLongForStandard: 8 Ecu\n"
                                            " SG_ S : 0|8@1+ (1,0) [0|0] \"\" Vector__XXX\n"
                                            "BO_ 3758096384 TooLongForExtended: 8 Ecu\n"
                                            "BO_ 2047 Last: 8 Ecu\n",
                                            FileName);
    QVERIFY(load.ok());
    QCOMPARE(load.database.messages().size(), 1);
    QCOMPARE(load.database.messages().at(0).name, QStringLiteral("Last"));
    QCOMPARE(load.warnings.size(), 2);
    QCOMPARE(load.warnings.at(0).line, 3);
    QCOMPARE(load.warnings.at(0).column, 5);
    QCOMPARE(load.warnings.at(0).expected, QStringLiteral("11位的标准ID（扩展ID另加0x80000000）"));
    QCOMPARE(load.warnings.at(0).skipped, QStringLiteral("2048 TooLongForStandard: 8 Ecu"));
    QCOMPARE(load.warnings.at(1).line, 5);
    QCOMPARE(load.warnings.at(1).expected, QStringLiteral("29位的扩展ID"));
}

void DbcParserTest::skippedConstructs_leaveMessagesRead_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<int>("warnings");

    const QByteArray none;
    QTest::newRow("VERSION") << QByteArray("VERSION \"1.2 \\\"beta\\\"\"\n") << none << 0;
    QTest::newRow("NS_ block") << QByteArray("NS_ :\n\tNS_DESC_\n\tCM_\n\tBA_DEF_\n\tSG_MUL_VAL_\n\n") << none << 0;
    QTest::newRow("empty NS_") << QByteArray("NS_ :\nBS_:\n") << none << 0;
    QTest::newRow("BS_ with rate") << QByteArray("BS_: 500 : 12,34\n") << none << 0;
    QTest::newRow("BU_") << QByteArray("BU_: Ecu Dash Gateway\n") << none << 0;
    QTest::newRow("VAL_TABLE_") << QByteArray("VAL_TABLE_ OnOff 1 \"On\" 0 \"Off\" ;\n") << none << 0;
    QTest::newRow("BA_DEF_ enum") << none << QByteArray("BA_DEF_ BO_ \"Send\" ENUM \"Cyclic\",\"Event;ish\";\n") << 0;
    QTest::newRow("BA_DEF_DEF_") << none << QByteArray("BA_DEF_DEF_ \"GenMsgCycleTime\" 100;\n") << 0;
    QTest::newRow("BA_ on signal") << none << QByteArray("BA_ \"GenSigStartValue\" SG_ 100 Speed 0;\n") << 0;
    QTest::newRow("BA_ string") << none << QByteArray("BA_ \"BusType\" \"CAN;FD\n\";\n") << 0;
    QTest::newRow("SIG_VALTYPE_") << none << QByteArray("SIG_VALTYPE_ 100 Speed : 0;\n") << 0;
    QTest::newRow("BO_TX_BU_") << none << QByteArray("BO_TX_BU_ 100 : Ecu,Gateway;\n") << 0;
    QTest::newRow("EV_") << QByteArray("EV_ Env: 0 [0|10] \"\" 0 1 DUMMY_NODE_VECTOR0 Vector__XXX;\n") << none << 0;
    QTest::newRow("SIG_GROUP_") << none << QByteArray("SIG_GROUP_ 100 Group 1 : Speed;\n") << 0;
    QTest::newRow("SG_MUL_VAL_") << none << QByteArray("SG_MUL_VAL_ 100 Speed Page 3-3, 5-6;\n") << 0;
    QTest::newRow("CM_ BU_ and EV_") << none << QByteArray("CM_ BU_ Ecu \"node\";\nCM_ EV_ Env \"var\";\n") << 0;
    QTest::newRow("VAL_ of a variable") << none << QByteArray("VAL_ Env 0 \"Off\" 1 \"On\" ;\n") << 0;
    QTest::newRow("unknown keyword") << none << QByteArray("FUTURE_THING_ 1 2 \"x;y\" ;\n") << 0;
    QTest::newRow("CRLF line ends") << QByteArray("VERSION \"\"\r\n\r\nNS_ :\r\n\tCM_\r\n\r\nBS_:\r\n") << none << 0;
    QTest::newRow("no line end at the end") << none << QByteArray("BA_ \"A\" 1;") << 0;
    QTest::newRow("// comments") << QByteArray("// made by hand\nBS_: // no rate\n") << QByteArray("// the end") << 0;
    QTest::newRow("BU_ over lines") << QByteArray("BU_: Ecu\n  Dash\n\tGateway\n\n") << none << 0;
    QTest::newRow("UTF-8 byte-order mark") << QByteArray("\xEF\xBB\xBFVERSION \"\"\n") << none << 0;
    QTest::newRow("CM_ without ;") << none << QByteArray("CM_ BO_ 100 \"x\"\nCM_ SG_ 100 Speed \"y\"\n") << 0;
    QTest::newRow("VAL_ without ;") << none << QByteArray("VAL_ 100 Speed 0 \"Off\"\nVAL_ 100 Speed 1 \"On\"\n") << 0;
    QTest::newRow("attribute values of every kind")
        << none << QByteArray("BA_ \"Bus\" \"CAN\";\nBA_ \"Node\" BU_ Ecu 1;\nBA_ \"Var\" EV_ Env -2.5e3;\n"
                              "BA_ \"Kind\" BO_ 100 Cyclic;\n") << 0;
    QTest::newRow("CM_ SG_ without signal name") << none << QByteArray("CM_ SG_ 100 \"whose?\";\n") << 1;
    QTest::newRow("CM_ SG_ without signal name, over lines")
        << none << QByteArray("CM_ SG_ 100\n\"whose,\nthen?\";\n") << 1;
    QTest::newRow("signal of 1600 bits")
        << none << QByteArray(" SG_ Block : 8|1600@1+ (1,0) [0|0] \"\" Dash\n") << 1;
}

void DbcParserTest::skippedConstructs_leaveMessagesRead()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QFETCH(int, warnings);
    const DbcLoad load = DbcDatabase::parse(before + OneMessage + after, FileName);
    QVERIFY2(load.ok(), qPrintable(load.error ? load.error->text() : QString()));
    QCOMPARE(load.warnings.size(), warnings);
    for (const DbcError &w : load.warnings)
        QVERIFY2(w.line >= 1 && w.column >= 1, qPrintable(w.text()));
    QCOMPARE(load.database.messages().size(), 1);
    const DbcMessage *m = load.database.message(100, false);
    QVERIFY(m);
    QCOMPARE(m->signalList.size(), 1);
    QCOMPARE(m->signalList.at(0).unit, QStringLiteral("rpm"));
}

void DbcParserTest::unreadable_warnsWithLineColumnAndReadsOn_data()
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
        << QByteArray(OneMessage + " SG_ X : 8|8@1 (1,0) [0|0] \"\" Dash\n") << 3 << 16 << "“+”或“-”";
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
    QTest::newRow("CM_ of an unknown object") << QByteArray(OneMessage + "CM_ XX_ 100 \"x\";\n") << 3 << 5
                                              << "BO_、SG_、BU_、EV_或字符串";
    QTest::newRow("BA_ runs into BO_") << QByteArray("BA_ \"A\" 1\nBO_ 100 Engine: 8 Ecu\n") << 2 << 1 << "“;”";
    QTest::newRow("BA_ runs into the next") << QByteArray(OneMessage + "BA_ \"A\" 1") << 4 << 1 << "“;”";
    QTest::newRow("VAL_ text not quoted")
        << QByteArray(OneMessage + "VAL_ 100 Speed 0 Off ;\n") << 3 << 18 << "字符串";
    QTest::newRow("VAL_ value not a number")
        << QByteArray(OneMessage + "VAL_ 100 Speed x \"Off\" ;\n") << 3 << 16 << "整数";
    QTest::newRow("lines counted through strings")
        << QByteArray("CM_ \"one\ntwo\nthree\";\n" + OneMessage + "BO_ 7 B 8\n") << 6 << 9 << "“:”";
    QTest::newRow("NS_ without colon") << QByteArray("NS_\n\tCM_\nBS_:\n") << 2 << 2 << "“:”";
}

// The first warning names the place; the statement goes, what follows it
// loads. A file of nothing but the broken statement is refused with it.
void DbcParserTest::unreadable_warnsWithLineColumnAndReadsOn()
{
    QFETCH(QByteArray, text);
    QFETCH(int, line);
    QFETCH(int, column);
    QFETCH(QString, expected);
    const DbcLoad load = DbcDatabase::parse(text + "\nBO_ 7 Kept: 8 E\n", FileName);
    QVERIFY2(load.ok(), qPrintable(load.error ? load.error->text() : QString()));
    QVERIFY(!load.warnings.isEmpty());
    const DbcError &w = load.warnings.first();
    QCOMPARE(w.fileName, FileName);
    QCOMPARE(w.expected, expected);
    QCOMPARE(w.line, line);
    QCOMPARE(w.column, column);
    QVERIFY(!w.skipped.isEmpty());
    QCOMPARE(w.text(), QStringLiteral("car.dbc 第%1行第%2列：应为%3，跳过“%4”").arg(line).arg(column).arg(expected, w.skipped));
    QVERIFY(load.database.message(7, false));
    if (text.startsWith(OneMessage))
        QCOMPARE(load.database.message(100, false)->signalList.first().name, QStringLiteral("Speed"));
}

void DbcParserTest::noMessage_refused_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("expected");

    QTest::newRow("empty") << QByteArray() << 0 << "文件中没有报文";
    QTest::newRow("no BO_") << QByteArray("VERSION \"\"\nBU_: A B\n") << 0 << "文件中没有报文";
    QTest::newRow("only a broken BO_") << QByteArray("\nBO_ 100 Engine 8 Ecu\n SG_ A : 0|8@1+ (1,0) [0|0] \"\" E\n")
                                       << 2 << "“:”";
    QTest::newRow("not a DBC file") << QByteArray("\x89PNG\r\n\x1A\n\0\0") << 1 << "关键字";
}

void DbcParserTest::noMessage_refused()
{
    QFETCH(QByteArray, text);
    QFETCH(int, line);
    QFETCH(QString, expected);
    const DbcLoad load = DbcDatabase::parse(text, FileName);
    QVERIFY(!load.ok());
    QVERIFY(load.database.isEmpty());
    QVERIFY(load.database.fileNames().isEmpty());
    QCOMPARE(load.error->line, line);
    QCOMPARE(load.error->expected, expected);
    QVERIFY(load.error->skipped.isEmpty());
}

void DbcParserTest::names_asFilesWriteThem()
{
    const DbcLoad load = DbcDatabase::parse("BO_ 1275 2017_5: 8 Ecu\n"
                                            " SG_ 0_COUNTER : 0|4@1+ (1,0) [0|15] \"\" 3rd_Node,Dash\n"
                                            " SG_ 64_BIT_LE : 0|64@1+ (1,0) [0|0] \"\" Dash\n"
                                            " SG_ LoneM m : 0|8@1+ (1,0) [0|0] \"\" Dash\n"
                                            " SG_ Wrapped : 8|8@1+ (1,0) [0|0] \"\"\n   Dash, Gateway\n"
                                            "CM_ SG_ 1275 0_COUNTER \"counts\";\n",
                                            FileName);
    QVERIFY(load.ok());
    const DbcMessage *m = load.database.message(1275, false);
    QVERIFY(m);
    QCOMPARE(m->name, QStringLiteral("2017_5"));
    QCOMPARE(m->signalList.size(), 3);
    QCOMPARE(m->signalList.at(0).name, QStringLiteral("0_COUNTER"));
    QCOMPARE(m->signalList.at(0).comment, QStringLiteral("counts"));
    QCOMPARE(m->signalList.at(0).receivers, QStringList({QStringLiteral("3rd_Node"), QStringLiteral("Dash")}));
    QCOMPARE(m->signalList.at(1).name, QStringLiteral("64_BIT_LE"));
    QCOMPARE(m->signalList.at(2).receivers, QStringList({QStringLiteral("Dash"), QStringLiteral("Gateway")}));
    // A lone m gives no value to be multiplexed on: the signal is read over.
    QCOMPARE(load.warnings.size(), 1);
    QCOMPARE(load.warnings.at(0).line, 4);
    QCOMPARE(load.warnings.at(0).column, 12);
    QCOMPARE(load.warnings.at(0).expected, QStringLiteral("复用值"));
}

void DbcParserTest::attributes_longNamesCycleAndStartValue()
{
    const DbcLoad load = DbcDatabase::parse(
        "BO_ 100 ShortName: 8 Ecu\n"
        " SG_ ShortSig : 0|8@1+ (1,0) [0|0] \"\" Dash\n"
        " SG_ Other : 8|8@1+ (1,0) [0|0] \"\" Dash\n"
        "BO_ 200 Second: 8 Ecu\n"
        "BA_DEF_ BO_ \"GenMsgCycleTime\" INT 0 10000;\n"
        "BA_DEF_DEF_ \"GenMsgCycleTime\" 500;\n"
        "BA_DEF_DEF_ \"GenSigStartValue\" 3;\n"
        "BA_ \"GenMsgCycleTime\" BO_ 100 20;\n"
        "BA_ \"GenSigStartValue\" SG_ 100 ShortSig 255;\n"
        "BA_ \"SystemMessageLongSymbol\" BO_ 100 \"A_Message_Name_Longer_Than_32_Characters\";\n"
        "BA_ \"SystemSignalLongSymbol\" SG_ 100 ShortSig \"A_Signal_Name_Longer_Than_32_Characters\";\n"
        "CM_ SG_ 100 ShortSig \"by its short name\";\n"
        "VAL_ 100 ShortSig 1 \"One\";\n",
        FileName);
    QVERIFY(load.ok());
    QVERIFY(load.warnings.isEmpty());
    const DbcMessage *m = load.database.message(100, false);
    QCOMPARE(m->name, QStringLiteral("A_Message_Name_Longer_Than_32_Characters"));
    QCOMPARE(m->cycleTimeMs, 20);
    QCOMPARE(load.database.message(200, false)->cycleTimeMs, 500);
    const DbcSignal &s = m->signalList.at(0);
    QCOMPARE(s.name, QStringLiteral("A_Signal_Name_Longer_Than_32_Characters"));
    QCOMPARE(s.comment, QStringLiteral("by its short name"));
    QCOMPARE(s.valueTexts.value(1), QStringLiteral("One"));
    QCOMPARE(s.startValue, 255.0);
    QCOMPARE(m->signalList.at(1).startValue, 3.0);
    QCOMPARE(m->signal(QStringLiteral("A_Signal_Name_Longer_Than_32_Characters")), &s);
}

// A period no int holds, as a default and as a message's own.
void DbcParserTest::attributes_cycleTimeBeyondAnInt_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("ms");
    QTest::newRow("a period") << QByteArray("20") << 20;
    QTest::newRow("negative") << QByteArray("-5") << 0;
    QTest::newRow("beyond an int") << QByteArray("10333300000") << std::numeric_limits<int>::max();
    QTest::newRow("beyond a double's int range") << QByteArray("1e300") << std::numeric_limits<int>::max();
    QTest::newRow("below") << QByteArray("-1e300") << 0;
}

void DbcParserTest::attributes_cycleTimeBeyondAnInt()
{
    QFETCH(QByteArray, value);
    QFETCH(int, ms);
    const DbcLoad load = DbcDatabase::parse("BO_ 100 Own: 8 Ecu\n"
                                            "BO_ 200 Default: 8 Ecu\n"
                                            "BA_DEF_ BO_ \"GenMsgCycleTime\" INT 0 10000;\n"
                                            "BA_DEF_DEF_ \"GenMsgCycleTime\" "
                                                + value + ";\nBA_ \"GenMsgCycleTime\" BO_ 100 " + value + ";\n",
                                            FileName);
    QVERIFY(load.ok());
    QCOMPARE(load.database.message(100, false)->cycleTimeMs, ms);
    QCOMPARE(load.database.message(200, false)->cycleTimeMs, ms);
}

void DbcParserTest::valueTypes_floatAndDouble()
{
    const DbcLoad load = DbcDatabase::parse("BO_ 3 Floats: 8 Ecu\n"
                                            " SG_ F : 7|32@0- (1,0) [0|0] \"\" Dash\n"
                                            " SG_ G : 32|32@1- (1,0) [0|0] \"\" Dash\n"
                                            "BO_ 4 Doubles: 8 Ecu\n"
                                            " SG_ D : 0|64@1- (1,0) [0|0] \"\" Dash\n"
                                            " SG_ Short : 0|16@1- (1,0) [0|0] \"\" Dash\n"
                                            "SIG_VALTYPE_ 3 F : 1;\n"
                                            "SIG_VALTYPE_ 3 G : 1;\n"
                                            "SIG_VALTYPE_ 4 D : 2;\n"
                                            "SIG_VALTYPE_ 4 Short : 1;\n",
                                            FileName);
    QVERIFY(load.ok());
    const DbcMessage *floats = load.database.message(3, false);
    QCOMPARE(floats->signalList.at(0).valueType, DbcSignal::ValueType::Float);
    QCOMPARE(floats->signalList.at(1).valueType, DbcSignal::ValueType::Float);
    const DbcMessage *doubles = load.database.message(4, false);
    QCOMPARE(doubles->signalList.at(0).valueType, DbcSignal::ValueType::Double);
    QCOMPARE(doubles->signalList.at(1).valueType, DbcSignal::ValueType::Integer);
    QCOMPARE(load.warnings.size(), 1);
    QCOMPARE(load.warnings.at(0).line, 10);
    QCOMPARE(load.warnings.at(0).expected, QStringLiteral("32位的信号"));
}

void DbcParserTest::extendedMultiplexing_rangesByNamedMultiplexor()
{
    const DbcDatabase db = parsed("BO_ 100 Mux: 8 Ecu\n"
                                  " SG_ Page M : 0|8@1+ (1,0) [0|0] \"\" Dash\n"
                                  " SG_ Sub m1M : 8|8@1+ (1,0) [0|0] \"\" Dash\n"
                                  " SG_ Deep m5 : 16|8@1+ (1,0) [0|0] \"\" Dash\n"
                                  " SG_ Plain m2 : 16|8@1+ (1,0) [0|0] \"\" Dash\n"
                                  "SG_MUL_VAL_ 100 Sub Page 1-1;\n"
                                  "SG_MUL_VAL_ 100 Deep Sub 3-4, 7-9 ;\n");
    const DbcMessage *m = db.message(100, false);
    QVERIFY(m);
    const DbcSignal &sub = m->signalList.at(1);
    QVERIFY(sub.alsoMultiplexor);
    QCOMPARE(sub.multiplexorIndex, 0);
    const DbcSignal &deep = m->signalList.at(2);
    QCOMPARE(deep.multiplexorIndex, 1);
    QCOMPARE(deep.multiplexRanges.size(), 2);
    QCOMPARE(deep.multiplexRanges.at(1).from, quint64(7));
    QCOMPARE(deep.multiplexRanges.at(1).to, quint64(9));
    const DbcSignal &plain = m->signalList.at(3);
    QCOMPARE(plain.multiplexorIndex, 0);
    QCOMPARE(plain.multiplexRanges.size(), 1);
    QCOMPARE(plain.multiplexRanges.at(0).from, quint64(2));
}

void DbcParserTest::texts_utf8OrWindows1252()
{
    const DbcDatabase utf8 = parsed("BO_ 1 A: 8 E\n SG_ T : 0|8@1+ (1,0) [0|0] \"\xC2\xB0" "C\" E\n"
                                    "CM_ SG_ 1 T \"\xE6\xB8\xA9\xE5\xBA\xA6\";\n");
    QCOMPARE(utf8.message(1, false)->signalList.at(0).unit, QString(QChar(0xB0)) + QLatin1Char('C'));
    QCOMPARE(utf8.message(1, false)->signalList.at(0).comment, QStringLiteral("温度"));
    // Bytes no UTF-8 text holds (a lone lead, an overlong form) as Windows-1252.
    const DbcDatabase cp1252 = parsed("BO_ 1 A: 8 E\n SG_ T : 0|8@1+ (1,0) [0|0] \"\xB0" "C\" E\n"
                                      "VAL_ 1 T 0 \"\x80 5 \x96 Gr\xF6\xDF\x65\" 1 \"\xC0\xAF\";\n");
    const DbcSignal &t = cp1252.message(1, false)->signalList.at(0);
    QCOMPARE(t.unit, QString(QChar(0xB0)) + QLatin1Char('C'));
    QCOMPARE(t.valueTexts.value(0), QString::fromUtf8("\u20AC 5 \u2013 Gr\u00F6\u00DF" "e"));
    QCOMPARE(t.valueTexts.value(1), QString::fromUtf8("\u00C0\u00AF"));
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

// A file cut off anywhere (a copy broken off, a download not finished)
// loads what it holds once its first message is whole, and never warns of a
// place beyond its end.
void DbcParserTest::truncated_everyPrefixLoadsWholeOrFailsInside()
{
    QFile file(QStringLiteral(REFERENCE_DBC));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray whole = file.readAll();
    const DbcLoad all = DbcDatabase::parse(whole, FileName);
    QVERIFY(all.ok());
    QVERIFY(all.warnings.isEmpty());
    const int firstMessageStart = int(whole.indexOf("\nBO_ ")) + 1;
    const int firstMessageEnd = int(whole.indexOf('\n', firstMessageStart));
    for (int cut = 0; cut < whole.size(); ++cut) {
        const QByteArray text = whole.left(cut);
        const DbcLoad load = DbcDatabase::parse(text, FileName);
        if (cut > firstMessageEnd || cut <= firstMessageStart)
            QCOMPARE(load.ok(), cut > firstMessageEnd);
        const int lines = int(text.count('\n')) + 1;
        const int lineStart = int(text.lastIndexOf('\n')) + 1;
        for (const DbcError &w : load.warnings) {
            QVERIFY2(w.line >= 1 && w.line <= lines, qPrintable(w.text()));
            if (w.line == lines)
                QVERIFY2(w.column <= int(text.size()) - lineStart + 1, qPrintable(w.text()));
        }
    }
}

void DbcParserTest::fixtures_loadWithTheirWarningsOnly_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("messages");
    QTest::addColumn<QList<int>>("warnedLines");

    QTest::newRow("reference") << QStringLiteral(REFERENCE_DBC) << 6 << QList<int>{};
    // A lone m, a signal of 1600 bits, a standard ID over 11 bits, a CM_ SG_ of no signal.
    QTest::newRow("wild") << QStringLiteral(WILD_DBC) << 9 << QList<int>{28, 58, 64, 76};
}

void DbcParserTest::fixtures_loadWithTheirWarningsOnly()
{
    QFETCH(QString, path);
    QFETCH(int, messages);
    QFETCH(QList<int>, warnedLines);
    const DbcLoad load = DbcDatabase::load(path);
    QVERIFY(load.ok());
    QCOMPARE(load.database.messages().size(), messages);
    QList<int> lines;
    for (const DbcError &w : load.warnings)
        lines << w.line;
    QCOMPARE(lines, warnedLines);
}

QTEST_GUILESS_MAIN(DbcParserTest)
#include "tst_dbcparser.moc"
