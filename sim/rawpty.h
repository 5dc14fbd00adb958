#ifndef RAWPTY_H
#define RAWPTY_H

#include <string>

// A pseudo-terminal pair in raw mode, as the simulated hub and the test
// bench both serve a serial line: the master side non-blocking and not
// inherited by child processes. The caller closes both descriptors.
struct RawPty
{
    int masterFd = -1; // -1 when the pair could not be opened
    int slaveFd = -1;
    std::string slavePath; // what the PC opens as its serial port
    std::string error;
};

RawPty openRawPty();

#endif // RAWPTY_H
