#ifndef HUBFIXTURE_H
#define HUBFIXTURE_H

#include "mainwindow/mainwindow.h"
#include "mainwindow/framelogtable.h"
#include "mainwindow/receivewindow.h"
#include "support/ptyhub.h"
#include "support/scripteddialogs.h"
#include "support/sessionfixture.h"

#include <QComboBox>
#include <QStringList>

#include <memory>

// One window wired to one pseudo-terminal hub. Create it in init(), drop it
// in cleanup().
class HubFixture
{
public:
    HubFixture();

    // The window's dialogs, which outlive it.
    ScriptedDialogs boxes;
    // The hub before the window, so that the window lets go of the line (and
    // of the port's lock file) before the pseudo-terminal's number is free again.
    PtyHub hub;
    MainWindow window;
    HubSession &session = window.session();
    HubState &state = session.state();

    // Puts the hub's path into PortBox, selects it and clicks openButton;
    // false when the window did not reach the open state.
    bool openPort();
    void closePort();

    template <typename W> W *find(const char *objectName) const
    {
        return window.findChild<W *>(QLatin1String(objectName));
    }
    void click(const char *button);
    void choose(const char *comboBox, const QString &entry);
    void setText(const char *lineOrTextEdit, const QString &text);
    void check(const char *checkBox, bool on = true);

    // The receive window as lines, and the frame log's rows, as they show
    // once the repaints held back during a run of reads have caught up.
    QString receiveText() const;
    QStringList receiveLines() const;

    // The texts of one row of the frame log, an empty text for a cell never written.
    QStringList logRowTexts(int row) const;
    // Waits for that; false when they still hold back.
    bool viewsCaughtUp() const;
};

// A window made while `family` at 9 pt is the application's font, as on a
// desktop that has it; null when the font is not installed.
std::unique_ptr<HubFixture> fixtureInFont(const QString &family);

// Longer than any repaint is held back.
constexpr int HeldRepaintWaitMs = 2000; // milliseconds



#endif // HUBFIXTURE_H
