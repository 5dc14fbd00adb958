/*
 * Saves and restores the trace window's splitter, filter text, column widths and the sorting of
 * its overview table. The splitter and the filter field are looked up by object name and skipped
 * when absent, whereas the three tables come from the window itself and must exist. On restore all
 * is applied at once except the splitter's state, which waits for a hidden window to be shown.
 */
#include "settings/toolstate.h"

#include "trace/tracewindow.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QSettings>
#include <QSplitter>
#include <QTableView>

namespace {

const QString SplitterKey = QStringLiteral("trace/splitter");
const QString FilterKey = QStringLiteral("trace/filter");
const QString TraceColumnsKey = QStringLiteral("trace/traceColumns");
const QString OverviewColumnsKey = QStringLiteral("trace/overviewColumns");
const QString SignalColumnsKey = QStringLiteral("trace/signalColumns");
const QString OverviewSortKey = QStringLiteral("trace/overviewSortColumn");
const QString OverviewOrderKey = QStringLiteral("trace/overviewSortDescending");

template <typename W> W *part(const TraceWindow &window, const char *name)
{
    return window.findChild<W *>(QLatin1String(name));
}

} // namespace

void saveTraceState(QSettings &settings, const TraceWindow &window)
{
    if (const QSplitter *split = part<QSplitter>(window, "traceSplitter"))
        settings.setValue(SplitterKey, split->saveState());
    if (const QLineEdit *filter = part<QLineEdit>(window, "traceFilter"))
        settings.setValue(FilterKey, filter->text());
    saveColumnWidths(settings, TraceColumnsKey, *window.traceView());
    saveColumnWidths(settings, OverviewColumnsKey, *window.overviewView());
    saveColumnWidths(settings, SignalColumnsKey, *window.signalView());
    const QHeaderView *overviewHeader = window.overviewView()->horizontalHeader();
    // The sorting is kept as a column index and a flag that is true for descending, which
    // restoring turns back into a sort order.
    settings.setValue(OverviewSortKey, overviewHeader->sortIndicatorSection());
    settings.setValue(OverviewOrderKey, overviewHeader->sortIndicatorOrder() == Qt::DescendingOrder);
}

// The filter goes in as typed: one the trace cannot read turns its field
// red, as it did when it was left so.
void restoreTraceState(const QSettings &settings, TraceWindow &window)
{
    if (QSplitter *split = part<QSplitter>(window, "traceSplitter")) {
        const QByteArray state = settings.value(SplitterKey).toByteArray();
        // The pointer and the bytes are captured by value, because the step may run long after
        // this function has returned.
        whenShown(window, [split, state] { split->restoreState(state); });
    }
    // With no filter stored the field is set to an empty text.
    if (QLineEdit *filter = part<QLineEdit>(window, "traceFilter"))
        filter->setText(settings.value(FilterKey).toString());
    restoreColumnWidths(settings, TraceColumnsKey, *window.traceView());
    restoreColumnWidths(settings, OverviewColumnsKey, *window.overviewView());
    restoreColumnWidths(settings, SignalColumnsKey, *window.signalView());
    bool ok = false;
    const int sortColumn = settings.value(OverviewSortKey).toInt(&ok);
    // The stored column must exist in the table: with six columns 0 to 5 are taken, while -1 or 6
    // leaves the sorting as it is, whatever order was stored.
    if (ok && sortColumn >= 0 && sortColumn < window.overviewView()->horizontalHeader()->count())
        window.overviewView()->sortByColumn(
            sortColumn, settings.value(OverviewOrderKey).toBool() ? Qt::DescendingOrder : Qt::AscendingOrder);
}
