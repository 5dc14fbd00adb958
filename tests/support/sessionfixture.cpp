/*
 * Connects the session's signals to plain lists and counters that a test can compare. Status lines
 * and echoes also go, in order of arrival, into one transcript. The hub's slave path is what the
 * session opens as its port.
 */
#include "support/sessionfixture.h"

#include <QSerialPort>

SessionFixture::SessionFixture()
{
    // The list keeps the line as it came, while the transcript drops CRs and starts a new
    // paragraph.
    QObject::connect(&session, &HubSession::statusLine, [this](const QString &line) {
        statusLines << line;
        transcript += QLatin1Char('\n') + QString(line).remove(QLatin1Char('\r'));
    });
    QObject::connect(&session, &HubSession::frameEchoed, [this](const QString &text) {
        echoes << text;
        transcript += QString(text).remove(QLatin1Char('\r'));
    });
    QObject::connect(&session, &HubSession::bytesShown, [this](const QByteArray &read) { shownReads << read; });
    QObject::connect(&session, &HubSession::frameLogged, [this](quint32 number, const CanFrame &frame) {
        // Appended together, so numbers[k] belongs to frames[k].
        numbers << number;
        frames << frame;
    });
    QObject::connect(&session, &HubSession::firmwareVersionRead,
                     [this](const QString &version) { firmwareVersion = version; });
    QObject::connect(&session, &HubSession::portClosed, [this] { ++portClosings; });
}

bool SessionFixture::openPort()
{
    return !session.openPort({hub.slavePath(), 9600, QSerialPort::OneStop}) && session.isPortOpen();
}

QByteArray SessionFixture::written()
{
    // Bytes still in the port's write buffer have to reach the pseudo-terminal before the hub can
    // take them.
    if (QSerialPort *port = session.reader().port())
        port->flush();
    return hub.takeWritten();
}

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text));
}

QString shown(const QStringList &lines)
{
    QString text;
    for (const QString &line : lines)
        text += QLatin1Char('\n') + QString(line).remove(QLatin1Char('\r'));
    return text;
}
