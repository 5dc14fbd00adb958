/*
 * Tests the frame log table from three sides: which texts an entry puts in its row, how the
 * ten-row ring and the frame numbers wrap, and whether the table's own faster drawing gives the
 * same pixels as ordinary drawing. Entries are made through log(), which drives the send button or
 * calls the session's decoders; prepare() must have set up the forwarding state first, or a link
 * frame could not be sent as expected. Session, table and the collected numbers are checked
 * against each other. The drawing tests compare screen grabs, so both sides must share font, size
 * and window state.
 */
#include "support/hubtestcase.h"
#include "mainwindow/framelogdelegate.h"
#include "mainwindow/framelogtable.h"

#include <QFontInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QTableWidget>
#include <QTest>

#include <cstring>

namespace {

// The four ways an entry reaches the log.
enum class Entry { Sent, Received, TransparentSent, TransparentReceived };

// Byte 6 is the target mask 0x03 that prepare() puts into txFrame, and b1 is the XOR of the bytes
// before it. A change to either function's ID, data or targets has to be carried over here, check
// byte included.
const QByteArray sentFrame = hex("55 01 41 01 0c 00 03 01 23 11 22 33 44 55 66 77 88 b1 aa");
// The payload is twelve bytes: two leading zeros, the ID 0x0123 and eight data bytes, which is why
// the length column shows 12.
const QByteArray receivedFrame = makeFrame(Command::CanFrame, hex("00 00 01 23 11 22 33 44 55 66 77 88"));
// A raw chunk has no header or check byte: two ID bytes, then eight of data.
const QByteArray receivedChunk = hex("12 34 01 02 03 04 05 06 07 08");

} // namespace

// Lets QtTest store an Entry in a data column and fetch it again. The macro has to stand outside
// the unnamed namespace.
Q_DECLARE_METATYPE(Entry)

// The ten-row ring that logs every frame sent and received.
class FrameTableTest : public HubTestCase
{
    Q_OBJECT

public:
    // The port is open from the start because log() waits for the bytes that the send button
    // writes.
    FrameTableTest() : HubTestCase(Port::Open) {}

private slots:
    void fresh_tenEmptyRowsUnderSevenHeaders();
    void entry_showsItsCells_data();
    void entry_showsItsCells();
    void eleventhEntry_overwritesFirstRow();
    void sentAndReceived_shareNumbersAndAdjacentRows();
    void numbers_wrap_data();
    void numbers_wrap();
    void oneRead_showsWhatOneReadPerFrameShows_data();
    void oneRead_showsWhatOneReadPerFrameShows();
    void unshapedCells_drawAsShaped();
    void cells_drawAsTheStyleDrawsThem_data();
    void cells_drawAsTheStyleDrawsThem();

private:
    void prepare() override;
    void log(Entry entry);
    QTableWidget *table() const { return f->find<QTableWidget>("table"); }
    // The numbers of the frames the session logged, in order.
    QList<quint32> numbers;
};

// Puts the session in the state that sending needs, without going through the window, and starts
// collecting the logged numbers.
void FrameTableTest::prepare()
{
    // What saving the targets CAN0 and CAN1 leaves in txFrame.
    quint8 *tx = f->state.txFrame;
    std::memset(tx, 0, TxFrameSize);
    std::memcpy(tx, "\x55\x01\x41\x01", 4);
    // Bits 0 and 1 choose CAN0 and CAN1.
    tx[6] = 0x03;
    f->state.forwardSaved = true;
    // One test object serves all test functions and data rows, so numbers left by the previous one
    // have to go.
    numbers.clear();
    connect(&f->session, &HubSession::frameLogged, this, [this](quint32 number) { numbers << number; });
}

