#include "session/portreader.h"

#include "session/portfailure.h"
#include "session/receivebounds.h"
#include "session/receivetiming.h"
#include "session/wallclock.h"

#include <QSerialPort>

#include <limits>
#include <utility>

PortReader::PortReader(QObject *parent)
    : QObject(parent)
{
    rxTimer.setSingleShot(true);
    connect(&rxTimer, &QTimer::timeout, this, &PortReader::Read_Data);
    rxDeadline.setSingleShot(true);
    rxDeadline.setTimerType(Qt::PreciseTimer);
    connect(&rxDeadline, &QTimer::timeout, this, &PortReader::Read_Data);
    rxNextSlice.setSingleShot(true);
    connect(&rxNextSlice, &QTimer::timeout, this, &PortReader::Read_Data);
}

// Deleting the port closes it and frees its lock file; an error it reports
// on the way must not reach a reader being torn down.
PortReader::~PortReader()
{
    if (serial)
        serial->disconnect(this);
    delete serial;
}

std::optional<OpenFailure> PortReader::open(const LineSettings &settings)
{
    serial = new QSerialPort;
    serial->setPortName(settings.portName);
    serial->setReadBufferSize(RxPortBufferBytes);
    if (!serial->open(QIODevice::ReadWrite)) {
        OpenFailure failure{openFailureReason(*serial, settings.portName),
                            openDeniedToUser(*serial, settings.portName)};
        delete serial;
        serial = nullptr;
        return failure;
    }
    serial->setBaudRate(settings.baudRate);
    serial->setDataBits(QSerialPort::Data8);
    serial->setParity(QSerialPort::NoParity);
    serial->setStopBits(settings.stopBits);
    serial->setFlowControl(QSerialPort::NoFlowControl);
    byteUs = lineByteUs(settings.baudRate, settings.stopBits == QSerialPort::TwoStop ? 2 : 1);
    looks.clear();
    lastReadLookUs = wallClockMicros(); // no byte came before the port was open
    connect(serial, &QSerialPort::readyRead, this, &PortReader::com_delay);
    connect(serial, &QSerialPort::errorOccurred, this,
            [this](QSerialPort::SerialPortError error) { onPortError(error); });
    return std::nullopt;
}

// The bytes the port took, and those still in the system's driver, are the
// hub's: a user who closes the port in the middle of a stream expects every
// frame that came before the press in the log and the recording.
void PortReader::readWhatArrived()
{
    for (int pass = 0; serial && pass < CloseReadPasses; ++pass) {
        while (serial && serial->bytesAvailable() > 0)
            Read_Data();
        if (!serial || !serial->waitForReadyRead(0))
            return;
    }
}

void PortReader::close()
{
    // An error the reads before the close report (a device that went) must
    // not close the port a second time.
    closing = true;
    readWhatArrived();
    closing = false;
    // Detached first: clear() and close() of a vanished device report errors
    // of their own, which must not close the port a second time.
    QSerialPort *closing = serial;
    serial = nullptr;
    stopWaiting();
    looks.clear();
    if (closing) {
        closing->disconnect(this);
        closing->clear();
        closing->close();
        closing->deleteLater();
    }
}

void PortReader::stopWaiting()
{
    rxTimer.stop();
    rxDeadline.stop();
    rxNextSlice.stop();
}

// A device that vanished reports a read error on every turn of the event
// loop while writes are still accepted; only closing the port ends that.
void PortReader::onPortError(int error)
{
    if (error != QSerialPort::ReadError && error != QSerialPort::ResourceError)
        return;
    if (!serial || closing)
        return;
    // Bytes the port took before the device went are still the hub's: they
    // are handled now rather than thrown away with the port.
    while (serial->bytesAvailable() > 0)
        Read_Data();
    emit lost();
}

// The quiet timer restarts on every arrival; the deadline does not, so a
// stream without quiet gaps is still shown in time.
void PortReader::com_delay()
{
    looks.append({int(qMin<qint64>(serial->bytesAvailable(), std::numeric_limits<int>::max())), wallClockMicros()});
    rxTimer.start(RxQuietMs);
    if (!rxDeadline.isActive()) {
        readArrival = wallClockMicros();
        rxDeadline.start(qMax(0, RxDeadlineMs - waitedSinceCut()));
    }
    sinceCut.invalidate();
}

// After a read cut at its deadline, the event loop is busy handling and
// painting it, and the port is not looked at: bytes noticed sooner after
// that than the line's quiet time came while it was, and may have waited
// since the cut. Bytes noticed later came after a quiet spell.
int PortReader::waitedSinceCut() const
{
    if (!sinceCut.isValid() || !sinceHandled.isValid() || sinceHandled.elapsed() > RxQuietMs)
        return 0;
    return int(sinceCut.elapsed());
}

// A slice at a time; what is left waits for the next turn of the event loop.
void PortReader::Read_Data()
{
    // Bytes of the deadline or of a later slice have waited their longest.
    const bool cut = !rxDeadline.isActive();
    const int waitedMs = cut ? RxDeadlineMs : RxDeadlineMs - rxDeadline.remainingTime();
    stopWaiting();
    if (!serial || !serial->isOpen())
        return;
    if (cut)
        sinceCut.start();
    else
        sinceCut.invalidate();
    const QByteArray read = serial->read(RxSliceBytes);
    emit bytesRead(read, waitedMs, readArrival, takeLooks(int(read.size())));
    sinceHandled.start();
    if (serial && serial->bytesAvailable() > 0)
        rxNextSlice.start(0);
}

// The looks that saw the read's bytes go with it, the first one beyond it
// too: the read's last bytes came before that look's time. Bytes no look
// saw (read while the port closes) arrived now.
ArrivalTimes PortReader::takeLooks(int readLength)
{
    QVector<ArrivalTimes::Stamp> stamps;
    int k = 0;
    for (; k < looks.size() && looks[k].end <= readLength; ++k)
        stamps.append(looks[k]);
    if (k < looks.size())
        stamps.append(looks[k]);
    else if (stamps.isEmpty() || stamps.last().end < readLength)
        stamps.append({readLength, wallClockMicros()});
    looks.remove(0, k);
    for (ArrivalTimes::Stamp &look : looks)
        look.end -= readLength;
    const qint64 floor = lastReadLookUs;
    for (const ArrivalTimes::Stamp &stamp : qAsConst(stamps))
        if (stamp.end <= readLength)
            lastReadLookUs = stamp.timeUs;
    return ArrivalTimes(std::move(stamps), byteUs, floor);
}

void PortReader::write(const char *bytes, int length)
{
    if (serial)
        serial->write(bytes, length);
}
