/*
 * Lets the user keep a table of CAN frames to send periodically, typed by hand or built from a DBC
 * message and its signal values. Three lists run in step, one entry per row: the table view, the
 * rows in sends, which does the sending, and dbcRows, which holds the message and signals of a DBC
 * row. Typed values reach sends only at a start, when readRow() checks a row and startSelected()
 * hands it over. A second table shows the current DBC row's signals, and an edit there encodes the
 * data again. A timer refreshes the sent counts.
 */
#include "mainwindow/sendlistwindow.h"

#include "dbc/dbcencode.h"
#include "protocol/channelnames.h"
#include "protocol/payloads.h"
#include "session/hubprofile.h"
#include "session/hubsession.h"
#include "widgets/columnfit.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// How often the sent counts are brought up to date while rows run.
constexpr int RefreshMs = 250;

// clang-format off
const char *const Headers[SendListWindow::ColumnCount] = {
    QT_TRANSLATE_NOOP("SendListWindow", "启用"),
    QT_TRANSLATE_NOOP("SendListWindow", "ID"),
    QT_TRANSLATE_NOOP("SendListWindow", "扩展帧"),
    QT_TRANSLATE_NOOP("SendListWindow", "远程帧"),
    QT_TRANSLATE_NOOP("SendListWindow", "数据"),
    QT_TRANSLATE_NOOP("SendListWindow", "目标通道"),
    QT_TRANSLATE_NOOP("SendListWindow", "周期(ms)"),
    QT_TRANSLATE_NOOP("SendListWindow", "次数"),
    QT_TRANSLATE_NOOP("SendListWindow", "已发送"),
};
// In the order of the signal table's columns. The macro only marks the texts for translation; the
// constructor passes them to tr().
const char *const SignalHeaders[] = {
    QT_TRANSLATE_NOOP("SendListWindow", "信号"),
    QT_TRANSLATE_NOOP("SendListWindow", "值"),
    QT_TRANSLATE_NOOP("SendListWindow", "单位"),
    QT_TRANSLATE_NOOP("SendListWindow", "范围"),
};
// clang-format on

// Each column's width in digits, for the widest value a user types there
// (an extended ID, eight data bytes, two channels, a minute in ms, a long
// count); a check box needs two.
constexpr int ColumnChars[SendListWindow::ColumnCount] = {2, 8, 2, 2, 23, 9, 6, 6, 7};
constexpr int StartHeight = 320; // pixels

bool isHex(const QString &text)
{
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]*$"));
    return hex.match(text).hasMatch();
}

QTableWidgetItem *checkItem(bool checked)
{
    auto *item = new QTableWidgetItem;
    item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    return item;
}

bool checked(const QTableWidget *table, int row, int column)
{
    const QTableWidgetItem *item = table->item(row, column);
    return item && item->checkState() == Qt::Checked;
}

QString text(const QTableWidget *table, int row, int column)
{
    const QTableWidgetItem *item = table->item(row, column);
    return item ? item->text().trimmed() : QString();
}

QTableWidgetItem *fixedItem(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

// The result points into the database and is not owned; it is null when there is no database or no
// message of that exact name.
const DbcMessage *messageNamed(const DbcDatabase *db, const QString &name)
{
    if (!db)
        return nullptr;
    for (const DbcMessage &m : db->messages()) {
        if (m.name == name)
            return &m;
    }
    return nullptr;
}

// Both limits at 0 are taken to mean that no range was given, so nothing is shown.
QString rangeText(const DbcSignal &s)
{
    if (s.minimum == 0 && s.maximum == 0)
        return QString();
    return QStringLiteral("[%1, %2]").arg(s.minimum).arg(s.maximum);
}

} // namespace

