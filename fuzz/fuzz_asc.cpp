// Any bytes as one of ASC logs; see textlogfuzz.h for what must hold.

#include "textlogfuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return textlogfuzz::fuzzFile("asc", {true, true, true}, data, size);
}
