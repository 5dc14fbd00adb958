#ifndef SERIALPORT_CONSTANTS_H
#define SERIALPORT_CONSTANTS_H

// Quiet time after the last received byte before the bytes are handled.
constexpr int RxQuietMs = 10; // milliseconds

#endif // SERIALPORT_CONSTANTS_H