SendListWindow::SendListWindow(HubSession &session, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , sends(session)
{
    setObjectName(QStringLiteral("sendListWindow"));
    setWindowTitle(tr("发送列表"));
    view = new QTableWidget(0, ColumnCount, this);
    view->setObjectName(QStringLiteral("sendListTable"));
    QStringList headers;
    for (const char *header : Headers)
        headers << tr(header);
    view->setHorizontalHeaderLabels(headers);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setWordWrap(false);
    for (int c = 0; c < ColumnCount; ++c)
        fitColumn(*view, c, ColumnChars[c]);
    view->horizontalHeader()->setStretchLastSection(true);

    status = new QLabel(this);
    status->setObjectName(QStringLiteral("sendListStatus"));
    dbcMessages = new QComboBox(this);
    dbcMessages->setObjectName(QStringLiteral("sendListDbcMessage"));
    dbcMessages->setEnabled(false);
    signalView = new QTableWidget(0, SignalColumnCount, this);
    signalView->setObjectName(QStringLiteral("sendListSignals"));
    QStringList signalHeaders;
    for (const char *header : SignalHeaders)
        signalHeaders << tr(header);
    signalView->setHorizontalHeaderLabels(signalHeaders);
    signalView->horizontalHeader()->setStretchLastSection(true);
    signalView->hide();

    auto *buttons = new QHBoxLayout;
    const auto button = [this, buttons](const QString &label, const char *name, void (SendListWindow::*slot)()) {
        auto *b = new QPushButton(label, this);
        b->setObjectName(QLatin1String(name));
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b);
    };
    button(tr("添加行"), "sendListAdd", &SendListWindow::addRow);
    button(tr("删除行"), "sendListRemove", &SendListWindow::removeRow);
    button(tr("开始"), "sendListStart", &SendListWindow::startSelected);
    button(tr("停止"), "sendListStop", &SendListWindow::stopSelected);
    button(tr("全部开始"), "sendListStartAll", &SendListWindow::startAll);
    button(tr("全部停止"), "sendListStopAll", &SendListWindow::stopAll);
    buttons->addStretch();
    buttons->addWidget(dbcMessages);
    button(tr("添加DBC报文行"), "sendListAddDbc", &SendListWindow::addDbcRow);
    findChild<QPushButton *>(QStringLiteral("sendListAddDbc"))->setEnabled(false);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(view);
    layout->addLayout(buttons);
    layout->addWidget(signalView);
    layout->addWidget(status);
    connect(view, &QTableWidget::currentCellChanged, this, &SendListWindow::showRowSignals);
    // Fires for changes made by code as well as by the user, which is why showRowSignals() blocks
    // it while filling the table.
    connect(signalView, &QTableWidget::cellChanged, this, &SendListWindow::takeSignalValue);
    resize(startWidth(), StartHeight);

    refresh.setInterval(RefreshMs);
    connect(&refresh, &QTimer::timeout, this, &SendListWindow::refreshCounts);
    // When a row ends by itself, this shows its last count and stops the timer if no other row
    // runs.
    connect(&sends, &SendList::rowStopped, this, &SendListWindow::refreshCounts);
    connect(&sends, &SendList::lineOverloaded, this,
            [this] { status->setText(tr("周期太短：这些帧超出了串口的速率，按串口的速度发送")); });
}

// Every column shows whole beside a vertical scroll bar and the row
// numbers of a hundred rows.
int SendListWindow::startWidth() const
{
    const QMargins margins = layout()->contentsMargins();
    const int rowNumbers = view->fontMetrics().horizontalAdvance(QStringLiteral("000")) + CellPaddingPx;
    const int table = view->horizontalHeader()->length() + rowNumbers + view->verticalScrollBar()->sizeHint().width()
        + 2 * view->frameWidth();
    // The layout's hint includes the margins, so they are taken off before comparing and added
    // once at the end. With margins of 9 and 9, a hint of 650 and a table of 700: max(700, 632) +
    // 18 = 718.
    return std::max(table, layout()->sizeHint().width() - margins.left() - margins.right()) + margins.left()
        + margins.right();
}

