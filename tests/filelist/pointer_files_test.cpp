#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTest>

#include "qt_test_main.h"

// The two pointer files are drawn by a generator and committed; these checks keep a careless
// regeneration from shipping something Qt cannot read.
class PointerFilesTest : public QObject {
    Q_OBJECT

private slots:
    void qtReadsThem_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QPoint>("opaque");
        QTest::newRow("hand") << "HAND-M.CUR" << QPoint(8, 1);
        QTest::newRow("drag") << "drag.ico" << QPoint(15, 1);
    }
    void qtReadsThem() {
        QFETCH(QString, name);
        QFETCH(QPoint, opaque);
        QImageReader reader(QStringLiteral(VEILMARK_RESOURCES_DIR "/") + name);
        const QImage image = reader.read();
        QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
        QCOMPARE(image.size(), QSize(32, 32));
        QVERIFY(image.hasAlphaChannel());
        QCOMPARE(qAlpha(image.pixel(31, 31)), 0);
        QCOMPARE(qAlpha(image.pixel(opaque)), 255);
    }

    // QCursor(QPixmap) does not read the hotspot, so the window passes it; it must match.
    void theHandsHotspotIsItsFingertip() {
        QFile file(QStringLiteral(VEILMARK_RESOURCES_DIR "/HAND-M.CUR"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray header = file.read(14);
        QCOMPARE(header.size(), 14);
        QCOMPARE(static_cast<int>(header[2]), 2);  // a cursor, not an icon
        QCOMPARE(static_cast<int>(header[10]), 8);
        QCOMPARE(static_cast<int>(header[12]), 1);
    }
};

VEILMARK_QT_TEST_MAIN(PointerFilesTest)
#include "pointer_files_test.moc"
