#ifndef DBCFILE_H
#define DBCFILE_H

// DBC files as tools write them, for the benchmarks: any number of messages
// of eight signals each, standard IDs 0x100 on, then extended ones.

#include <QByteArray>

constexpr int SignalsPerMessage = 8;
constexpr quint32 DbcExtendedIdBit = 0x80000000u;

// The BO_ ID of message i: standard IDs first, then extended ones.
inline quint32 fileId(int i)
{
    return i < 0x700 ? quint32(0x100 + i) : DbcExtendedIdBit | quint32(0x18000000 + i);
}

// One message as tools write them: eight signals of both byte orders, a
// comment on the message and on each signal, value texts and attributes.
inline QByteArray messageText(int i)
{
    const QByteArray id = QByteArray::number(fileId(i));
    const QByteArray name = "Message_" + QByteArray::number(i);
    QByteArray text = "BO_ " + id + ' ' + name + ": 8 Node" + QByteArray::number(i % 16) + '\n';
    for (int s = 0; s < SignalsPerMessage; ++s) {
        const bool intel = s % 2 == 0;
        const QByteArray start = QByteArray::number(intel ? s * 8 : s * 8 + 7);
        text += " SG_ Signal_" + QByteArray::number(s) + "_of_" + name + " : " + start + "|8@"
                + (intel ? "1" : "0") + (s % 3 == 0 ? "-" : "+") + " (0.125,-40) [-56|-8.125] \"degC\" "
                + "Vector__XXX,Gateway\n";
    }
    text += "\nCM_ BO_ " + id + " \"What " + name + " carries, written over\ntwo lines with \\\"quotes\\\"\";\n";
    for (int s = 0; s < SignalsPerMessage; ++s)
        text += "CM_ SG_ " + id + " Signal_" + QByteArray::number(s) + "_of_" + name
                + " \"A temperature, in degrees\";\n";
    text += "BA_ \"GenMsgCycleTime\" BO_ " + id + " 100;\n";
    text += "VAL_ " + id + " Signal_1_of_" + name + " 0 \"Off\" 1 \"On\" 255 \"Not available\" ;\n\n";
    return text;
}

// At least `atLeast` bytes, or `maxMessages` messages.
inline QByteArray dbcText(qsizetype atLeast, int maxMessages)
{
    QByteArray text = "VERSION \"\"\n\nNS_ :\n\tCM_\n\tBA_DEF_\n\tBA_\n\tVAL_\n\nBS_:\n\nBU_: Node Gateway\n\n"
                      "BA_DEF_ BO_ \"GenMsgCycleTime\" INT 0 65535;\n";
    for (int i = 0; i < maxMessages && text.size() < atLeast; ++i)
        text += messageText(i);
    return text;
}

#endif // DBCFILE_H
