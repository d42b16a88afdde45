#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QImageReader>

namespace {

struct PointerFileCase {
    const char* name;
    const char* file;
    QPoint opaque;
};

// The two pointer files are drawn by a generator and committed; these checks keep a careless
// regeneration from shipping something Qt cannot read.
class PointerFileTest : public ::testing::TestWithParam<PointerFileCase> {};

TEST_P(PointerFileTest, QtReadsIt) {
    QImageReader reader(QStringLiteral(VEILMARK_RESOURCES_DIR "/") +
                        QString::fromLatin1(GetParam().file));
    const QImage image = reader.read();
    ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
    EXPECT_EQ(image.size(), QSize(32, 32));
    EXPECT_TRUE(image.hasAlphaChannel());
    EXPECT_EQ(qAlpha(image.pixel(31, 31)), 0);
    EXPECT_EQ(qAlpha(image.pixel(GetParam().opaque)), 255);
}

INSTANTIATE_TEST_SUITE_P(Pointers, PointerFileTest,
                         ::testing::Values(PointerFileCase{"hand", "HAND-M.CUR", QPoint(8, 1)},
                                           PointerFileCase{"drag", "drag.ico", QPoint(15, 1)}),
                         [](const auto& row) { return std::string(row.param.name); });

// QCursor(QPixmap) does not read the hotspot, so the window passes it; it must match.
TEST(PointerFiles, TheHandsHotspotIsItsFingertip) {
    QFile file(QStringLiteral(VEILMARK_RESOURCES_DIR "/HAND-M.CUR"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray header = file.read(14);
    ASSERT_EQ(header.size(), 14);
    EXPECT_EQ(static_cast<int>(header[2]), 2);  // a cursor, not an icon
    EXPECT_EQ(static_cast<int>(header[10]), 8);
    EXPECT_EQ(static_cast<int>(header[12]), 1);
}

}  // namespace
