/*
 * Checks the main window and its tool windows in the language the system asks for. initTestCase()
 * reads the texts of a window built with no translation, then installs the translations for the
 * rest of the run; that order matters, as the first reading is what the Chinese texts are later
 * compared with. init() and cleanup() give each test and each data row a HubFixture of its own, so
 * none sees what an earlier one clicked or received. Rows about wording carry a Chinese and an
 * English expectation, and english() picks between them.
 */
#include "app/commandline.h"
#include "app/language.h"
#include "mainwindow/replaywindow.h"
#include "mainwindow/sendlistwindow.h"
#include "trace/tracemodel.h"
#include "trace/tracewindow.h"
#include "protocol/payloads.h"
#include "support/hubfixture.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTableView>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>

// The window in the language the system asks for (CTest runs this suite once
// under a Chinese and once under an English locale): in Chinese every text
// exactly as the untranslated window has it, Qt's own texts in Chinese too;
// in English no Chinese text left anywhere.
class LanguageTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void widget_showsLanguageText_data();
    void widget_showsLanguageText();
    void everyText_chineseAsWrittenOrNoChineseInEnglish();
    void errorBox_inLanguage();
    void qtOwnTexts_inLanguage_data();
    void qtOwnTexts_inLanguage();
    void statusLine_inLanguage_data();
    void statusLine_inLanguage();
    void toolColumns_holdTheirTexts_data();
    void toolColumns_holdTheirTexts();
    void sendList_opensWithEveryColumnShown();

private:
    bool english() const { return language == Language::English; }

    // Set from chosenLanguage() in initTestCase(); the tests choose their expectations by it.
    Language language = Language::Chinese;
    // What the window shows without any translation installed: its source texts.
    QStringList untranslated;
    // Declared before the fixture, so that it outlives the fixture's window: members are destroyed
    // in reverse order.
    std::unique_ptr<Translations> translations;
    std::unique_ptr<HubFixture> f;
};

namespace {

// CJK punctuation and characters, then the full-width forms such as "：". The arrow in "RX←" lies
// outside both ranges, so an English line with it does not count as Chinese.
const QRegularExpression Chinese(QStringLiteral("[\\x{3000}-\\x{9fff}\\x{ff00}-\\x{ffef}]"));

// Empty texts are left out, so a translation that turned a text into nothing shows up as a shorter
// list.
void addText(QStringList &texts, const QObject *owner, const char *what, const QString &text)
{
    if (!text.isEmpty())
        texts << owner->objectName() + QLatin1Char('.') + QLatin1String(what) + QLatin1Char('=') + text;
}

// Every text of a window and of its children a user may see, each as
// "objectName.property=text", in a fixed order.
QStringList textsOf(QWidget &window)
{
    QStringList texts;
    QList<QWidget *> widgets = window.findChildren<QWidget *>();
    // findChildren() goes down through all levels but leaves out the window itself.
    widgets.prepend(&window);
    for (const QWidget *w : widgets) {
        // A title set on a widget inside a window is not shown, so only windows have theirs read.
        addText(texts, w, "windowTitle", w->isWindow() ? w->windowTitle() : QString());
        addText(texts, w, "toolTip", w->toolTip());
        if (auto *b = qobject_cast<const QAbstractButton *>(w))
            addText(texts, w, "text", b->text());
        if (auto *l = qobject_cast<const QLabel *>(w))
            addText(texts, w, "text", l->text());
        if (auto *g = qobject_cast<const QGroupBox *>(w))
            addText(texts, w, "title", g->title());
        if (auto *e = qobject_cast<const QLineEdit *>(w))
            addText(texts, w, "placeholderText", e->placeholderText());
        // The port list holds the machine's ports, which come and go.
        if (auto *c = qobject_cast<const QComboBox *>(w); c && c->objectName() != QLatin1String("PortBox")) {
            for (int i = 0; i < c->count(); ++i)
                addText(texts, w, "item", c->itemText(i));
        }
        if (auto *view = qobject_cast<const QAbstractItemView *>(w); view && view->model()) {
            const QAbstractItemModel *model = view->model();
            for (int column = 0; column < model->columnCount(); ++column)
                addText(texts, w, "header", model->headerData(column, Qt::Horizontal).toString());
        }
        // Menus are widgets too, so those among the children have their entries read here.
        for (const QAction *action : w->actions())
            addText(texts, w, "action", action->text());
    }
    return texts;
}

// The main window with its tool windows made.
QStringList allTexts(MainWindow &window)
{
    // The tool windows come before the first reading: their tables can be found through the main
    // window, so what textsOf(window) lists depends on their being there. Both readings must make
    // them in the same order to be comparable text by text.
    window.sendListWindow();
    window.replayWindow();
    window.traceWindow();
    QStringList texts = textsOf(window);
    texts += textsOf(*window.sendListWindow());
    texts += textsOf(*window.replayWindow());
    texts += textsOf(*window.traceWindow());
    texts << QStringLiteral("status=") + window.statusText();
    return texts;
}

} // namespace

