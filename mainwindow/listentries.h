#ifndef LISTENTRIES_H
#define LISTENTRIES_H

// List box entries that the handlers compare letter for letter, spelled as
// the form spells them, typos included.

#include <QString>

namespace Entry {
inline const QLatin1String NotChosen("NO"); // first entry of every settings list
inline const QLatin1String TransOpen("TransOpen");
inline const QLatin1String TransOff("TransOff");
inline const QLatin1String Standard("stdandard"); // FrameType, TransFrameType
inline const QLatin1String Extended("extended");
inline const QLatin1String RemoteFrame("RemoteFrame"); // FrameFormat
} // namespace Entry

#endif // LISTENTRIES_H
