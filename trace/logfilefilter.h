#ifndef LOGFILEFILTER_H
#define LOGFILEFILTER_H

#include <QString>

// The file dialogs' filter of CAN logs: every format at once first, then
// each alone, then all files.
QString logFileFilter();

#endif // LOGFILEFILTER_H
