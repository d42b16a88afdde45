/*
 * Tests reading a cursor's hotspot from the raw bytes of a file, and the message given when a
 * cursor file cannot be opened. Header builds the start of a file, and the table feeds it and its
 * variants to CursorFileHotspot one at a time. A point is expected only for type 2 with at least
 * one entry whose hotspot bytes are all present.
 */
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <system_error>

#include "app/cursor_file.h"
#include "tests/support/thrown_error.h"

namespace veilmark {
namespace {

// Six header bytes, then one 16-byte entry. The type is at byte 2, the count at byte 4, width and
// height 32 at bytes 6 and 7, and the hotspot as little-endian 16-bit values at bytes 10 and 12.
// For example, 300 becomes 0x2C at byte 10 and 0x01 at byte 11.
QByteArray Header(int type, int count, int hotX, int hotY) {
    QByteArray bytes(6 + 16, '\0');
    bytes[2] = static_cast<char>(type);
    bytes[4] = static_cast<char>(count);
    bytes[6] = 32, bytes[7] = 32;
    bytes[10] = static_cast<char>(hotX & 0xff), bytes[11] = static_cast<char>(hotX >> 8);
    bytes[12] = static_cast<char>(hotY & 0xff), bytes[13] = static_cast<char>(hotY >> 8);
    return bytes;
}

TEST(CursorFileHotspot, ReadsTheFirstEntrysHotspotOfACursorOnly) {
    const struct {
        const char* name;
        QByteArray bytes;
        std::optional<QPoint> hotspot;
    } cases[] = {
        {"cursor", Header(2, 1, 8, 1), QPoint(8, 1)},
        {"wide hotspot", Header(2, 1, 300, 2), QPoint(300, 2)},
        {"icon", Header(1, 1, 8, 1), std::nullopt},
        {"no entries", Header(2, 0, 8, 1), std::nullopt},
        {"cut short", Header(2, 1, 8, 1).left(12), std::nullopt},
        {"not a cursor", QByteArray("GIF89a............"), std::nullopt},
    };
    // Each row streams its name, so a failure names the case it came from.
    for (const auto& c : cases) {
        EXPECT_EQ(CursorFileHotspot(c.bytes), c.hotspot) << c.name;
    }
}

TEST(LoadCursorFile, FailsWithTheSystemsWordingForAMissingFile) {
    // The whole text is compared, so it joins the path with the system's wording for a missing
    // file.
    const std::system_error failure =
        test::ThrownSystemError([] { LoadCursorFile(QStringLiteral("/nonexistent/HAND-M.CUR")); });
    EXPECT_STREQ(failure.what(),
                 "cannot open file /nonexistent/HAND-M.CUR: No such file or directory");
}

}  // namespace
}  // namespace veilmark
