/*
 * Holds the application title in one static string: the display name at first, and its shortened
 * form once SetAppTitle has run.
 */
#include "app/app_title.h"

namespace veilmark {
namespace {

constexpr qsizetype kLongestTitle = 40;

QString& StoredTitle() {
    static QString title = QString::fromLatin1(kDisplayName);
    return title;
}

}  // namespace

QString ShortenedTitle(const QString& displayName) {
    QString title = displayName;
    // Each pass drops the last word: 45 characters with spaces at 30 and 38 shrink to 38, then the
    // loop stops.
    while (title.size() > kLongestTitle) {
        const qsizetype lastSpace = title.lastIndexOf(QLatin1Char(' '));
        if (lastSpace < 0) {
            break;
        }
        title.truncate(lastSpace);
    }
    return title;
}

void SetAppTitle() {
    StoredTitle() = ShortenedTitle(QString::fromLatin1(kDisplayName));
}

QString ApplicationTitle() {
    return StoredTitle();
}

}  // namespace veilmark
