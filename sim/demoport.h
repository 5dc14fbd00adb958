#ifndef DEMOPORT_H
#define DEMOPORT_H

#include <QString>

class MainWindow;

// Lists the simulated hub's port first in the window's PortBox and selects
// it. The window rebuilds the list from the system's ports on every left
// press, which would drop a pseudo-terminal, so the port is put back first
// whenever it has been removed.
void attachDemoPort(MainWindow &window, const QString &portPath);

#endif // DEMOPORT_H