// Each entry through its real path: the send button in either mode, or the
// decoders the dispatcher hands received bytes to.
void FrameTableTest::log(Entry entry)
{
    QByteArray bytes;
    switch (entry) {
    case Entry::Sent:
        // Set explicitly for each kind of sending, so entries can follow one another in any order.
        f->state.transparentOn = false;
        f->choose("FrameFormat", QStringLiteral("Dataframe"));
        f->choose("FrameType", QStringLiteral("stdandard"));
        f->setText("FrameID", QStringLiteral("123"));
        f->setText("textEdit_2", QStringLiteral("11 22 33 44 55 66 77 88"));
        f->click("sendButton");
        QCOMPARE(f->hub.waitForWritten(sentFrame.size()), sentFrame);
        break;
    case Entry::Received:
        bytes = receivedFrame;
        // The decoder takes the buffer by reference and removes what it has used; an empty buffer
        // afterwards shows that the frame was consumed whole.
        f->session.processCanFrames(bytes);
        QVERIFY(bytes.isEmpty());
        break;
    case Entry::TransparentSent:
        f->state.transparentOn = true;
        f->choose("TransFrameType", QStringLiteral("stdandard"));
        f->choose("FrameType", QStringLiteral("stdandard"));
        f->setText("OffsetBit", QStringLiteral("5"));
        f->setText("FrameID", QStringLiteral("7FF"));
        f->setText("textEdit_2", QStringLiteral("11 22 33 44 55 66 77 88"));
        f->click("sendButton");
        // 0x7FF shifted left by 5 is 0xffe0, the highest ID that fits the two bytes.
        QCOMPARE(f->hub.waitForWritten(10), hex("ff e0 11 22 33 44 55 66 77 88"));
        break;
    case Entry::TransparentReceived:
        // transparentOn is left alone here: the raw decoder is called directly, so the mode plays
        // no part in choosing it.
        f->choose("TransFrameType", QStringLiteral("stdandard"));
        bytes = receivedChunk;
        f->session.processTransparentData(bytes);
        QVERIFY(bytes.isEmpty());
        break;
    }
    // Reports the text of the box if one came up, since a refused input would otherwise show only
    // as a missing row.
    QVERIFY2(f->boxes.boxes.isEmpty(), qPrintable(f->boxes.onlyText()));
}

void FrameTableTest::fresh_tenEmptyRowsUnderSevenHeaders()
{
    // A window of its own, to which nothing has been logged.
    MainWindow window;
    auto *t = window.findChild<QTableWidget *>(QStringLiteral("table"));
    QCOMPARE(t->rowCount(), 10);
    QCOMPARE(t->columnCount(), 7);
    QStringList headers;
    for (int c = 0; c < t->columnCount(); ++c)
        headers << t->horizontalHeaderItem(c)->text();
    QCOMPARE(headers, QStringList({"编号", "数据方向", "帧类型", "帧ID类型", "帧ID", "数据长度", "数据"}));
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 7; ++c)
            QVERIFY(!t->item(r, c));
    QCOMPARE(t->editTriggers(), QAbstractItemView::NoEditTriggers);
    // A font taller than the row height makes the header raise it.
    QCOMPARE(t->verticalHeader()->defaultSectionSize(), qMax(17, t->verticalHeader()->minimumSectionSize()));
    QCOMPARE(t->horizontalHeader()->defaultSectionSize(), 74);
    QCOMPARE(t->columnWidth(0), 74);
    QCOMPARE(t->columnWidth(6), 460);
}

void FrameTableTest::entry_showsItsCells_data()
{
    QTest::addColumn<Entry>("entry");
    QTest::addColumn<QStringList>("cells");

    // The same ID reads 0x123 when sent and 0x0123 when received, and the kind is spelled in two
    // ways; the cells are matched as the window writes them.
    QTest::newRow("sent") << Entry::Sent
                          << QStringList{"1", "0x01", "Dataframe", "stdandard", "0x123", "12", hexText(sentFrame)};
    QTest::newRow("received") << Entry::Received
                              << QStringList{"1", "0x02", "DateFrame", "stdandard", "0x0123", "12",
                                             hexText(receivedFrame)};
    QTest::newRow("transparent sent") << Entry::TransparentSent
                                      << QStringList{"1", "0x01", "00", "00", "0xffe0", "08",
                                                     "ff e0 11 22 33 44 55 66 77 88 "};
    QTest::newRow("transparent received") << Entry::TransparentReceived
                                          << QStringList{"1", "0x02", "00", "00", "0x1234", "08",
                                                         "12 34 01 02 03 04 05 06 07 08 "};
}

void FrameTableTest::entry_showsItsCells()
{
    QFETCH(Entry, entry);
    QFETCH(QStringList, cells);

    log(entry);
    // A failed check inside log() returns from log() alone, so callers have to ask before they go
    // on.
    QVERIFY(!QTest::currentTestFailed());
    QCOMPARE(f->logRowTexts(0), cells);
    QVERIFY(table()->item(0, 6)->text().endsWith(QLatin1Char(' ')));
    // The first six columns are centred; the data column sets no alignment and keeps the view's
    // default.
    for (int c = 0; c < 6; ++c)
        QCOMPARE(table()->item(0, c)->textAlignment(), int(Qt::AlignHCenter | Qt::AlignVCenter));
    QVERIFY(!table()->item(0, 6)->data(Qt::TextAlignmentRole).isValid());
    // The neighbouring row must still be empty: one entry fills one row.
    QCOMPARE(f->logRowTexts(1).join(QString()), QString());
    QCOMPARE(f->window.frameLogView().nextRow(), 1);
}

