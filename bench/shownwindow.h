#ifndef SHOWNWINDOW_H
#define SHOWNWINDOW_H

// What the benchmarks of a monitor left running share: the hub's traffic
// and the window on screen at its real size.

#include "protocol/linkframe.h"
#include "mainwindow/mainwindow.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <unistd.h>

constexpr int ExposeWaitMs = 5000; // milliseconds

// Frame n of a run of standard data frames whose ID and data change with n.
inline QByteArray numberedCanFrame(quint32 n)
{
    QByteArray payload;
    payload.append(char(0x00)); // standard data frame
    payload.append(char(0x01));
    payload.append(char((n >> 8) & 0x07));
    payload.append(char(n & 0xFF));
    for (int i = 0; i < 8; ++i)
        payload.append(char(quint8(n + quint32(i))));
    return makeFrame(Command::CanFrame, payload);
}

inline QByteArray numberedCanFrames(quint32 first, int count)
{
    QByteArray bytes;
    for (int i = 0; i < count; ++i)
        bytes.append(numberedCanFrame(first + quint32(i)));
    return bytes;
}

// A hidden widget lays nothing out and paints nothing.
inline void showExposed(QWidget &window)
{
    window.show();
    QElapsedTimer waited;
    waited.start();
    while (!(window.windowHandle() && window.windowHandle()->isExposed()) && waited.elapsed() < ExposeWaitMs)
        QCoreApplication::processEvents();
}

// The event loop for `ms` milliseconds, as the program runs it.
inline void runEventLoopMs(int ms)
{
    QEventLoop run;
    QTimer::singleShot(ms, &run, &QEventLoop::quit);
    run.exec();
}

// Resident memory of this process in bytes.
inline qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toLongLong() * sysconf(_SC_PAGESIZE);
}

// Each read the port reader hands on: the quiet timer or the deadline
// expired, or the next slice of a flood was taken.
inline void countReads(HubSession &access, int &reads)
{
    QObject::connect(&access.reader(), &PortReader::bytesRead, [&reads] { ++reads; });
}

#endif // SHOWNWINDOW_H
