#ifndef TOOLSTATE_H
#define TOOLSTATE_H

#include <QString>
#include <QStringList>

#include <functional>

class QSettings;
class QTableView;
class QWidget;
class ReplayWindow;
class SendListWindow;
class TraceWindow;

// Each tool window's contents as one group of settings (its place is the
// caller's): saved from a window, restored into a new one. A value of the wrong type or out of range is
// passed over, the widget keeping its default. The plot window's state
// goes into a file of its own beside these, in the same form.

void saveTraceState(QSettings &settings, const TraceWindow &window);
void restoreTraceState(const QSettings &settings, TraceWindow &window);

// A DBC row is kept with its message and the signal values typed, and comes
// back as a DBC row when the files restored before still have its message;
// else as the row of bytes it was, the one line returned saying which.
void saveSendListState(QSettings &settings, const SendListWindow &window);
QStringList restoreSendListState(const QSettings &settings, SendListWindow &window);

void saveReplayState(QSettings &settings, const ReplayWindow &window);
void restoreReplayState(const QSettings &settings, ReplayWindow &window);

// What every window shares, under `group`: its place on the screen and
// whether it was open.
void saveWindowPlace(QSettings &settings, const QString &group, const QWidget &window);
// True when it was open.
bool restoreWindowPlace(const QSettings &settings, const QString &group, QWidget &window);

// Runs `step` once the window is shown, or now when it shows already: a
// splitter shares out its height anew when it first gets it.
void whenShown(QWidget &window, std::function<void()> step);

// A table's column widths, under `key`; a hidden column keeps its width.
void saveColumnWidths(QSettings &settings, const QString &key, const QTableView &view);
void restoreColumnWidths(const QSettings &settings, const QString &key, QTableView &view);

#endif // TOOLSTATE_H