// Fills what the other tests share. The first window lives in a scope of its own and is gone
// before the translations are installed; a window takes its texts when it is built, so one made
// earlier would not show the language under test.
void LanguageTest::initTestCase()
{
    {
        MainWindow window;
        untranslated = allTexts(window);
    }
    const LanguageChoice choice = chosenLanguage();
    language = choice.language;
    translations = std::make_unique<Translations>(choice);
    // Without Qt's translation its own buttons and menus would stay English and
    // qtOwnTexts_inLanguage() would fail for a reason outside this program. English needs no such
    // check, as Qt's source texts are English.
    if (!english())
        QVERIFY2(translations->hasQtTranslation(), "Qt's Chinese translation (qt6-translations-l10n) is not installed");
}

// Runs before each data row as well as before each plain test, always after initTestCase(), so the
// fixture's window is built with the translations in place.
void LanguageTest::init()
{
    f = std::make_unique<HubFixture>();
}

void LanguageTest::cleanup()
{
    f.reset();
}

// The expected status texts are those of an untouched window: port closed, display on, nothing
// counted yet.
void LanguageTest::widget_showsLanguageText_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("chinese");
    QTest::addColumn<QString>("inEnglish");

    QTest::newRow("open button") << "openButton" << "打开串口" << "Open port";
    QTest::newRow("channel save") << "CanchannSave" << "保存设置" << "Save settings";
    QTest::newRow("forwarding save") << "forwardDate" << "数据转发设置" << "Save forwarding";
    QTest::newRow("display switch") << "startOrstop" << "开始/停止" << "Start/Stop";
    QTest::newRow("hex box") << "isHexSend" << "16进制发送" << "Send as hex";
    QTest::newRow("settings area, its padding kept")
        << "groupBox" << "                                       Can 集线器设置"
        << "                                       CAN hub settings";
    QTest::newRow("status bar, port") << "statusPort" << "未连接" << "Not connected";
    QTest::newRow("status bar, display") << "statusDisplay" << "显示：开" << "Display: on";
    QTest::newRow("status bar, traffic") << "statusTraffic" << "接收 0 帧，发送 0 帧，0.0 帧/秒，校验错 0，丢弃 0 字节"
                                         << "Received 0 frames, sent 0, 0.0 frames/s, 0 damaged, dropped 0 bytes";
}

void LanguageTest::widget_showsLanguageText()
{
    QFETCH(QString, name);
    QFETCH(QString, chinese);
    QFETCH(QString, inEnglish);

    QWidget *w = f->find<QWidget>(name.toLatin1().constData());
    QVERIFY(w);
    QString text;
    // QWidget has no common getter for its text, so each kind is asked in its own way. A row
    // naming any other kind of widget leaves the text empty and fails the comparison.
    if (auto *b = qobject_cast<QAbstractButton *>(w))
        text = b->text();
    else if (auto *l = qobject_cast<QLabel *>(w))
        text = l->text();
    else if (auto *g = qobject_cast<QGroupBox *>(w))
        text = g->title();
    QCOMPARE(text, english() ? inEnglish : chinese);
}

// The whole window, its tool windows and their menus: in Chinese the same
// texts as without a translation, byte for byte; in English as many texts,
// none of them Chinese.
void LanguageTest::everyText_chineseAsWrittenOrNoChineseInEnglish()
{
    const QStringList texts = allTexts(f->window);
    // Equal sizes also keep the index in the loop below within both lists.
    QCOMPARE(texts.size(), untranslated.size());
    if (!english()) {
        for (int i = 0; i < texts.size(); ++i)
            QCOMPARE(texts.at(i), untranslated.at(i));
        return;
    }
    // Collected first and reported together, so that one run names every text still in Chinese.
    QStringList chinese;
    for (const QString &text : texts) {
        if (Chinese.match(text).hasMatch())
            chinese << text;
    }
    QVERIFY2(chinese.isEmpty(), qPrintable(chinese.join(QLatin1Char('\n'))));
    // One text that must be there in English, so the check does not rest on the absence of Chinese
    // alone.
    QVERIFY(texts.contains(QStringLiteral("openButton.text=Open port")));
}

void LanguageTest::errorBox_inLanguage()
{
    f->click("forwardDate"); // with the port closed

    QCOMPARE(f->boxes.onlyText(), english() ? QStringLiteral("Please open the serial port") : QStringLiteral("请打开串口"));
    // The title is the same in both languages, so it is compared without a choice.
    QCOMPARE(f->boxes.boxes.first().title, QStringLiteral("Error"));
}

