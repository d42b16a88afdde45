/*
 * Tests the conversions between path bytes and Qt text. ReadablePath decodes bytes as UTF-8 and
 * puts replacement characters where decoding fails, PathFromText encodes text as UTF-8, and
 * RecoverPathFromText finds a file's real bytes from text that may hold replacement characters.
 * Recovery looks at the file system, so the tests that need it build their files in a TempFolder.
 */
#include "filelist/path_bytes.h"

#include <gtest/gtest.h>

#include <system_error>

#include "tests/support/qt_printing.h"
#include "tests/support/qt_temp_folder.h"
#include "tests/support/thrown_error.h"

namespace veilmark {
namespace {

using test::QtPath;
using test::TempFolder;
using test::ThrownSystemError;

TEST(PathBytes, ReadableFormsShowWhatCannotBeDecoded) {
    EXPECT_EQ(ReadablePath("/a/caf\xC3\xA9.txt"), QStringLiteral("/a/caf\u00E9.txt"));
    // A byte that is not valid UTF-8 becomes U+FFFD, so the text form alone cannot give the bytes
    // back.
    EXPECT_EQ(ReadablePath("/a/caf\xE9.txt"), QStringLiteral("/a/caf\uFFFD.txt"));
    EXPECT_EQ(PathFromText(QStringLiteral("/a/caf\u00E9.txt")), QByteArray("/a/caf\xC3\xA9.txt"));
}

// Qt's text of a path is found again part by part, folders included.
TEST(PathBytes, APathIsFoundAgainFromQtsText) {
    const TempFolder tree;
    const QByteArray file =
        QByteArray::fromStdString(tree.WriteFile("d\xE9j\xE0/caf\xE9.txt", "mail a@example.com\n"));
    EXPECT_EQ(RecoverPathFromText(ReadablePath(file)), file);
}

TEST(PathBytes, APathWithoutReplacementsIsTakenAsItIs) {
    const TempFolder tree;
    // Not looked up: the name need not exist yet.
    const QString text = QtPath(tree, QStringLiteral("no such \u00E9.txt"));
    // Text without replacement characters is only encoded back, so it matches PathFromText
    // exactly.
    EXPECT_EQ(RecoverPathFromText(text), PathFromText(text));
}

TEST(PathBytes, NoMatchOrSeveralMatchesAreNoSuchFile) {
    const TempFolder tree;
    const QByteArray first = QByteArray::fromStdString(tree.WriteFile("twins/caf\xE9.txt", "a\n"));
    tree.WriteFile("twins/caf\xE8.txt", "b\n");
    for (const QString& text : {ReadablePath(first), QtPath(tree, "twins/x\uFFFD.txt")}) {
        SCOPED_TRACE(text.toStdString());
        // Two matching names and no match fail the same way: the no_such_file_or_directory code
        // and a message quoting the text.
        const std::system_error e = ThrownSystemError([&] { RecoverPathFromText(text); });
        EXPECT_EQ(e.code(), std::make_error_code(std::errc::no_such_file_or_directory));
        EXPECT_EQ(QString::fromStdString(e.what()),
                  QStringLiteral("cannot find file %1: No such file or directory").arg(text));
    }
}

}  // namespace
}  // namespace veilmark
