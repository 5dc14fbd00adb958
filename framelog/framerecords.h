#ifndef FRAMERECORDS_H
#define FRAMERECORDS_H

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// What the send path hands to the frame log for one normal-mode frame.
struct SentFrameRecord
{
    quint32 number = 0;
    QString direction;
    QString frameType;
    QString idType;
    QString frameId;
    qint32 dataLength = 0;
    const quint8 *frame = nullptr; // points into txFrame, not owned
};

// One CAN frame the hub passed on as a link frame.
struct ReceivedFrameRecord
{
    quint32 number = 0;
    QString direction;
    QString frameType;
    QString idType;
    QString frameId;
    qint32 dataLength = 0;
    QByteArray frame;
};

// One raw chunk received in transparent mode.
struct TransparentRxFrame
{
    QString frameId;
    QByteArray bytes;
};

#endif // FRAMERECORDS_H
