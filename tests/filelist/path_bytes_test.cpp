#include <QTest>
#include <system_error>

#include "filelist/path_bytes.h"
#include "qt_test_main.h"
#include "temp_tree.h"

using veilmark::PathFromText;
using veilmark::ReadablePath;
using veilmark::RecoverPathFromText;
using veilmark::test::ByteNamedFile;
using veilmark::test::TempTree;

class PathBytesTest : public QObject {
    Q_OBJECT

private:
    TempTree tree_;

private slots:
    void initTestCase() { QVERIFY(tree_.IsValid()); }

    void readableFormsShowWhatCannotBeDecoded() {
        QCOMPARE(ReadablePath("/a/caf\xC3\xA9.txt"), QStringLiteral("/a/caf\u00E9.txt"));
        QCOMPARE(ReadablePath("/a/caf\xE9.txt"), QStringLiteral("/a/caf\uFFFD.txt"));
        QCOMPARE(PathFromText(QStringLiteral("/a/caf\u00E9.txt")),
                 QByteArray("/a/caf\xC3\xA9.txt"));
    }

    // Qt's text of a path is found again part by part, folders included.
    void aPathIsFoundAgainFromQtsText() {
        const QByteArray folder = PathFromText(tree_.Root()) + "/d\xE9j\xE0";
        QVERIFY(::mkdir(folder.constData(), 0700) == 0);
        const ByteNamedFile file(folder + "/caf\xE9.txt");
        QVERIFY(file.IsValid());
        QCOMPARE(RecoverPathFromText(ReadablePath(file.Path())), file.Path());
        ::rmdir(folder.constData());
    }

    void aPathWithoutReplacementsIsTakenAsItIs() {
        // Not looked up: the name need not exist yet.
        const QString text = tree_.Path(QStringLiteral("no such \u00E9.txt"));
        QCOMPARE(RecoverPathFromText(text), PathFromText(text));
    }

    void noMatchOrSeveralMatchesAreNoSuchFile() {
        const QByteArray folder = PathFromText(tree_.Folder("twins"));
        const ByteNamedFile first(folder + "/caf\xE9.txt");
        const ByteNamedFile second(folder + "/caf\xE8.txt");
        for (const QString& text : {ReadablePath(first.Path()), tree_.Path("twins/x\uFFFD.txt")}) {
            try {
                RecoverPathFromText(text);
                QFAIL("no failure");
            } catch (const std::system_error& e) {
                QCOMPARE(e.code(), std::make_error_code(std::errc::no_such_file_or_directory));
                QCOMPARE(
                    QString::fromStdString(e.what()),
                    QStringLiteral("cannot find file %1: No such file or directory").arg(text));
            }
        }
    }
};

VEILMARK_QT_TEST_MAIN(PathBytesTest)
#include "path_bytes_test.moc"
