/*
 * Checks MatchesWildcard against a table of names, patterns and expected results. The rows pin
 * down the behaviour users expect: letter case is ignored for ASCII letters only, and ? takes one
 * whole UTF-8 character, not one byte. They also show that *.* matches names without a dot, and
 * that report.* matches the bare name report. Other rows cover empty names and patterns and a long
 * run of stars that must still fail.
 */
#include "files/wildcard.h"

#include <gtest/gtest.h>

namespace veilmark {
namespace {

TEST(Wildcard, MatchesAsWindowsUsersExpect) {
    const struct {
        const char* name;
        const char* pattern;
        bool matches;
    } cases[] = {
        {"notes.txt", "*.txt", true},
        {"NOTES.TXT", "*.txt", true},
        {"notes.TxT", "*.tXt", true},
        {"notes.txt.bak", "*.txt", false},
        {"notes.txtx", "*.txt", false},
        {"txt", "*.txt", false},
        {".txt", "*.txt", true},
        {"a.b.txt", "*.txt", true},
        {"notes.txt", "*.*", true},
        {"README", "*.*", true},
        {".profile", "*.*", true},
        {"name.", "*.*", true},
        {"README", "*", true},
        {"report", "report.*", true},
        {"report.doc", "report.*", true},
        {"reports", "report.*", false},
        {"a.txt", "?.txt", true},
        {"ab.txt", "?.txt", false},
        {".txt", "?.txt", false},
        {"\xC3\xA9.txt", "?.txt", true},  // one character, two bytes
        {"\xF0\x9F\x93\x81.txt", "?.txt", true},
        {"\xC3\xA9.txt", "??.txt", false},
        {"\xC3\x89T\xC3\xA9.TXT", "\xC3\x89t\xC3\xA9.txt", true},  // letter case of ASCII only
        {"\xC3\xA9.txt", "\xC3\x89.txt", false},
        {"data_2021_final.csv", "data*final*.csv", true},
        {"data_2021_draft.csv", "data*final*.csv", false},
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "*a*a*a*a*a*a*a*a*a*a*c", false},
        {"abc", "abc", true},
        {"abc", "ab", false},
        {"", "*", true},
        {"a", "", false},
    };
    for (const auto& c : cases) {
        // The table rows have no names, so the streamed name and pattern say which row failed.
        EXPECT_EQ(MatchesWildcard(c.name, c.pattern), c.matches) << c.name << " ~ " << c.pattern;
    }
}

}  // namespace
}  // namespace veilmark
