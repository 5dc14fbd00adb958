/*
 * Keeps the messages in a list and, beside it, a hash from ID and ID type to list position.
 * Loading goes through insert() and look-up through message(), both with the same key, so a
 * replaced message keeps its position.
 */
#include "dbc/dbcdatabase.h"

bool DbcDatabase::insert(DbcMessage message)
{
    const quint32 k = key(message.id, message.extended);
    const auto found = indexByKey.constFind(k);
    if (found != indexByKey.constEnd()) {
        messageList[*found] = std::move(message);
        return true;
    }
    // The size before the append is the position the message gets.
    indexByKey.insert(k, int(messageList.size()));
    messageList.append(std::move(message));
    return false;
}

int DbcDatabase::add(const DbcDatabase &more)
{
    int replaced = 0;
    for (const DbcMessage &m : more.messageList)
        replaced += insert(m) ? 1 : 0;
    files += more.files;
    return replaced;
}

const DbcMessage *DbcDatabase::message(quint32 id, bool extended) const
{
    // Otherwise 0x80000123 would find the extended message 0x123 even when asked for as a standard
    // ID.
    if (id & ExtendedFlag)
        return nullptr; // no CAN ID, only the key of an extended one
    const auto found = indexByKey.constFind(key(id, extended));
    return found == indexByKey.constEnd() ? nullptr : &messageList.at(*found);
}

const DbcSignal *DbcMessage::signal(const QString &signalName) const
{
    for (const DbcSignal &s : signalList) {
        if (s.name == signalName)
            return &s;
    }
    return nullptr;
}