void SendListWindow::addRow()
{
    const int k = view->rowCount();
    view->insertRow(k);
    view->setItem(k, Enabled, checkItem(true));
    view->setItem(k, Id, new QTableWidgetItem(QStringLiteral("123")));
    view->setItem(k, Extended, checkItem(false));
    view->setItem(k, Remote, checkItem(false));
    view->setItem(k, Data, new QTableWidgetItem(QStringLiteral("11 22 33 44 55 66 77 88")));
    view->setItem(k, Targets, new QTableWidgetItem(QLatin1String(InterfaceNames[0])));
    view->setItem(k, Period, new QTableWidgetItem(QStringLiteral("100")));
    view->setItem(k, Count, new QTableWidgetItem(QStringLiteral("0")));
    auto *sent = new QTableWidgetItem(QStringLiteral("0"));
    sent->setFlags(Qt::ItemIsEnabled);
    view->setItem(k, Sent, sent);
    // Blank entries keep both lists as long as the table. The typed values are read at start, and
    // an empty dbcMessage marks a row as typed by hand.
    sends.addRow(SendListRow());
    dbcRows.append(SendListRow());
}

void SendListWindow::setDbc(const DbcDatabase &database)
{
    // Only the address is kept, so the database must outlive its use here. If it is changed in
    // place, refreshDbcMessages() has to be called.
    dbc = &database;
    refreshDbcMessages();
}

void SendListWindow::refreshDbcMessages()
{
    dbcMessages->clear();
    if (dbc) {
        for (const DbcMessage &m : dbc->messages())
            dbcMessages->addItem(m.name);
    }
    const bool any = dbcMessages->count() > 0;
    dbcMessages->setEnabled(any);
    findChild<QPushButton *>(QStringLiteral("sendListAddDbc"))->setEnabled(any);
    showRowSignals();
}

void SendListWindow::addDbcRow()
{
    addDbcRow(dbcMessages->currentText(), {});
}

// The ID, frame type and data come of the message: shown, not typed.
bool SendListWindow::addDbcRow(const QString &message, const QList<QPair<QString, QString>> &signalValues)
{
    const DbcMessage *m = messageNamed(dbc, message);
    // Uses m unchecked, which works only because the condition below tests for null first. Both
    // tests come before addRow(), so a refusal leaves the table as it was.
    const auto known = [m](const QPair<QString, QString> &v) { return m->signal(v.first) != nullptr; };
    if (!m || !std::all_of(signalValues.begin(), signalValues.end(), known))
        return false;
    addRow();
    const int k = view->rowCount() - 1;
    SendListRow &row = dbcRows[k];
    row.dbcMessage = m->name;
    row.dbcSignals = signalValues;
    view->setItem(k, Id, fixedItem(QStringLiteral("%1").arg(m->id, 0, 16).toUpper()));
    auto *extended = checkItem(m->extended);
    extended->setFlags(Qt::ItemIsEnabled);
    view->setItem(k, Extended, extended);
    auto *remote = checkItem(false);
    remote->setFlags(Qt::ItemIsEnabled);
    view->setItem(k, Remote, remote);
    view->setItem(k, Data, fixedItem(QString()));
    if (m->cycleTimeMs > 0)
        view->item(k, Period)->setText(QString::number(m->cycleTimeMs));
    // Values that do not encode leave the row in place with the reason in the status; readRow()
    // encodes again before the row is started.
    encodeDbcRow(k);
    view->setCurrentCell(k, Data);
    return true;
}

