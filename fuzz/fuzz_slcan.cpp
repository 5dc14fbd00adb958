// Any line an slcan client can write: whatever parseSlcanFrame takes must
// print back (slcanLine) as exactly that line, its hex digits in capitals,
// and read back as the same frame. Anything else aborts.

#include "cli/slcanframe.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray line(reinterpret_cast<const char *>(data), int(size));
    const std::optional<CanFrame> frame = parseSlcanFrame(line);
    if (!frame)
        return 0;
    // After its letter a frame line holds only digits, which slcanLine
    // writes in capitals.
    const QByteArray written = line.left(1) + line.mid(1).toUpper();
    const QByteArray printed = slcanLine(*frame);
    if (printed != written)
        std::abort();
    const std::optional<CanFrame> again = parseSlcanFrame(printed);
    if (!again || !(*again == *frame))
        std::abort();
    return 0;
}
