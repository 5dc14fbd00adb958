// Any bytes as a hub profile file: the reader must neither crash nor read
// out of bounds, and whatever it accepts must be written back to a file
// that reads as the same profile.

#include "session/hubprofile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QString error;
    const std::optional<HubProfile> profile =
        parseProfile(QByteArray(reinterpret_cast<const char *>(data), int(size)), &error);
    if (!profile) {
        // Every refusal says why.
        if (error.isEmpty())
            std::abort();
        return 0;
    }
    const QByteArray written = profileJson(*profile);
    const std::optional<HubProfile> again = parseProfile(written, &error);
    if (!again || !(*again == *profile)) {
        std::fprintf(stderr, "accepted, but written back as\n%s\nit reads %s\n", written.constData(),
                     again ? "as another profile" : qPrintable(error));
        std::abort();
    }
    return 0;
}