void SendListWindow::showRowSignals()
{
    const int k = view->currentRow();
    // The current row is -1 when there is none. It can also lie past the end of dbcRows for a
    // moment, because addRow() and removeRow() change the lists one after the other.
    const DbcMessage *m = k >= 0 && k < dbcRows.size() ? messageNamed(dbc, dbcRows.at(k).dbcMessage) : nullptr;
    signalView->setVisible(m != nullptr);
    // Otherwise each value cell filled below would reach takeSignalValue() as if typed, and encode
    // the message again while the table is half built.
    const QSignalBlocker quiet(signalView);
    signalView->setRowCount(0);
    if (!m)
        return;
    const QList<QPair<QString, QString>> &values = dbcRows.at(k).dbcSignals;
    for (const DbcSignal &s : m->signalList) {
        const int r = signalView->rowCount();
        signalView->insertRow(r);
        signalView->setItem(r, SignalName, fixedItem(s.name));
        QString value;
        for (const auto &v : values) {
            if (v.first == s.name)
                value = v.second;
        }
        signalView->setItem(r, SignalValue, new QTableWidgetItem(value));
        signalView->setItem(r, SignalUnit, fixedItem(s.unit));
        signalView->setItem(r, SignalRange, fixedItem(rangeText(s)));
    }
}

// A value typed, or cleared to leave the signal at its initial value.
void SendListWindow::takeSignalValue(int signalRow, int column)
{
    const int k = view->currentRow();
    if (column != SignalValue || k < 0 || k >= dbcRows.size() || dbcRows.at(k).dbcMessage.isEmpty())
        return;
    const QString name = text(signalView, signalRow, SignalName);
    const QString value = text(signalView, signalRow, SignalValue);
    QList<QPair<QString, QString>> &values = dbcRows[k].dbcSignals;
    // The old entry is removed before the new one is added, so an edited signal has at most one:
    // typing 5 and then 7 leaves only 7, and clearing the cell leaves none.
    values.erase(std::remove_if(values.begin(), values.end(), [&](const auto &v) { return v.first == name; }),
                 values.end());
    if (!value.isEmpty())
        values.append({name, value});
    status->clear();
    encodeDbcRow(k);
}

bool SendListWindow::encodeDbcRow(int k)
{
    const SendListRow &row = dbcRows.at(k);
    const DbcMessage *m = messageNamed(dbc, row.dbcMessage);
    if (!m) {
        status->setText(tr("第%1行：DBC文件中没有报文%2").arg(k + 1).arg(row.dbcMessage));
        return false;
    }
    QVector<DbcSignalValue> values;
    for (const auto &v : row.dbcSignals)
        values.append({v.first, v.second});
    const DbcEncoding encoded = encodeMessage(*m, values);
    if (!encoded.ok()) {
        status->setText(tr("第%1行：%2").arg(k + 1).arg(encoded.error));
        return false;
    }
    // Bytes 0A and FF become "0A FF"; readRow() strips the spaces again.
    view->item(k, Data)->setText(QString::fromLatin1(encoded.data.toHex(' ')).toUpper());
    return true;
}

void SendListWindow::removeRow()
{
    QList<int> selected = selectedRows();
    // From the bottom up, so removing a row does not shift those still to go: with 1 and 3
    // selected, taking 1 first would turn 3 into 2.
    std::sort(selected.begin(), selected.end(), std::greater<int>());
    for (const int k : qAsConst(selected)) {
        sends.stop(k);
        sends.removeRow(k);
        dbcRows.removeAt(k);
        view->removeRow(k);
    }
}

QList<int> SendListWindow::selectedRows() const
{
    QList<int> rows;
    for (const QModelIndex &index : view->selectionModel()->selectedRows())
        rows << index.row();
    return rows;
}

