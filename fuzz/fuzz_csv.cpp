// Any bytes as one of python-can's CSV logs; see textlogfuzz.h for what must hold.

#include "textlogfuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return textlogfuzz::fuzzFile("csv", {false, false, true}, data, size);
}
