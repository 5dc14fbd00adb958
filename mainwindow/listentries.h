#ifndef LISTENTRIES_H
#define LISTENTRIES_H

// List box entries that the handlers compare letter for letter, spelled as
// the form spells them, typos included. QStrings, so that a record that
// takes one shares it instead of converting it.

#include <QString>

namespace ListEntry {
inline const QString NotChosen = QStringLiteral("NO"); // first entry of every settings list
inline const QString TransOpen = QStringLiteral("TransOpen");
inline const QString TransOff = QStringLiteral("TransOff");
inline const QString Standard = QStringLiteral("stdandard"); // FrameType, TransFrameType
inline const QString Extended = QStringLiteral("extended");
inline const QString RemoteFrame = QStringLiteral("RemoteFrame"); // FrameFormat
} // namespace ListEntry

#endif // LISTENTRIES_H
