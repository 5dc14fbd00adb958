#ifndef PORTREADER_H
#define PORTREADER_H

#include "session/arrivaltimes.h"
#include "session/sessioninput.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <optional>

class QSerialPort;

// The serial port of one connection and how its bytes are collected: a read
// is handled once the line has been quiet for a moment, or once its first
// byte has waited its longest, and a flood a slice at a time so that the
// event loop turns between slices.
class PortReader : public QObject
{
    Q_OBJECT

public:
    explicit PortReader(QObject *parent = nullptr);
    ~PortReader() override;

    std::optional<OpenFailure> open(const LineSettings &settings);
    // Reads and hands on every byte that has arrived before it closes.
    void close();
    bool isOpen() const { return serial != nullptr; }
    // Without a port nothing is written.
    void write(const char *bytes, int length);

    QSerialPort *port() const { return serial; }
    // Forgets that bytes are waiting: they are read with the next arrival,
    // or when the device goes.
    void stopWaiting();

signals:
    // One read: the bytes, how long the first of them waited in
    // milliseconds, when it arrived (wall-clock microseconds), and when
    // each of them did.
    void bytesRead(const QByteArray &read, int waitedMs, qint64 arrivalUs, const ArrivalTimes &times);
    // The device went away; the bytes it sent before were read first.
    void lost();

private slots:
    void com_delay();
    void Read_Data();

private:
    void onPortError(int error);
    void readWhatArrived();
    int waitedSinceCut() const;
    ArrivalTimes takeLooks(int readLength);

    QSerialPort *serial = nullptr;
    QTimer rxTimer;
    // Bounds the wait of a steady stream that never leaves a quiet gap.
    QTimer rxDeadline;
    // Takes the next slice of a flood after the event loop has had a turn.
    QTimer rxNextSlice;
    qint64 readArrival = 0; // wall-clock microseconds of the current read's first byte
    // The looks at the bytes not read yet, their ends counted from the
    // first of them.
    QVector<ArrivalTimes::Stamp> looks;
    double byteUs = 0;         // of the line opened
    qint64 lastReadLookUs = 0; // the last look whose bytes were all read
    // Since the last read was cut at its deadline (invalid otherwise), and
    // since it was handled.
    QElapsedTimer sinceCut;
    QElapsedTimer sinceHandled;
    bool closing = false;
};

#endif // PORTREADER_H
