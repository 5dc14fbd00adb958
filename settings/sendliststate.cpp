#include "settings/toolstate.h"

#include "mainwindow/sendlistwindow.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTableWidget>

namespace {

const QString RowsKey = QStringLiteral("sendList/rows");
const QString ColumnsKey = QStringLiteral("sendList/columns");
const QString MessageKey = QStringLiteral("dbcMessage");
const QString SignalsKey = QStringLiteral("dbcSignals");

// The columns a row is typed into, by the name each is stored under; the
// sent count is not kept. A DBC row's ID, frame type and data come of its
// message, so they are restored only into a row of bytes, which a DBC row
// whose message is gone becomes.
struct RowColumn
{
    SendListWindow::Column column;
    const char *key;
    bool checkable;
    bool ofMessage;
};

constexpr RowColumn RowColumns[] = {
    {SendListWindow::Enabled, "enabled", true, false},  {SendListWindow::Id, "id", false, true},
    {SendListWindow::Extended, "extended", true, true}, {SendListWindow::Remote, "remote", true, true},
    {SendListWindow::Data, "data", false, true},        {SendListWindow::Targets, "targets", false, false},
    {SendListWindow::Period, "period", false, false},   {SendListWindow::Count, "count", false, false},
};

QVariantMap savedCells(const QTableWidget &table, int k)
{
    QVariantMap row;
    for (const RowColumn &c : RowColumns) {
        const QTableWidgetItem *item = table.item(k, c.column);
        if (item)
            row.insert(QLatin1String(c.key),
                       c.checkable ? QVariant(item->checkState() == Qt::Checked) : QVariant(item->text()));
    }
    return row;
}

// Only the values the user set: the others follow the file's initial values.
QVariantMap savedSignals(const SendListRow &row)
{
    QVariantMap values;
    for (const auto &v : row.dbcSignals)
        values.insert(v.first, v.second);
    return values;
}

void restoreCells(const QVariantMap &row, QTableWidget &table, int k, bool ofDbc)
{
    for (const RowColumn &c : RowColumns) {
        const auto value = row.constFind(QLatin1String(c.key));
        QTableWidgetItem *item = table.item(k, c.column);
        if (value == row.constEnd() || !item || (ofDbc && c.ofMessage))
            continue;
        if (c.checkable)
            item->setCheckState(value->toBool() ? Qt::Checked : Qt::Unchecked);
        else
            item->setText(value->toString());
    }
}

// A value of another type than a word is passed over, as a map of another type is.
QList<QPair<QString, QString>> storedSignals(const QVariantMap &row)
{
    const QVariant stored = row.value(SignalsKey);
    QList<QPair<QString, QString>> values;
    if (stored.userType() != QMetaType::QVariantMap)
        return values;
    const QVariantMap map = stored.toMap();
    for (auto v = map.constBegin(); v != map.constEnd(); ++v)
        if (v->userType() == QMetaType::QString)
            values.append({v.key(), v->toString()});
    return values;
}

// The row as a DBC row of its message, or as the row of bytes it was.
// True when it was a DBC row and could not be one again.
bool restoreRow(const QVariantMap &row, SendListWindow &window)
{
    const QVariant message = row.value(MessageKey);
    const bool ofDbc = message.userType() == QMetaType::QString && !message.toString().isEmpty();
    const bool asDbc = ofDbc && window.addDbcRow(message.toString(), storedSignals(row));
    if (!asDbc)
        window.addRow();
    restoreCells(row, *window.table(), window.table()->rowCount() - 1, asDbc);
    return ofDbc && !asDbc;
}

QString lostDbcRowsProblem(const QStringList &rows)
{
    return QCoreApplication::translate("WindowSettings",
                                       "发送列表的 DBC 报文行按原来的字节恢复为普通行，"
                                       "DBC 文件中已没有其报文或所设的信号：%1")
        .arg(rows.join(QCoreApplication::translate("WindowSettings", "、")));
}

} // namespace

void saveSendListState(QSettings &settings, const SendListWindow &window)
{
    const QTableWidget *table = window.table();
    QVariantList rows;
    for (int k = 0; k < table->rowCount(); ++k) {
        QVariantMap row = savedCells(*table, k);
        const SendListRow &dbc = window.dbcRow(k);
        if (!dbc.dbcMessage.isEmpty()) {
            row.insert(MessageKey, dbc.dbcMessage);
            row.insert(SignalsKey, savedSignals(dbc));
        }
        rows << row;
    }
    settings.setValue(RowsKey, rows);
    saveColumnWidths(settings, ColumnsKey, *table);
}

// Rows are read as typed when they start, as ever: a stored row needs no
// check of its own here. The DBC files are loaded before, so that a DBC
// row finds its message.
QStringList restoreSendListState(const QSettings &settings, SendListWindow &window)
{
    // A word or a number stored there converts to a list of itself.
    const QVariant list = settings.value(RowsKey);
    const QVariantList rows = list.userType() == QMetaType::QVariantList ? list.toList() : QVariantList();
    QStringList lost;
    for (const QVariant &stored : rows) {
        if (stored.userType() != QMetaType::QVariantMap)
            continue;
        const QVariantMap row = stored.toMap();
        if (restoreRow(row, window))
            lost << QCoreApplication::translate("WindowSettings", "第%1行 %2")
                        .arg(window.table()->rowCount())
                        .arg(row.value(MessageKey).toString());
    }
    restoreColumnWidths(settings, ColumnsKey, *window.table());
    return lost.isEmpty() ? QStringList() : QStringList{lostDbcRowsProblem(lost)};
}
