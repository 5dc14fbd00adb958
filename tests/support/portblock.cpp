/*
 * Applies the chosen blocker once, on construction; with None nothing is touched and inPlace()
 * stays true.
 */
#include "support/portblock.h"

#include <sys/stat.h>
#include <unistd.h>

PortBlock::PortBlock(Blocker blocker, const QString &path) : holder(path)
{
    switch (blocker) {
    case Blocker::None:
        break;
    case Blocker::HeldElsewhere:
        placed = holder.open(QIODevice::ReadWrite);
        break;
    case Blocker::ModeCleared:
        asRoot = geteuid() == 0;
        // For root this gives false without calling chmod.
        placed = !asRoot && chmod(path.toLocal8Bit().constData(), 0) == 0;
        break;
    }
}