void FrameTableTest::eleventhEntry_overwritesFirstRow()
{
    for (int k = 0; k < 11; ++k) {
        // Link frames and raw chunks alternate, so the ring is shown to be shared by both. The
        // eleventh entry, k = 10, is a link frame and lands in row 0, while rows 1 to 9 keep the
        // numbers 2 to 10.
        log(k % 2 ? Entry::TransparentReceived : Entry::Received);
        QVERIFY(!QTest::currentTestFailed());
    }
    QCOMPARE(f->logRowTexts(0).first(), QStringLiteral("11"));
    QCOMPARE(f->logRowTexts(0).at(1), QStringLiteral("0x02"));
    for (int r = 1; r < 10; ++r)
        QCOMPARE(f->logRowTexts(r).first(), QString::number(r + 1));
    QCOMPARE(f->window.frameLogView().nextRow(), 1);
    QCOMPARE(f->state.frameCount, 11u);
}

void FrameTableTest::sentAndReceived_shareNumbersAndAdjacentRows()
{
    log(Entry::Received);
    log(Entry::Sent);
    log(Entry::TransparentReceived);
    QCOMPARE(f->logRowTexts(0).mid(0, 2), QStringList({"1", "0x02"}));
    QCOMPARE(f->logRowTexts(1).mid(0, 2), QStringList({"2", "0x01"}));
    QCOMPARE(f->logRowTexts(2).mid(0, 2), QStringList({"3", "0x02"}));
    // The signal must announce the same numbers, in the same order, as the rows show.
    QCOMPARE(numbers, (QList<quint32>{1, 2, 3}));
}

void FrameTableTest::numbers_wrap_data()
{
    // The count before the first entry, so the first row shows start + 1.
    QTest::addColumn<quint32>("start");
    QTest::addColumn<QList<Entry>>("entries");
    QTest::addColumn<QStringList>("numbers");

    // Sent and received rows pass over the all-ones value; raw rows count modulo 2^32.
    QTest::newRow("sent skips all ones") << 0xFFFFFFFDu << QList<Entry>{Entry::Sent, Entry::Sent, Entry::Sent}
                                         << QStringList{"4294967294", "0", "1"};
    QTest::newRow("received skips all ones")
        << 0xFFFFFFFDu << QList<Entry>{Entry::Received, Entry::Received, Entry::Received}
        << QStringList{"4294967294", "0", "1"};
    // From 0xFFFFFFFD the three raw rows get 0xFFFFFFFE, 0xFFFFFFFF and 0, one more step than link
    // frames need to reach 0.
    QTest::newRow("raw rows show all ones")
        << 0xFFFFFFFDu << QList<Entry>{Entry::TransparentReceived, Entry::TransparentSent, Entry::TransparentReceived}
        << QStringList{"4294967294", "4294967295", "0"};
    // The raw row stops on the all-ones value itself, and the link frame after it must still go on
    // to 0.
    QTest::newRow("received after all ones") << 0xFFFFFFFEu
                                             << QList<Entry>{Entry::TransparentReceived, Entry::Received}
                                             << QStringList{"4294967295", "0"};
}

void FrameTableTest::numbers_wrap()
{
    QFETCH(quint32, start);
    QFETCH(QList<Entry>, entries);
    QFETCH(QStringList, numbers);

    f->state.frameCount = start;
    for (int k = 0; k < entries.size(); ++k) {
        log(entries[k]);
        QVERIFY(!QTest::currentTestFailed());
        // With at most three entries the ring does not wrap, so entry k is in row k.
        QCOMPARE(f->logRowTexts(k).first(), numbers[k]);
        // The fetched list hides the member of the same name, hence this->; the member holds what
        // the signal reported.
        QCOMPARE(QString::number(this->numbers.value(k)), numbers[k]);
    }
    QCOMPARE(QString::number(f->state.frameCount), numbers.last());
}


// Rows logged during one read reach the table together at its end; the
// table must end as if each frame had come in a read of its own.
void FrameTableTest::oneRead_showsWhatOneReadPerFrameShows_data()
{
    QTest::addColumn<int>("frames");
    QTest::addColumn<int>("before"); // frames already logged, one read each
    QTest::newRow("three frames") << 3 << 0;
    QTest::newRow("ten frames") << 10 << 0;
    // After 25 frames rows 0 to 4 hold numbers 21 to 25 and rows 5 to 9 hold 16 to 20; the first
    // 15 are overwritten within the same read.
    QTest::newRow("twenty-five frames, the ring passed twice") << 25 << 0;
    // The read starts in the middle of the ring: numbers 5 to 10 fill rows 4 to 9, and 11 goes
    // back to row 0.
    QTest::newRow("seven frames after four") << 7 << 4;
}

