#ifndef PRESENTATION_H
#define PRESENTATION_H

class MainWindow;

// Icon and title that the program gives its window before showing it.
void presentMainWindow(MainWindow &window);

#endif // PRESENTATION_H
