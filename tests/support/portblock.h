#ifndef PORTBLOCK_H
#define PORTBLOCK_H

#include <QMetaType>
#include <QSerialPort>
#include <QString>

// How a row makes the hub's port unopenable.
enum class Blocker { None, HeldElsewhere, ModeCleared };
Q_DECLARE_METATYPE(Blocker)

// Keeps a port unopenable while it lives: held open by a port of its own, or
// with its mode cleared. Root opens a device whatever its mode, so there a
// cleared mode would block nothing and is not tried.
class PortBlock
{
public:
    PortBlock(Blocker blocker, const QString &path);

    bool uselessForRoot() const { return asRoot; }
    bool inPlace() const { return placed; }

private:
    QSerialPort holder;
    bool asRoot = false;
    bool placed = true;
};

#endif // PORTBLOCK_H