void FrameTableTest::oneRead_showsWhatOneReadPerFrameShows()
{
    QFETCH(int, frames);
    QFETCH(int, before);
    // The index is used for the low ID byte and for the eight data bytes, so each frame differs
    // and a row in the wrong place is noticed.
    const auto frame = [](int i) {
        return makeFrame(Command::CanFrame, hex("00 00 01") + QByteArray(1, char(i)) + QByteArray(8, char(i)));
    };
    MainWindow reference;
    for (int i = 0; i < before + frames; ++i)
        reference.session().processReceived(frame(i));
    QByteArray read;
    // These go in one read each, as in the reference, so that the windows differ only in how the
    // remaining frames arrive.
    for (int i = 0; i < before; ++i)
        f->session.processReceived(frame(i));
    for (int i = before; i < before + frames; ++i)
        read += frame(i);
    f->session.processReceived(read);

    auto *referenceTable = reference.findChild<QTableWidget *>(QStringLiteral("table"));
    // Reads in a row reach the table when it next repaints.
    QTRY_VERIFY(referenceTable->viewport()->updatesEnabled());
    QVERIFY(f->viewsCaughtUp());
    for (int row = 0; row < LogRowCount; ++row) {
        for (int column = 0; column < LogColumnCount; ++column) {
            const QTableWidgetItem *expected = referenceTable->item(row, column);
            const QTableWidgetItem *item = table()->item(row, column);
            // Rows the ring has not reached must lack items in both tables: with three frames that
            // is rows 3 to 9.
            QCOMPARE(bool(item), bool(expected));
            if (!expected)
                continue;
            QCOMPARE(item->text(), expected->text());
            QCOMPARE(item->textAlignment(), expected->textAlignment());
        }
    }
}

// Cells of digits go unshaped where that draws the same: in DejaVu Sans
// "ff" is one glyph shaped, so a cell with the digits ff, such as the ID
// 0x07ff or the byte ff, keeps the font shaped, and so do the frame types,
// whose letters shaping kerns. The table must draw as if every cell were
// shaped, pixel for pixel.
void FrameTableTest::unshapedCells_drawAsShaped()
{
    const std::unique_ptr<HubFixture> inFont = fixtureInFont(QStringLiteral("DejaVu Sans"));
    if (!inFont)
        QSKIP("font not installed");
    HubFixture &fixture = *inFont;
    QVERIFY(fixture.openPort());
    const QByteArray withFf = makeFrame(Command::CanFrame, hex("00 00 07 ff ff ff 01 02"));
    // The bytes 0f f0 put two f digits close together but with a space between them, so the text
    // must count as free of ff.
    const QByteArray withoutFf = makeFrame(Command::CanFrame, hex("00 00 01 23 0f f0 11"));
    QVERIFY(!hexText(withoutFf).contains(QLatin1String("ff")));
    fixture.session.processReceived(withFf);
    fixture.session.processReceived(withoutFf);
    fixture.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fixture.window));
    fixture.logRowTexts(0); // the views caught up
    QTableWidget *log = fixture.find<QTableWidget>("table");
    QStringList unshapedCells;
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < log->columnCount(); ++column) {
            QVERIFY(log->item(row, column));
            // A cell drawn unshaped carries a font of its own; one without a font role uses the
            // table's font and is shaped.
            if (log->item(row, column)->data(Qt::FontRole).isValid())
                unshapedCells << log->item(row, column)->text();
        }
    }
    // Number, direction, length; and the ID and data of the frame without ff.
    QCOMPARE(unshapedCells, QStringList({"1", "0x02", "8", "2", "0x02", "0x0123", "7", hexText(withoutFf)}));

    // Has to be grabbed first, because allCells() overwrites the font of each cell and the mixture
    // is then gone.
    const QImage mixed = log->viewport()->grab().toImage();
    const auto allCells = [log](QFont::StyleStrategy strategy) {
        QFont font = log->font();
        font.setStyleStrategy(strategy);
        for (int row = 0; row < 2; ++row) {
            for (int column = 0; column < log->columnCount(); ++column)
                log->item(row, column)->setData(Qt::FontRole, font);
        }
        return log->viewport()->grab().toImage();
    };
    // With the default strategy in all cells the picture must not change, which shows that the
    // unshaped cells were chosen rightly.
    QCOMPARE(allCells(QFont::PreferDefault), mixed);
    QVERIFY(allCells(QFont::PreferNoShaping) != mixed); // the grab sees what shaping changes
}