// Qt's own words in the window's widgets: the buttons of its boxes and the
// menus of its text fields.
void LanguageTest::qtOwnTexts_inLanguage_data()
{
    // Either "box", for a message box, or the object name of the text field whose menu is opened.
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("chinese");
    QTest::addColumn<QString>("inEnglish");

    QTest::newRow("OK button of an error box") << "box" << "确定" << "OK";
    QTest::newRow("frame ID menu") << "FrameID" << "撤消(&U)" << "&Undo";
    QTest::newRow("receive window menu") << "textEdit" << "复制(&C)" << "&Copy";
}

void LanguageTest::qtOwnTexts_inLanguage()
{
    QFETCH(QString, where);
    QFETCH(QString, chinese);
    QFETCH(QString, inEnglish);
    const QString expected = english() ? inEnglish : chinese;

    if (where == QLatin1String("box")) {
        // Built but never executed: the button has its text from construction, and a modal box
        // would hold up the test.
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Error"), QString(), QMessageBox::Ok, &f->window);
        QCOMPARE(box.button(QMessageBox::Ok)->text(), expected);
        return;
    }
    // Both calls below hand over a new menu that the caller must delete.
    std::unique_ptr<QMenu> menu;
    // The search is by type as well as by name: "FrameID" is a line edit, while "textEdit" is not
    // and so takes the receive window's own menu.
    if (auto *line = f->find<QLineEdit>(where.toLatin1().constData()))
        menu.reset(line->createStandardContextMenu());
    else
        menu.reset(f->window.receiveWindowMenu(QPoint()));
    QStringList texts;
    // Qt appends the shortcut after a tab, so "&Undo\tCtrl+Z" becomes "&Undo". The ampersand
    // stays, as the expected texts have it too.
    for (const QAction *action : menu->actions())
        texts << action->text().section(QLatin1Char('\t'), 0, 0); // without the shortcut
    QVERIFY2(texts.contains(expected), qPrintable(texts.join(QLatin1String(", "))));
}

// Lines of the session and of the window in the receive window.
void LanguageTest::statusLine_inLanguage_data()
{
    QTest::addColumn<QByteArray>("received"); // empty: "保存设置" with nothing chosen
    QTest::addColumn<QStringList>("chinese");
    QTest::addColumn<QStringList>("inEnglish");

    // The size is given because the payload is bytes, not a string: without it the copy would end
    // at the first zero byte.
    const QByteArray reset(reinterpret_cast<const char *>(resetPayload), sizeof resetPayload);
    QTest::newRow("reset acknowledged") << makeFrame(Command::SystemReset, reset) << QStringList{"系统复位成功"}
                                        << QStringList{"System reset done"};
    // One frame gives twelve lines, and their order is part of the expectation. The bytes 00 64
    // come back as 0x0064 in the line on the interval.
    QTest::newRow("channel query reply")
        << makeFrame(Command::ChannelQuery, QByteArray::fromHex("00 06 22 81 00 64 01"))
        << QStringList{"CAN通道0", "CAN波特率:125Kbps", "不转发到CAN0", "转发都CAN1", "不转发到CAN2", "不转发到CAN3",
                       "不转发到CAN4", "转发到串口", "扩展帧", "单次检查模式", "检查时间为0x0064", "正常通信状态"}
        << QStringList{"CAN channel 0", "CAN bit rate: 125 kbps", "Does not forward to CAN0", "Forwards to CAN1",
                       "Does not forward to CAN2", "Does not forward to CAN3", "Does not forward to CAN4",
                       "Forwards to the serial port", "Extended frame", "Check once", "Check interval 0x0064",
                       "Communicating normally"};
    QTest::newRow("nothing to save") << QByteArray() << QStringList{"没有要保存的通道：每个通道的波特率都是“NO”"}
                                     << QStringList{"No channel to save: every channel's rate is \"NO\""};
}