// Turns what is typed in row k into a row to send, or returns nothing after putting the reason in
// the status. The checks end at the first value refused, and the result is not stored here.
std::optional<SendListRow> SendListWindow::readRow(int k)
{
    const auto refuse = [this, k](const QString &why) {
        status->setText(tr("第%1行：%2").arg(k + 1).arg(why));
        return std::nullopt;
    };
    const bool ofDbc = !dbcRows.at(k).dbcMessage.isEmpty();
    // The data of a DBC row is encoded from its signals each time, so a database set since the
    // last edit is taken into account.
    if (ofDbc && !encodeDbcRow(k))
        return std::nullopt;
    SendListRow row = dbcRows.at(k);
    row.enabled = checked(view, k, Enabled);
    const bool extended = checked(view, k, Extended);
    const bool remote = checked(view, k, Remote);
    const QString id = text(view, k, Id);
    bool ok = false;
    const quint32 value = id.toUInt(&ok, 16);
    // The limit depends on the frame type: "800" is too large for an 11-bit standard ID (at most
    // 7FF) but passes as an extended one.
    if (id.isEmpty() || !ok || value > (extended ? ExtendedIdMask : StandardIdMask))
        return refuse(extended ? tr("扩展帧ID超出范围") : tr("标准帧ID超出范围"));
    QString data = text(view, k, Data);
    // Spaces, commas, colons and hyphens may separate the bytes: "11:22-33" becomes "112233".
    data.remove(QRegularExpression(QStringLiteral("[\\s,:-]")));
    // QByteArray::fromHex() would silently skip characters that are not hex digits, so they are
    // refused here. An empty cell passes and gives a frame with no data.
    if (!isHex(data) || data.size() % 2 != 0)
        return refuse(tr("数据不是十六进制字节"));
    if (data.size() > 2 * MaxCanDataBytes)
        return refuse(tr("数据长度超过8"));
    // A remote frame carries no data, so the cell's bytes are checked but dropped.
    row.frame = makeCanFrame(value, extended, remote, remote ? QByteArray() : QByteArray::fromHex(data.toLatin1()));
    const std::optional<quint8> targets = parseCanTargets(text(view, k, Targets).toLower());
    if (!targets)
        return refuse(tr("目标通道应为 can0 到 can4，如 can0,can2"));
    row.targets = *targets;
    // toInt() also fails on an empty cell, so a blank period or count is refused and not read as
    // 0.
    row.periodMs = text(view, k, Period).toInt(&ok);
    if (!ok || row.periodMs <= 0)
        return refuse(tr("周期应为正的毫秒数"));
    row.count = text(view, k, Count).toInt(&ok);
    if (!ok || row.count < 0)
        return refuse(tr("次数应为0（不限）或正数"));
    return row;
}

void SendListWindow::startSelected()
{
    QList<int> rows = selectedRows();
    // No selection stands for every row, here and in stopSelected(); startAll() relies on this.
    if (rows.isEmpty())
        for (int k = 0; k < view->rowCount(); ++k)
            rows << k;
    status->clear();
    for (const int k : qAsConst(rows)) {
        const std::optional<SendListRow> row = readRow(k);
        if (!row)
            return;
        // The checked values must reach sends before start(); until then it holds those of the
        // last start, or a blank row.
        sends.setRow(k, *row);
        sends.start(k);
    }
    refresh.start();
}

void SendListWindow::stopSelected()
{
    QList<int> rows = selectedRows();
    if (rows.isEmpty())
        for (int k = 0; k < view->rowCount(); ++k)
            rows << k;
    for (const int k : qAsConst(rows))
        sends.stop(k);
    refreshCounts();
}

void SendListWindow::startAll()
{
    view->clearSelection();
    startSelected();
}

void SendListWindow::stopAll()
{
    sends.stopAll();
    refreshCounts();
}

void SendListWindow::refreshCounts()
{
    bool anyRunning = false;
    // Bounded by both lists, since sends can be a row shorter while addRow() or removeRow() is at
    // work.
    for (int k = 0; k < view->rowCount() && k < sends.rowCount(); ++k) {
        view->item(k, Sent)->setText(QString::number(sends.sentCount(k)));
        anyRunning = anyRunning || sends.isRunning(k);
    }
    // The timer ends itself here once nothing runs; startSelected() starts it again.
    if (!anyRunning)
        refresh.stop();
}
