// Any bytes as one of TRC traces; see textlogfuzz.h for what must hold.

#include "textlogfuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return textlogfuzz::fuzzFile("trc", {true, true, true}, data, size);
}