// Sends a row's frame straight into the session, or clicks the save button when the row has none,
// then compares the receive window's lines with the expected ones.
void LanguageTest::statusLine_inLanguage()
{
    QFETCH(QByteArray, received);
    QFETCH(QStringList, chinese);
    QFETCH(QStringList, inEnglish);

    if (received.isEmpty()) {
        f->openPort(); // its check of the button's text is Chinese
        // Asks the session itself, which answers alike in both languages.
        QVERIFY(f->session.isPortOpen());
        f->click("CanchannSave");
    }
    else
        f->session.processReceived(received);

    const QStringList expected = english() ? inEnglish : chinese;
    // A function rather than a list, because the wait below must read the window anew each time it
    // looks. Blank lines are dropped, so spacing between entries does not matter.
    const auto shownLines = [this] {
        QStringList lines = f->receiveLines();
        lines.removeAll(QString());
        return lines;
    };
    // A received frame adds the line with its bytes; the save button adds none. The channel query
    // therefore waits for 12 + 1 = 13 lines.
    const int receivedLines = received.isEmpty() ? 0 : 1;
    // Waits for at least that many, not exactly: a surplus line ends the wait at once and is then
    // caught by the comparison at the end.
    QTRY_VERIFY2(shownLines().size() >= expected.size() + receivedLines, qPrintable(f->receiveText()));
    QStringList lines = shownLines();
    // The received bytes are shown first, each status line after them.
    const QString receivedPrefix = english() ? QStringLiteral("RX←") : QStringLiteral("接收←");
    if (!received.isEmpty()) {
        QVERIFY2(lines.value(0).startsWith(receivedPrefix), qPrintable(lines.join(QLatin1Char('\n'))));
        lines.removeFirst();
    }
    // Whole lists are compared, so a missing, extra or misplaced line fails.
    QCOMPARE(lines, expected);
}


void LanguageTest::toolColumns_holdTheirTexts_data()
{
    QTest::addColumn<QString>("table");
    QTest::newRow("trace") << QStringLiteral("traceView");
    QTest::newRow("overview") << QStringLiteral("idOverview");
    QTest::newRow("signals") << QStringLiteral("signalView");
    QTest::newRow("send list") << QStringLiteral("sendListTable");
}

// Each title whole ("Direction", not "Directior"), and each value of a
// column of a fixed vocabulary ("Received", not "Receiv").
void LanguageTest::toolColumns_holdTheirTexts()
{
    QFETCH(QString, table);
    // Both windows are made for every row, so that the table is there whichever of them holds it.
    f->window.traceWindow();
    f->window.sendListWindow();
    auto *view = f->window.findChild<QTableView *>(table);
    QVERIFY(view);
    // The header can have a font of its own, so titles and cell values are measured separately.
    const QFontMetrics titles = view->horizontalHeader()->fontMetrics();
    const QFontMetrics cells = view->fontMetrics();
    for (int c = 0; c < view->model()->columnCount(); ++c) {
        if (view->isColumnHidden(c))
            continue; // the DBC message's name, without a DBC file
        const QString title = view->model()->headerData(c, Qt::Horizontal).toString();
        // Strictly wider: a title of 80 pixels in a column of 80 fails, as nothing would be left
        // for the margins.
        QVERIFY2(view->columnWidth(c) > titles.horizontalAdvance(title), qPrintable(title));
        // fixedTexts() goes by the trace model's column numbers, which mean nothing in the other
        // tables.
        if (table != QLatin1String("traceView"))
            continue;
        for (const QString &value : TraceModel::fixedTexts(c))
            QVERIFY2(view->columnWidth(c) > cells.horizontalAdvance(value), qPrintable(value));
    }
    // Were fixedTexts() empty for every column, the loop above would pass without checking a
    // value; the direction column is known to have some.
    QVERIFY(!TraceModel::fixedTexts(TraceDirectionColumn).isEmpty());
}

// Its columns side by side, none behind the scroll bar, a row's data on one line.
void LanguageTest::sendList_opensWithEveryColumnShown()
{
    SendListWindow *sendList = f->window.sendListWindow();
    // Enough rows to bring up the vertical scroll bar, which takes width from the columns: the
    // harder case for fitting them.
    for (int k = 0; k < 30; ++k)
        sendList->addRow();
    sendList->show();
    QTableWidget *view = sendList->table();
    // The bar appears only once the shown window is laid out, so the widths below are read after
    // this wait.
    QTRY_VERIFY(view->verticalScrollBar()->isVisible());
    QVERIFY(!view->horizontalScrollBar()->isVisible());
    const QHeaderView *header = view->horizontalHeader();
    const int lastColumn = SendListWindow::ColumnCount - 1;
    // The right edge of the last column must lie within the viewport: starting at 500 and 120
    // wide, it needs at least 620 pixels.
    QVERIFY2(header->sectionViewportPosition(lastColumn) + header->sectionSize(lastColumn) <= view->viewport()->width(),
             qPrintable(QStringLiteral("%1 wide in %2").arg(header->length()).arg(view->viewport()->width())));
    const QString data = view->item(0, SendListWindow::Data)->text();
    // With wrapping off the data stays on one line, and the width check then makes sure that this
    // line is not cut short.
    QVERIFY(!view->wordWrap());
    QVERIFY2(view->columnWidth(SendListWindow::Data) > view->fontMetrics().horizontalAdvance(data), qPrintable(data));
}

QTEST_MAIN(LanguageTest)
#include "tst_language.moc"
