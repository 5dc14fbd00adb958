/*
 * Carries the language, window places, last folder, DBC files and tool windows' contents from one
 * run to the next. restore() loads the DBC files before it restores the tools, since send list
 * rows look up their messages in them, and it only notes which tools were open;
 * openRestoredTools() shows those later. save() writes everything back, and the event filter calls
 * it when the main window is closed. Nothing is restored from a settings file that reported a
 * problem.
 */
#include "settings/windowsettings.h"

#include "mainwindow/mainwindow.h"
#include "mainwindow/replaywindow.h"
#include "mainwindow/sendlistwindow.h"
#include "settings/toolstate.h"
#include "trace/tracewindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QSettings>

namespace {

const QString LanguageKey = QStringLiteral("language");
const QString MainGroup = QStringLiteral("mainWindow");
const QString FolderKey = QStringLiteral("folders/last");
const QString DbcKey = QStringLiteral("dbc/files");
const QString TraceGroup = QStringLiteral("trace");
const QString SendListGroup = QStringLiteral("sendList");
const QString ReplayGroup = QStringLiteral("replay");

template <typename W> W *existing(const MainWindow &window, const char *name)
{
    // Null when the main window has no direct child of this type and name, which tells save() that
    // this run did not make the tool.
    return window.findChild<W *>(QLatin1String(name), Qt::FindDirectChildrenOnly);
}

} // namespace

WindowSettings::WindowSettings(const QString &application, QObject *parent)
    : QObject(parent)
    , settings(application)
{
}

QString WindowSettings::languageCode() const
{
    if (!settings.problem().isEmpty())
        return QString();
    const QString code = settings.read().value(LanguageKey).toString();
    // Another code, say "de", or a missing key gives an empty string, as an unreadable file does
    // above.
    return code == QLatin1String("zh") || code == QLatin1String("en") ? code : QString();
}

void WindowSettings::setLanguageCode(const QString &code)
{
    settings.edit().setValue(LanguageKey, code);
}

QStringList WindowSettings::restore(MainWindow &window)
{
    if (!settings.problem().isEmpty())
        return {};
    const QSettings &stored = settings.read();
    restoreWindowPlace(stored, MainGroup, window);
    const QString folder = stored.value(FolderKey).toString();
    // A folder deleted since the last run is passed over, and the window keeps the one it has.
    if (!folder.isEmpty() && QDir(folder).exists())
        window.setLastUsedFolder(folder);
    QStringList problems;
    // A file that fails to load adds one line to the problems, and the others are still tried.
    for (const QString &path : stored.value(DbcKey).toStringList()) {
        QString reason;
        if (!window.frameCapture().loadDbc(path, &reason))
            problems << QCoreApplication::translate("WindowSettings", "无法再次载入 DBC 文件 %1：%2")
                            .arg(QDir::toNativeSeparators(path), reason);
    }
    return problems + restoreTools(window);
}

// A tool window is made again only when the last run made it.
QStringList WindowSettings::restoreTools(MainWindow &window)
{
    const QSettings &stored = settings.read();
    // save() removes the group of a tool that was not made, so a group found here means that the
    // tool existed at the last save.
    const QStringList groups = stored.childGroups();
    // Its size first: the splitter shares out the height it will have.
    const auto restoreTool = [&](const QString &group, auto *tool, auto restoreState) {
        // Only noted here, so that the contents are restored before openRestoredTools() shows the
        // window.
        if (restoreWindowPlace(stored, group, *tool))
            toolsToOpen << tool;
        // Any result is dropped here, which is why the send list's lambda adds its problems to the
        // list itself.
        restoreState(stored, *tool);
    };
    if (groups.contains(TraceGroup))
        restoreTool(TraceGroup, window.traceWindow(), restoreTraceState);
    QStringList problems;
    if (groups.contains(SendListGroup))
        restoreTool(SendListGroup, window.sendListWindow(),
                    [&problems](const QSettings &s, SendListWindow &w) { problems << restoreSendListState(s, w); });
    if (groups.contains(ReplayGroup))
        restoreTool(ReplayGroup, window.replayWindow(), restoreReplayState);
    return problems;
}

void WindowSettings::openRestoredTools()
{
    // A QPointer turns null when its window is destroyed, so a tool gone by now is skipped.
    for (const QPointer<QWidget> &tool : qAsConst(toolsToOpen))
        if (tool)
            tool->show();
    toolsToOpen.clear();
}

bool WindowSettings::save(MainWindow &window)
{
    // Taken before anything is written: after an unreadable file edit() replaces the store, and
    // `out` must refer to the new one.
    QSettings &out = settings.edit();
    saveWindowPlace(out, MainGroup, window);
    out.setValue(FolderKey, window.lastUsedFolder());
    // A file restored and named again with --dbc is loaded twice: kept once.
    QStringList dbcFiles = window.frameCapture().dbcPaths();
    // The first of two equal paths stays, so the files load in the same order next time.
    dbcFiles.removeDuplicates();
    out.setValue(DbcKey, dbcFiles);
    // A tool window this run did not make leaves nothing: a run that
    // started clean leaves what it showed, as any other run.
    const auto saveTool = [&out](const QString &group, const auto *tool, auto saveState) {
        // Clearing the group first also drops keys that the save below no longer writes.
        out.remove(group);
        if (!tool)
            return;
        saveWindowPlace(out, group, *tool);
        saveState(out, *tool);
    };
    saveTool(TraceGroup, existing<TraceWindow>(window, "traceWindow"), saveTraceState);
    saveTool(SendListGroup, existing<SendListWindow>(window, "sendListWindow"), saveSendListState);
    saveTool(ReplayGroup, existing<ReplayWindow>(window, "replayWindow"), saveReplayState);
    // The plot window's state goes here and in restoreTools() as the others'.
    return settings.write();
}

void WindowSettings::saveWhenClosed(MainWindow &window)
{
    window.installEventFilter(this);
}

bool WindowSettings::eventFilter(QObject *watched, QEvent *event)
{
    // The filter runs before the window handles its closing, so a tool still open at that point is
    // saved as open; a close the window then refuses has been saved all the same.
    if (event->type() == QEvent::Close)
        if (auto *window = qobject_cast<MainWindow *>(watched))
            save(*window);
    return QObject::eventFilter(watched, event);
}
