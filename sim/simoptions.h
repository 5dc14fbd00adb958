#ifndef SIMOPTIONS_H
#define SIMOPTIONS_H

#include <QString>

class QCommandLineParser;
class SimulatedHub;

// The simulated hub's command line, shared by canhub-sim and canhub-demo;
// they differ only in the default traffic rate.
void addSimOptions(QCommandLineParser &parser, const QString &defaultRate);

// Applies the parsed options; false with *error set when a value is invalid.
bool applySimOptions(const QCommandLineParser &parser, SimulatedHub &hub, QString *error);

#endif // SIMOPTIONS_H
