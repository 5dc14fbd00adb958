#ifndef COMMANDLINE_H
#define COMMANDLINE_H

#include "app/language.h"

#include <optional>

class MainWindow;
class QCommandLineParser;
class WindowSettings;

// Adds a program's own options and arguments to a parser.
using OptionAdder = void (*)(QCommandLineParser &parser);

// canhub's own options and arguments; each new one is one line here.
void addProgramOptions(QCommandLineParser &parser);

// --record FILE, which canhub and canhub-demo share.
void addRecordOption(QCommandLineParser &parser);
// Starts the recording that --record asks for. Call it once the window is
// shown, so that an error box has its parent.
void startRequestedRecording(MainWindow &window, const QCommandLineParser &parser);

// --trace, which canhub and canhub-demo share: the trace window open from the start.
void addTraceOption(QCommandLineParser &parser);
void showRequestedTrace(MainWindow &window, const QCommandLineParser &parser);

// --dbc FILE, any number of times, which canhub and canhub-demo share: the
// trace decodes frames with these files from the start.
void addDbcOption(QCommandLineParser &parser);
// False after saying on the terminal and in a box why a file was not loaded.
bool loadRequestedDbc(MainWindow &window, const QCommandLineParser &parser);

// --open FILE, any number of times, which canhub and canhub-demo share:
// each log in a trace window of its own.
void addOpenOption(QCommandLineParser &parser);
// False after saying in a box why a file was not opened.
bool openRequestedLogs(MainWindow &window, const QCommandLineParser &parser);

// --baud RATE, which canhub and canhub-demo share: "波特率：" set to RATE
// from the start, as the port's rate is not kept between runs.
void addBaudOption(QCommandLineParser &parser);
// False after saying on the terminal that the form has no such rate.
bool applyRequestedBaud(MainWindow &window, const QCommandLineParser &parser);

// --no-restore, which canhub and canhub-demo share: the windows start as on
// a first run, and leave their state for the next as ever.
void addRestoreOption(QCommandLineParser &parser);
// The windows as the last run left them, unless --no-restore; saved again
// as the window closes. Says on the terminal, in one line each, that the
// settings file could not be read or a DBC file not loaded again. Call it
// before the window is shown, and settings.openRestoredTools() after.
void restoreSettings(WindowSettings &settings, MainWindow &window, const QCommandLineParser &parser);

// The options every program with the window has (--help, --version, --lang)
// and a program's own, their texts in the language installed now.
void prepareParser(QCommandLineParser &parser, OptionAdder addOptions);

// Answers --help, --help-all and --version, and says so when there is no
// display to show the window on, all before any GUI object exists: Qt ends
// the process when its platform finds no display. Each answer is in the
// language chosen (--lang, else the system's). Returns the exit code when
// the program ends here, nothing when the window may start.
std::optional<int> answerBeforeGui(OptionAdder addOptions, int argc, char *argv[]);

// The language --lang or the system asks for; call it once the application
// exists (answerBeforeGui has refused any other --lang value).
LanguageChoice chosenLanguage();
// The same, and without --lang the one a run asked for last, unless
// --no-restore; a --lang given is kept for the next run.
LanguageChoice chosenLanguage(WindowSettings &settings);

#endif // COMMANDLINE_H