void FrameTableTest::cells_drawAsTheStyleDrawsThem_data()
{
    QTest::addColumn<QString>("styleName");
    QTest::addColumn<QString>("family"); // empty: the application's font
    QTest::addColumn<int>("pointSize");  // 0: the family's default
    QTest::addColumn<bool>("drawnPlainly");
    QTest::newRow("Fusion") << "Fusion" << QString() << 0 << true;
    QTest::newRow("Windows") << "Windows" << QString() << 0 << true;
    QTest::newRow("Fusion, DejaVu Sans 9") << "Fusion" << "DejaVu Sans" << 9 << true;
    QTest::newRow("Fusion, a font taller than the rows") << "Fusion" << QString() << 16 << true;
    // A proxy style may draw cells in its own way, so here the delegate is expected to leave all
    // of them to the style.
    QTest::newRow("a style of its own draws every cell") << "proxy" << QString() << 0 << false;
}

// The log's own cell drawing against the style's, on the same rows: frames
// of every kind, cells that elide, a selected row and the current cell.
void FrameTableTest::cells_drawAsTheStyleDrawsThem()
{
    QFETCH(QString, styleName);
    QFETCH(QString, family);
    QFETCH(int, pointSize);
    QFETCH(bool, drawnPlainly);
    // QFontInfo tells which font is really used; a different family means that a substitute was
    // taken and the row would test the wrong glyphs.
    if (!family.isEmpty() && QFontInfo(QFont(family)).family() != family)
        QSKIP("font not installed");
    // setStyle() does not take ownership, so the style is held here. It is declared before the
    // window and therefore outlives the tables that use it.
    std::unique_ptr<QStyle> style(styleName == QLatin1String("proxy")
                                      ? new QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
                                      : QStyleFactory::create(styleName));
    QVERIFY(style);
    QFont font = family.isEmpty() ? QApplication::font() : QFont(family);
    if (pointSize > 0)
        font.setPointSize(pointSize);

    QWidget window; // one window: both tables active or inactive alike
    auto *box = new QHBoxLayout(&window);
    // Builds one table with the log's rows and then, for the styled one, replaces the delegate.
    // Both calls must do the same work otherwise, as a difference in content would look like a
    // difference in drawing.
    const auto makeLog = [&](bool styled) {
        auto *table = new QTableWidget;
        table->setStyle(style.get());
        table->setFont(font);
        FrameLogTable log(table);
        if (styled)
            table->setItemDelegate(new QStyledItemDelegate(table));
        const QList<CanFrame> frames = {
            decodeLinkFrame(receivedFrame),
            decodeLinkFrame(sentFrame),
            decodeLinkFrame(encodeLinkFrame(makeCanFrame(0x7ff, false, false, hex("ff ff 01")))),
            decodeLinkFrame(encodeLinkFrame(makeCanFrame(0x1abcdef0, true, true, {}))),
            decodeChunk(receivedChunk, 0, true),
        };
        // The five numbers run from 99998 to 100002, so the column shows both five and six digits.
        quint32 number = 99998;
        for (const CanFrame &frame : frames)
            log.addRow(number++, frame);
        table->item(0, DirectionColumn)->setText(QStringLiteral("长长长长长长长长长长长长"));
        // Six hundred characters, far more than the table's 900 pixels can show.
        table->item(1, DataColumn)->setText(QString(QStringLiteral("ab ")).repeated(200));
        table->item(2, FrameIdColumn)->setForeground(Qt::red);
        table->selectRow(3);
        table->setCurrentCell(4, DataLengthColumn);
        table->setFocusPolicy(Qt::NoFocus); // neither shows the focus the other lacks
        // A fixed size gives both grabs the same dimensions.
        table->setFixedSize(900, 220);
        // The layout hands the table to the window, which deletes it at the end of the test.
        box->addWidget(table);
        return table;
    };
    QTableWidget *styled = makeLog(true);
    QTableWidget *own = makeLog(false);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *delegate = qobject_cast<FrameLogDelegate *>(own->itemDelegate());
    // Without the log's own delegate the comparison would set the style's drawing against itself
    // and prove nothing.
    QVERIFY(delegate);

    const QImage expected = styled->viewport()->grab().toImage();
    QCOMPARE(own->viewport()->grab().toImage(), expected);
    // Read after the grab, since painting is what counts the cells. It shows that the equal
    // pictures came from the plain drawing where that is expected, and from the style in the proxy
    // row.
    QCOMPARE(delegate->cellsDrawnPlainly() > 0, drawnPlainly);
}

QTEST_MAIN(FrameTableTest)
#include "tst_frametable.moc"
