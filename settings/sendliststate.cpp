#include "settings/toolstate.h"

#include "mainwindow/sendlistwindow.h"

#include <QSettings>
#include <QTableWidget>

namespace {

const QString RowsKey = QStringLiteral("sendList/rows");
const QString ColumnsKey = QStringLiteral("sendList/columns");

// The columns a row is typed into, by the name each is stored under; the
// sent count is not kept.
struct RowColumn
{
    SendListWindow::Column column;
    const char *key;
    bool checkable;
};

constexpr RowColumn RowColumns[] = {
    {SendListWindow::Enabled, "enabled", true},   {SendListWindow::Id, "id", false},
    {SendListWindow::Extended, "extended", true}, {SendListWindow::Remote, "remote", true},
    {SendListWindow::Data, "data", false},        {SendListWindow::Targets, "targets", false},
    {SendListWindow::Period, "period", false},    {SendListWindow::Count, "count", false},
};

} // namespace

void saveSendListState(QSettings &settings, const SendListWindow &window)
{
    const QTableWidget *table = window.table();
    QVariantList rows;
    for (int k = 0; k < table->rowCount(); ++k) {
        QVariantMap row;
        for (const RowColumn &c : RowColumns) {
            const QTableWidgetItem *item = table->item(k, c.column);
            if (item)
                row.insert(QLatin1String(c.key),
                           c.checkable ? QVariant(item->checkState() == Qt::Checked) : QVariant(item->text()));
        }
        rows << row;
    }
    settings.setValue(RowsKey, rows);
    saveColumnWidths(settings, ColumnsKey, *table);
}

// Rows are read as typed when they start, as ever: a stored row needs no
// check of its own here.
void restoreSendListState(const QSettings &settings, SendListWindow &window)
{
    QTableWidget *table = window.table();
    // A word or a number stored there converts to a list of itself.
    const QVariant list = settings.value(RowsKey);
    const QVariantList rows = list.userType() == QMetaType::QVariantList ? list.toList() : QVariantList();
    for (const QVariant &stored : rows) {
        if (stored.userType() != QMetaType::QVariantMap)
            continue;
        const QVariantMap row = stored.toMap();
        window.addRow();
        const int k = table->rowCount() - 1;
        for (const RowColumn &c : RowColumns) {
            const auto value = row.constFind(QLatin1String(c.key));
            QTableWidgetItem *item = table->item(k, c.column);
            if (value == row.constEnd() || !item)
                continue;
            if (c.checkable)
                item->setCheckState(value->toBool() ? Qt::Checked : Qt::Unchecked);
            else
                item->setText(value->toString());
        }
    }
    restoreColumnWidths(settings, ColumnsKey, *table);
}
