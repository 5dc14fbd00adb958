#ifndef FRAMERECORDS_H
#define FRAMERECORDS_H

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// Direction texts of the frame log.
inline const QString SentDirection = QStringLiteral("0x01");
inline const QString ReceivedDirection = QStringLiteral("0x02");

// The receive path's own spelling for a received data frame.
inline const QString ReceivedDataFrame = QStringLiteral("DateFrame");

// The columns of a logged link frame, sent or received.
struct FrameRecordTexts
{
    quint32 number = 0;
    QString direction;
    QString frameType;
    QString idType;
    QString frameId;
    qint32 dataLength = 0;
};

// What the send path hands to the frame log for one normal-mode frame.
struct SentFrameRecord : FrameRecordTexts
{
    const quint8 *frame = nullptr; // points into txFrame, not owned
};

// One CAN frame the hub passed on as a link frame.
struct ReceivedFrameRecord : FrameRecordTexts
{
    QByteArray frame;
};

// One raw chunk received in transparent mode.
struct TransparentRxFrame
{
    QString frameId;
    QByteArray bytes;
};

#endif // FRAMERECORDS_H
