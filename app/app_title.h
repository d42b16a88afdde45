#pragma once

#include <QString>

namespace veilmark {

// The program's display name: the window's caption and the source of the application title.
inline constexpr char kDisplayName[] = "Veilmark";

// The display name shortened at spaces while it is longer than 40 characters. A first word that
// alone is longer stays whole: a title cut inside a word would read as a different name.
QString ShortenedTitle(const QString& displayName);

// Sets the application title from the display name.
void SetAppTitle();

// The title of every message box that names no title of its own; the display name until
// SetAppTitle has run. Window's thread only.
QString ApplicationTitle();

}  // namespace veilmark
