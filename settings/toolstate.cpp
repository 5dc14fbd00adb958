/*
 * Shares among the windows' save and restore code the handling of window places, of column widths,
 * and of a step that must wait until its window is shown. Places and widths go under the group or
 * key the caller names. For a window not yet visible, whenShown() leaves a ShowWatch on it, which
 * runs the step at the Show event.
 */
#include "settings/toolstate.h"

#include <QEvent>
#include <QHeaderView>
#include <QSettings>
#include <QTableView>
#include <QWidget>

namespace {

QString key(const QString &group, const char *name)
{
    return group + QLatin1Char('/') + QLatin1String(name);
}

// Deletes itself after its one run.
class ShowWatch : public QObject
{
public:
    // As the window's child it is deleted with it, even when the window is never shown.
    ShowWatch(QWidget &window, std::function<void()> step)
        : QObject(&window)
        , step(std::move(step))
    {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            // Taken off before the step runs, so that a Show event raised within the step cannot
            // run it again.
            watched->removeEventFilter(this);
            step();
            // Deletion waits for the event loop, since this object's own method is still running.
            deleteLater();
        }
        // The window still gets its Show event.
        return false;
    }

private:
    std::function<void()> step;
};

} // namespace

void whenShown(QWidget &window, std::function<void()> step)
{
    if (window.isVisible())
        step();
    else
        new ShowWatch(window, std::move(step));
}

void saveWindowPlace(QSettings &settings, const QString &group, const QWidget &window)
{
    settings.setValue(key(group, "geometry"), window.saveGeometry());
    settings.setValue(key(group, "open"), window.isVisible());
}

bool restoreWindowPlace(const QSettings &settings, const QString &group, QWidget &window)
{
    // An absent key gives an empty array, which restoreGeometry() refuses, leaving the window's
    // place alone.
    window.restoreGeometry(settings.value(key(group, "geometry")).toByteArray());
    // Read back from a file a flag is a word; any other word is no "true".
    return settings.value(key(group, "open")).toString() == QLatin1String("true");
}

void saveColumnWidths(QSettings &settings, const QString &key, const QTableView &view)
{
    const QHeaderView *header = view.horizontalHeader();
    QVariantList widths;
    for (int c = 0; c < header->count(); ++c)
        widths << header->sectionSize(c);
    settings.setValue(key, widths);
}

// A column saved hidden has no width (0): it keeps the one it has.
void restoreColumnWidths(const QSettings &settings, const QString &key, QTableView &view)
{
    const QVariantList widths = settings.value(key).toList();
    const int columns = view.horizontalHeader()->count();
    // Ends at the shorter of the two: of five widths stored for a table of three columns, the last
    // two are ignored.
    for (int c = 0; c < columns && c < widths.size(); ++c) {
        bool ok = false;
        const int width = widths.at(c).toInt(&ok);
        if (ok && width > 0)
            view.setColumnWidth(c, width);
    }
}
