/*
 * Exercises AnonymizingRun end to end on real files in a temporary folder. A test claims the run
 * with TryBegin, then calls Execute with a list of paths, an options provider and an observer. The
 * run asks the provider for options as entries start and tells the observer each progress, report,
 * message, finished file and the end, in list order. The tests check that event order, the bytes
 * and names of the results, and the refusals to write over a result of the same run or over an
 * input. They also check failures reported by step with the run going on, stopping, and that any
 * number of jobs tells and writes what one job does. Writer seams installed with
 * SetResultWriterOpener are shared global state, so the fixture that sets them clears them
 * afterwards.
 */
#include "run/anonymizing_run.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <system_error>
#include <tuple>

#include "engine/engine_origins.h"
#include "files/paths.h"
#include "run/file_masking.h"
#include "tests/run/failing_allocation.h"
#include "tests/support/temp_folder.h"

namespace veilmark {
namespace {

using test::ReadBytes;
using test::TempFolder;
using test::WriteBytes;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Returns whatever the test holds at the moment of each call, so a progress callback can change
// the options in the middle of a run.
class Options final : public RunOptionsProvider {
public:
    RunOptions CurrentOptions() override { return options; }
    RunOptions options;
};

// Everything the run tells, as lines, in order.
class Recorder final : public RunObserver {
public:
    // The whole report is kept for field checks, while the event line carries only the step so
    // that event order can be compared as plain strings.
    void Report(const ErrorReport& report) override {
        reports.push_back(report);
        events.push_back("report " + std::to_string(report.step));
    }
    void OnProgress(int entry, int count, std::string_view fileName) override {
        events.push_back("progress " + std::to_string(entry) + "/" + std::to_string(count) + " " +
                         std::string(fileName));
        // Once any progress call finds no run set or the run not in progress, this stays false for
        // the rest of the test.
        inProgressDuringRun = inProgressDuringRun && run != nullptr && run->InProgress();
        // Lets a test act inside the run at a given entry, for example to request a stop, change
        // the options or remove files.
        if (onProgress) {
            onProgress(entry);
        }
    }
    void OnMessage(std::string_view text) override {
        events.push_back("message " + std::string(text));
    }
    void OnFileDone(std::string_view, std::string_view output, const FileCounts& counts) override {
        // Records the result's file name after the last slash, then occurrences/addresses; two
        // spellings of one address give "done a_Anonymized.txt 2/1".
        events.push_back("done " + std::string(output.substr(output.rfind('/') + 1)) + " " +
                         std::to_string(counts.occurrences) + "/" +
                         std::to_string(counts.addresses));
    }
    void OnEnd() override { events.push_back("end"); }

    std::vector<std::string> events;
    std::vector<ErrorReport> reports;
    std::function<void(int)> onProgress;
    const AnonymizingRun* run = nullptr;
    bool inProgressDuringRun = true;
};

class AnonymizingRunTest : public ::testing::Test {
protected:
    // Claims the run as a front end would before executing, and expects the claim to be released
    // once Execute returns; recorder.run lets progress calls check InProgress.
    RunSummary Run(const std::vector<std::string>& paths) {
        recorder.run = &run;
        EXPECT_TRUE(run.TryBegin());
        const RunSummary summary = run.Execute(paths, options, recorder);
        EXPECT_FALSE(run.InProgress());
        return summary;
    }
    std::string Input(const std::string& name, const std::string& text) {
        WriteBytes(folder / name, text);
        return folder / name;
    }

    TempFolder folder;
    Options options;
    Recorder recorder;
    AnonymizingRun run;
};

// An empty list is answered before the output folder is looked at, so the missing folder draws no
// complaint.
TEST_F(AnonymizingRunTest, EmptyListSaysNoFilesAddedEvenWithoutAnOutputFolder) {
    options.options.outputFolder = folder / "missing";
    const RunSummary summary = Run({});
    EXPECT_THAT(recorder.events, ElementsAre("message No files added.", "end"));
    EXPECT_EQ(summary.filesWritten, 0);
}

class MissingFolderTest : public AnonymizingRunTest,
                          public ::testing::WithParamInterface<const char*> {};

TEST_P(MissingFolderTest, ChosenFolderThatIsNoFolderIsRefused) {
    const std::string input = Input("a.txt", "bob@mails.com");
    const std::string which = GetParam();
    options.options.output = OutputMode::ChosenFolder;
    // An empty path, a path that does not exist, and the input file itself all get the same
    // refusal, and nothing is written beside a.txt.
    options.options.outputFolder = which == "empty"     ? std::string()
                                   : which == "missing" ? folder / "missing"
                                                        : input;
    Run({input});
    EXPECT_THAT(recorder.events,
                ElementsAre("message Folder does not exist. Please select another folder.", "end"));
    EXPECT_THAT(folder.Names(), ElementsAre("a.txt"));
}

INSTANTIATE_TEST_SUITE_P(Texts, MissingFolderTest, ::testing::Values("empty", "missing", "file"));

TEST_F(AnonymizingRunTest, MasksEveryEntryInOrderBesideItsInput) {
    options.options.output = OutputMode::SourceFolder;
    // With SourceFolder the chosen folder is not used, so this path must not stop the run.
    options.options.outputFolder = "no such folder, and not needed";
    const RunSummary summary =
        Run({Input("a.txt", "bob@mails.com, Bob@Mails.com"), Input("b.log", "no address"),
             Input("README", "ann@example.org")});
    // Each progress comes before that entry's done, in list order; README has no extension, so
    // _Anonymized goes at the end of its name.
    EXPECT_THAT(recorder.events,
                ElementsAre("progress 1/3 a.txt", "done a_Anonymized.txt 2/1", "progress 2/3 b.log",
                            "done b_Anonymized.log 0/0", "progress 3/3 README",
                            "done README_Anonymized 1/1", "message Done.", "end"));
    EXPECT_TRUE(recorder.inProgressDuringRun);
    EXPECT_EQ(ReadBytes(folder / "a_Anonymized.txt"), "xxx@xxxxx.com, xxx@xxxxx.com");
    EXPECT_EQ(ReadBytes(folder / "b_Anonymized.log"), "no address");
    EXPECT_EQ(ReadBytes(folder / "README_Anonymized"), "xxx@xxxxxxx.org");
    EXPECT_EQ(summary.filesWritten, 3);
    EXPECT_EQ(summary.filesFailed, 0);
    // Three occurrences: two in a.txt, none in b.log, one in README.
    EXPECT_EQ(summary.occurrences, 3u);
    EXPECT_FALSE(summary.stopped);
}

TEST_F(AnonymizingRunTest, OptionsAreReadAfreshForEachEntry) {
    run.SetJobs(1);
    ::mkdir((folder / "out").c_str(), 0755);
    options.options.output = OutputMode::SourceFolder;
    recorder.onProgress = [&](int entry) {
        if (entry == 2) {
            // The change is made while entry 2 is announced, and entry 2 is written with it, so
            // with one job an entry's options are read after its progress call.
            options.options = {MaskMode::ShortMask, OutputMode::ChosenFolder, folder / "out"};
        }
    };
    Run({Input("a.txt", "bob@mails.com"), Input("b.txt", "bob@mails.com")});
    EXPECT_EQ(ReadBytes(folder / "a_Anonymized.txt"), "xxx@xxxxx.com");
    // ShortMask keeps the first letter of the local part, puts dots for the rest, and leaves the
    // domain as it was.
    EXPECT_EQ(ReadBytes(folder / "out/b_Anonymized.txt"), "b..@mails.com");
}

// With several jobs an entry reads the options when a job is free for it, in list order: a change
// counts from some entry on, never for the first (it is under way), always for the entries that
// cannot start before the first is over.
TEST_F(AnonymizingRunTest, OptionsAreReadInListOrderAsEachEntryStarts) {
    run.SetJobs(2);
    options.options.output = OutputMode::SourceFolder;
    recorder.onProgress = [&](int entry) {
        if (entry == 1) {
            options.options.mask = MaskMode::ShortMask;
        }
    };
    // With two jobs, forty entries leave many that cannot start until the first one is over.
    constexpr int kEntries = 40;
    std::vector<std::string> paths;
    for (int i = 0; i < kEntries; ++i) {
        paths.push_back(Input("f" + std::to_string(i) + ".txt", "bob@mails.com"));
    }
    Run(paths);
    std::string masks;
    for (int i = 0; i < kEntries; ++i) {
        masks +=
            ReadBytes(folder / ("f" + std::to_string(i) + "_Anonymized.txt")) == "b..@mails.com"
                ? 'S'
                : 'F';
    }
    EXPECT_EQ(masks.front(), 'F') << masks;
    EXPECT_EQ(masks.back(), 'S') << masks;
    // The string must be F's followed by S's: the first entry keeps FullMask, the last takes
    // ShortMask, and no entry after an S goes back to F.
    EXPECT_EQ(masks.find("SF"), std::string::npos) << masks;
}

TEST_F(AnonymizingRunTest, SameNameFromTwoFoldersKeepsTheFirstResultAndReportsTheSecond) {
    ::mkdir((folder / "one").c_str(), 0755);
    ::mkdir((folder / "two").c_str(), 0755);
    ::mkdir((folder / "out").c_str(), 0755);
    options.options = {MaskMode::ShortMask, OutputMode::ChosenFolder, folder / "out"};
    const std::string first = Input("one/x.txt", "first@mails.com");
    // The first input is listed twice, so the third entry writes the same name the first one
    // wrote.
    const RunSummary summary = Run({first, Input("two/x.txt", "second@mails.com"), first});
    EXPECT_EQ(ReadBytes(folder / "out/x_Anonymized.txt"), "f....@mails.com");
    EXPECT_THAT(folder.Names("out"), ElementsAre("x_Anonymized.txt"));
    // The second entry would have replaced the first one's result: one report, nothing written,
    // and the same input listed again writes its result again.
    ASSERT_EQ(recorder.reports.size(), 1u);
    EXPECT_EQ(recorder.reports[0].step, 136);
    EXPECT_EQ(recorder.reports[0].description,
              "cannot write file " + folder / "out/x_Anonymized.txt" +
                  ": the result would replace the one just written from " + first);
    // Written counts the first and third entries; only the second fails.
    EXPECT_EQ(summary.filesWritten, 2);
    EXPECT_EQ(summary.filesFailed, 1);
}

TEST_F(AnonymizingRunTest, AResultNeverTakesThePlaceOfAnEarlierEntrysInput) {
    // The empty output folder is not used with SourceFolder.
    options.options = {MaskMode::FullMask, OutputMode::SourceFolder, ""};
    // The user's own file that happens to bear the result's name, listed before the file whose
    // result would take that name.
    const std::string listedResult = Input("x_Anonymized.txt", "kept ann@mails.com");
    const std::string input = Input("x.txt", "bob@mails.com");
    // The first entry's result is x_Anonymized_Anonymized.txt; the second entry's result would be
    // x_Anonymized.txt, which is the first entry's input, so it is refused.
    const RunSummary summary = Run({listedResult, input});
    EXPECT_EQ(ReadBytes(listedResult), "kept ann@mails.com");
    EXPECT_EQ(ReadBytes(folder / "x_Anonymized_Anonymized.txt"), "kept xxx@xxxxx.com");
    ASSERT_EQ(recorder.reports.size(), 1u);
    EXPECT_EQ(recorder.reports[0].step, 136);
    EXPECT_EQ(recorder.reports[0].description, "cannot write file " + listedResult +
                                                   ": the result would replace " + listedResult +
                                                   ", an input of this run");
    EXPECT_EQ(summary.filesWritten, 1);
    EXPECT_EQ(summary.filesFailed, 1);
}

TEST_F(AnonymizingRunTest, OneInputUnderTwoSpellingsIsOneInput) {
    ::mkdir((folder / "a").c_str(), 0755);
    ::mkdir((folder / "out").c_str(), 0755);
    options.options = {MaskMode::FullMask, OutputMode::ChosenFolder, folder / "out"};
    const std::string input = Input("a/x.txt", "bob@mails.com");
    // The second spelling goes through "/./" yet names the same file, so writing the same result
    // twice draws no report.
    const RunSummary summary = Run({input, folder.Path() + "/./a/x.txt"});
    EXPECT_THAT(recorder.reports, IsEmpty());
    EXPECT_EQ(summary.filesWritten, 2);
    EXPECT_EQ(ReadBytes(folder / "out/x_Anonymized.txt"), "xxx@xxxxx.com");
}

// A front end that gives each entry a folder of its own below the chosen one.
class PerEntryFolders final : public RunOptionsProvider {
public:
    RunOptions CurrentOptions() override { return options; }
    // The folder path is cut by its last character before its name is taken, so for
    // <folder>/one/x.txt the result is <chosen>/one.
    std::string OutputFolderFor(const std::string& input, const RunOptions& current) override {
        std::string parent = GetFolderPath(input);
        parent.pop_back();
        return current.outputFolder + "/" + GetFileName(parent);
    }
    RunOptions options;
};

TEST_F(AnonymizingRunTest, FrontEndMayChooseTheFolderOfEachEntry) {
    folder.MakeFolder("out/one");
    folder.MakeFolder("out/two");
    PerEntryFolders perEntry;
    perEntry.options = {MaskMode::FullMask, OutputMode::ChosenFolder, folder / "out"};
    // Run() would pass the fixture's options, so the claim and Execute are made directly with
    // perEntry.
    recorder.run = &run;
    ASSERT_TRUE(run.TryBegin());
    const RunSummary summary =
        run.Execute({folder.WriteFile("one/x.txt", "a@b.com"), folder.WriteFile("two/x.txt", "")},
                    perEntry, recorder);
    EXPECT_EQ(summary.filesWritten, 2);
    EXPECT_EQ(ReadBytes(folder / "out/one/x_Anonymized.txt"), "x@x.com");
    EXPECT_EQ(ReadBytes(folder / "out/two/x_Anonymized.txt"), "");
}

TEST_F(AnonymizingRunTest, SecondClaimIsRefusedUntilTheRunEnds) {
    ASSERT_TRUE(run.TryBegin());
    // A second claim is refused while the first still holds.
    EXPECT_FALSE(run.TryBegin());
    EXPECT_TRUE(run.InProgress());
    // Execute on an already claimed run releases the claim even for an empty list.
    run.Execute({}, options, recorder);
    EXPECT_FALSE(run.InProgress());
    EXPECT_TRUE(run.TryBegin());
}

TEST_F(AnonymizingRunTest, ExecuteWithoutAClaimClaimsAndReleases) {
    options.options.output = OutputMode::SourceFolder;
    recorder.run = &run;
    // Without an earlier TryBegin, Execute claims the run itself, as each progress call found
    // InProgress true.
    run.Execute({Input("a.txt", "bob@mails.com")}, options, recorder);
    EXPECT_TRUE(recorder.inProgressDuringRun);
    EXPECT_FALSE(run.InProgress());
}

TEST_F(AnonymizingRunTest, StopEndsTheRunWithoutDoneAndWithoutLeftovers) {
    options.options.output = OutputMode::SourceFolder;
    // The stop comes while entry 2 is announced: entry 2 gets no done and leaves no result, c.txt
    // is never started, and "Done." is not said.
    recorder.onProgress = [&](int entry) {
        if (entry == 2) {
            run.RequestStop();
        }
    };
    const RunSummary summary = Run({Input("a.txt", "bob@mails.com"),
                                    Input("b.txt", "bob@mails.com"), Input("c.txt", "c@d.com")});
    EXPECT_THAT(recorder.events, ElementsAre("progress 1/3 a.txt", "done a_Anonymized.txt 1/1",
                                             "progress 2/3 b.txt", "end"));
    // Neither a result of b.txt nor any other leftover file remains.
    EXPECT_THAT(folder.Names(), ElementsAre("a.txt", "a_Anonymized.txt", "b.txt", "c.txt"));
    EXPECT_TRUE(summary.stopped);
    EXPECT_EQ(summary.filesWritten, 1);
    EXPECT_EQ(summary.filesFailed, 0);
}

TEST_F(AnonymizingRunTest, NextRunStartsAfreshAfterAStop) {
    options.options.output = OutputMode::SourceFolder;
    ASSERT_TRUE(run.TryBegin());
    // The first Execute starts with a stop already requested; the second run must not inherit it
    // and masks a.txt normally.
    run.RequestStop();
    run.Execute({Input("a.txt", "bob@mails.com")}, options, recorder);
    recorder.events.clear();
    Run({folder / "a.txt"});
    EXPECT_THAT(recorder.events, ElementsAre("progress 1/1 a.txt", "done a_Anonymized.txt 1/1",
                                             "message Done.", "end"));
}

// Seams that fail only for the entry named "bad".
std::unique_ptr<TextWriter> FailForBad(AdoptedDescriptor pending, TextFormat format, int error) {
    // Names without "bad" get an ordinary writer on the descriptor they came with.
    if (pending.name.find("bad") == std::string::npos) {
        return std::make_unique<TextWriter>(std::move(pending), format);
    }
    ::close(pending.fd);
    if (error == EACCES) {
        throw std::system_error(error, std::system_category(),
                                "cannot create file " + pending.name);
    }
    return std::make_unique<TextWriter>(
        AdoptedDescriptor{::open("/dev/full", O_WRONLY | O_CLOEXEC), pending.name}, format);
}
std::unique_ptr<TextWriter> UnwritableForBad(AdoptedDescriptor pending, TextFormat format) {
    return FailForBad(std::move(pending), format, EACCES);
}
std::unique_ptr<TextWriter> DiskFullForBad(AdoptedDescriptor pending, TextFormat format) {
    return FailForBad(std::move(pending), format, ENOSPC);
}

struct FailureCase {
    const char* name;
    // The step that the single report of this case must carry.
    int step;
    // The failure is arranged between two entries, as only a run of one entry at a time sees it.
    bool betweenEntries;
    // Prepares the failing entry "bad.txt" between "a.txt" and "c.txt".
    std::function<void(const TempFolder&, Options&, Recorder&)> arrange;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

// A failure case, and how many files the run masks at a time.
class EntryFailureTest : public AnonymizingRunTest,
                         public ::testing::WithParamInterface<std::tuple<FailureCase, int>> {
protected:
    // The second parameter sets the jobs; the destructor puts back the default writer opener so a
    // seam from one case cannot reach the next test.
    EntryFailureTest() { run.SetJobs(std::get<1>(GetParam())); }
    ~EntryFailureTest() override { SetResultWriterOpener(nullptr); }
    static const FailureCase& Case() { return std::get<0>(GetParam()); }
};

TEST_P(EntryFailureTest, OneReportAndTheRunGoesOn) {
    // These cases act from a progress callback, which only orders the failure against the entries
    // when they run one at a time.
    if (Case().betweenEntries && run.Jobs() > 1) {
        GTEST_SKIP() << "arranged between entries, which run side by side";
    }
    ::mkdir((folder / "in").c_str(), 0755);
    ::mkdir((folder / "out").c_str(), 0755);
    options.options = {MaskMode::FullMask, OutputMode::ChosenFolder, folder / "out"};
    const std::vector<std::string> paths = {Input("in/a.txt", "a@b.com"),
                                            Input("in/bad.txt", "bob@mails.com"),
                                            Input("in/c.txt", "c@d.com")};
    // Arranged after the inputs exist, so a case can delete or replace bad.txt or claim its output
    // name.
    Case().arrange(folder, options, recorder);

    const RunSummary summary = Run(paths);

    ASSERT_EQ(recorder.reports.size(), 1u);
    EXPECT_EQ(recorder.reports[0].origin, origin::kStartRun);
    EXPECT_EQ(recorder.reports[0].step, Case().step);
    EXPECT_FALSE(recorder.reports[0].description.empty());
    // Even with several jobs, the report comes between bad.txt's progress and c.txt's progress,
    // and the run still ends with "Done.".
    EXPECT_THAT(
        recorder.events,
        ElementsAre("progress 1/3 a.txt", "done a_Anonymized.txt 1/1", "progress 2/3 bad.txt",
                    "report " + std::to_string(Case().step), "progress 3/3 c.txt",
                    "done c_Anonymized.txt 1/1", "message Done.", "end"));
    EXPECT_EQ(summary.filesWritten, 2);
    EXPECT_EQ(summary.filesFailed, 1);
    EXPECT_EQ(ReadBytes(folder / "out/c_Anonymized.txt"), "x@x.com");
    // A failed write must leave no file with .tmp in its name in the output folder.
    for (const std::string& name : folder.Names("out")) {
        EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Failures, EntryFailureTest,
    ::testing::Combine(
        ::testing::Values(FailureCase{"MissingInput", 140, false,
                                      [](const TempFolder& f, Options&, Recorder&) {
                                          ::unlink((f / "in/bad.txt").c_str());
                                      }},
                          FailureCase{"FolderAsInput", 140, false,
                                      [](const TempFolder& f, Options&, Recorder&) {
                                          ::unlink((f / "in/bad.txt").c_str());
                                          ::mkdir((f / "in/bad.txt").c_str(), 0755);
                                      }},
                          FailureCase{"InputVanishedMidRun", 140, true,
                                      [](const TempFolder& f, Options&, Recorder& r) {
                                          // bad.txt is removed while entry 1 is announced, after
                                          // the list was handed to the run.
                                          r.onProgress = [&f](int entry) {
                                              if (entry == 1) {
                                                  ::unlink((f / "in/bad.txt").c_str());
                                              }
                                          };
                                      }},
                          FailureCase{"OutputFolderVanishedMidRun", 154, true,
                                      [](const TempFolder& f, Options&, Recorder& r) {
                                          // The output folder is gone while bad.txt is written and
                                          // is back for c.txt.
                                          r.onProgress = [&f](int entry) {
                                              if (entry == 2) {
                                                  std::filesystem::remove_all(f / "out");
                                              } else if (entry == 3) {
                                                  ::mkdir((f / "out").c_str(), 0755);
                                              }
                                          };
                                      }},
                          FailureCase{"OutputFolderNotWritable", 154, false,
                                      [](const TempFolder&, Options&, Recorder&) {
                                          // Creating bad.txt's result throws, as in an output
                                          // folder that cannot be written.
                                          SetResultWriterOpener(&UnwritableForBad);
                                      }},
                          FailureCase{"DiskFull", 154, false,
                                      [](const TempFolder&, Options&, Recorder&) {
                                          SetResultWriterOpener(&DiskFullForBad);
                                      }},
                          FailureCase{"OutputIsAFolder", 136, false,
                                      [](const TempFolder& f, Options&, Recorder&) {
                                          ::mkdir((f / "out/bad_Anonymized.txt").c_str(), 0755);
                                      }},
                          FailureCase{"OutputNamesTheInput", 136, false,
                                      [](const TempFolder& f, Options&, Recorder&) {
                                          ::link((f / "in/bad.txt").c_str(),
                                                 (f / "out/bad_Anonymized.txt").c_str());
                                      }}),
        ::testing::Values(1, 2, 3)),
    [](const auto& row) {
        // Gives test names such as DiskFull_2Jobs.
        return std::string(std::get<0>(row.param).name) + "_" +
               std::to_string(std::get<1>(row.param)) + "Jobs";
    });

struct KeptCase {
    const char* name;
    // Prepares the entry report.txt (or its absence) beside its earlier result.
    std::function<void(const TempFolder&, Recorder&, AnonymizingRun&)> arrange;
};

void PrintTo(const KeptCase& c, std::ostream* os) {
    *os << c.name;
}

class EarlierResultTest : public AnonymizingRunTest,
                          public ::testing::WithParamInterface<KeptCase> {};

// An earlier result is the user's until a complete new one takes its place.
TEST_P(EarlierResultTest, StaysWholeWhenNoNewResultIsWritten) {
    options.options.output = OutputMode::SourceFolder;
    // The earlier result is in place before the run, and each case then keeps a complete new one
    // from being written.
    WriteBytes(folder / "report_Anonymized.txt", "earlier result\n");
    GetParam().arrange(folder, recorder, run);
    const RunSummary summary = Run({folder / "report.txt"});
    EXPECT_EQ(summary.filesWritten, 0);
    EXPECT_EQ(ReadBytes(folder / "report_Anonymized.txt"), "earlier result\n");
    for (const std::string& name : folder.Names()) {
        EXPECT_TRUE(name == "report.txt" || name == "report_Anonymized.txt") << name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ways, EarlierResultTest,
    ::testing::Values(KeptCase{"MissingInput",
                               [](const TempFolder&, Recorder&, AnonymizingRun&) {}},
                      KeptCase{"FifoInput",
                               [](const TempFolder& f, Recorder&, AnonymizingRun&) {
                                   ASSERT_EQ(::mkfifo((f / "report.txt").c_str(), 0600), 0);
                               }},
                      KeptCase{"StoppedWhileMasking",
                               [](const TempFolder& f, Recorder& r, AnonymizingRun& run) {
                                   WriteBytes(f / "report.txt", "bob@mails.com");
                                   // The stop is requested at the first progress, while report.txt
                                   // is being masked.
                                   r.onProgress = [&run](int) { run.RequestStop(); };
                               }}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(AnonymizingRunTest, FailureTheMaskingReportsEndsTheEntryWithThatReportAlone) {
    options.options.output = OutputMode::SourceFolder;
    constexpr std::size_t kLength = 300000;
    // Keeping the address takes at least its length; reading it, a chunk of the default size,
    // as the file is longer than one chunk.
    constexpr std::size_t kFailingUpTo = kDefaultChunkUnits - 1;
    const std::string big =
        Input("big.txt", "to " + std::string(kLength - 10, 'a') + "@mails.com and bob@mails.com" +
                             std::string(kDefaultChunkUnits, ' '));
    WriteBytes(folder / "big_Anonymized.txt", "earlier result");
    const std::string other = Input("c.txt", "c@d.com");
    RunSummary summary;
    {
        // The failing allocations last only for this scope, so the checks below run without them.
        test::FailingAllocations failing(kLength, kFailingUpTo);
        summary = Run({big, other});
    }
    ASSERT_FALSE(recorder.reports.empty());
    // There may be several reports, but each must come from the scanner and none from the run
    // itself.
    for (const ErrorReport& report : recorder.reports) {
        EXPECT_EQ(report.origin, origin::kScanner);
    }
    EXPECT_EQ(recorder.events.front(), "progress 1/2 big.txt");
    // The last four events show c.txt handled as usual after the failure.
    EXPECT_THAT(
        std::vector<std::string>(recorder.events.end() - 4, recorder.events.end()),
        ElementsAre("progress 2/2 c.txt", "done c_Anonymized.txt 1/1", "message Done.", "end"));
    EXPECT_EQ(summary.filesWritten, 1);
    EXPECT_EQ(summary.filesFailed, 1);
    // The failed entry leaves the earlier result as it was.
    EXPECT_EQ(ReadBytes(folder / "big_Anonymized.txt"), "earlier result");
}

TEST_F(AnonymizingRunTest, OutputNamingTheInputLeavesTheInputWhole) {
    options.options = {MaskMode::FullMask, OutputMode::ChosenFolder, folder.Path()};
    const std::string input = Input("x_Anonymized.txt", "bob@mails.com");
    // The output name is a link to the input, so writing through it would overwrite the input; the
    // entry is refused with step 136 instead.
    ASSERT_EQ(::symlink(input.c_str(), (folder / "x_Anonymized_Anonymized.txt").c_str()), 0);
    Run({input});
    ASSERT_EQ(recorder.reports.size(), 1u);
    EXPECT_EQ(recorder.reports[0].step, 136);
    EXPECT_EQ(ReadBytes(input), "bob@mails.com");
}

// What a run told and wrote, with the folder it ran in left out of the reports.
struct RunTrace {
    std::vector<std::string> events;
    std::vector<std::string> reports;
    std::vector<std::pair<std::string, std::string>> results;  // name and bytes
    int written = 0;
    int failed = 0;
    std::uint64_t occurrences = 0;

    bool operator==(const RunTrace&) const = default;
};

// A list with a failure of each kind that needs no timing among entries of every size: a
// missing input, a folder as input, an output that is a folder, the same name from two folders,
// an input listed twice (its second result would replace the earlier result listed as an input),
// an empty file and one of several chunks.
RunTrace RunMixedList(int jobs) {
    TempFolder folder;
    folder.MakeFolder("in");
    folder.MakeFolder("one");
    folder.MakeFolder("two");
    folder.MakeFolder("out");
    // A folder named like a text file is listed as an input.
    folder.MakeFolder("in/folder.txt");
    // A folder takes the name e.txt's result would have.
    folder.MakeFolder("out/e_Anonymized.txt");
    std::string big;
    // Lines are added until the text reaches at least three chunks; i % 5000 makes addresses
    // repeat across lines.
    for (int i = 0; big.size() < 3 * kDefaultChunkUnits; ++i) {
        big += "line " + std::to_string(i) + " to user" + std::to_string(i % 5000) +
               "@Mails.example.com and more words\n";
    }
    // Five entries fail: missing.txt, folder.txt, two/x.txt, e.txt, and the second in/a.txt, whose
    // result would replace out/a_Anonymized.txt, an input of this run.
    std::vector<std::string> paths = {
        folder.WriteFile("in/a.txt", "bob@mails.com"),
        // An earlier result listed as an input: read after the entry before replaces it.
        folder.WriteFile("out/a_Anonymized.txt", "earlier ann@mails.com"),
        folder / "in/missing.txt",
        folder.WriteFile("in/big.txt", big),
        folder / "in/folder.txt",
        folder.WriteFile("one/x.txt", "first@mails.com"),
        folder.WriteFile("two/x.txt", "second@mails.com"),
        folder.WriteFile("in/e.txt", "e@f.com"),
        folder.WriteFile("in/empty.txt", ""),
        folder / "in/a.txt",
    };
    for (int i = 0; i < 8; ++i) {
        paths.push_back(folder.WriteFile("in/f" + std::to_string(i) + ".txt",
                                         "to f" + std::to_string(i) + "@mails.com"));
    }

    Options options;
    options.options = {MaskMode::ShortMask, OutputMode::ChosenFolder, folder / "out"};
    Recorder recorder;
    AnonymizingRun run;
    run.SetJobs(jobs);
    EXPECT_TRUE(run.TryBegin());
    const RunSummary summary = run.Execute(paths, options, recorder);

    RunTrace trace;
    trace.events = recorder.events;
    for (const ErrorReport& report : recorder.reports) {
        std::string text = std::to_string(report.step) + " " + report.description;
        // Every occurrence of the folder path is replaced, not only the first.
        for (std::size_t at; (at = text.find(folder.Path())) != std::string::npos;) {
            text.replace(at, folder.Path().size(), "<folder>");
        }
        trace.reports.push_back(text);
    }
    for (const std::string& name : folder.Names("out")) {
        // e_Anonymized.txt is the folder set up in its way, so it is not read as a result.
        if (name != "e_Anonymized.txt") {
            trace.results.emplace_back(name, ReadBytes(folder / ("out/" + name)));
        }
    }
    trace.written = summary.filesWritten;
    trace.failed = summary.filesFailed;
    trace.occurrences = summary.occurrences;
    return trace;
}

class JobsTest : public ::testing::TestWithParam<int> {};

TEST_P(JobsTest, TellAndWriteWhatOneEntryAtATimeDoes) {
    const RunTrace alone = RunMixedList(1);
    ASSERT_EQ(alone.failed, 5);
    ASSERT_EQ(alone.reports.size(), 5u);
    // Events, reports, results and counts must all be equal to the one-job run.
    EXPECT_EQ(RunMixedList(GetParam()), alone);
}

// Each entry is masked with its own options whatever the number of jobs, extended ones too: an
// extended address left in clear text would be a leak that the user asked to have masked.
TEST_P(JobsTest, MaskExtendedAddressesWhenAsked) {
    TempFolder folder;
    std::vector<std::string> paths;
    for (int i = 0; i < 3; ++i) {
        paths.push_back(folder.WriteFile("f" + std::to_string(i) + ".txt", "ann+tag@x.org\n"));
    }
    Options options;
    // With the fourth option on, "ann+tag" (seven characters) is masked whole to "xxxxxxx", and
    // nothing is left as it was.
    options.options = {MaskMode::FullMask, OutputMode::SourceFolder, "", true};
    Recorder recorder;
    AnonymizingRun run;
    run.SetJobs(GetParam());
    EXPECT_TRUE(run.TryBegin());
    const RunSummary summary = run.Execute(paths, options, recorder);
    EXPECT_EQ(summary.filesWritten, 3);
    EXPECT_EQ(summary.leftAsIs, 0u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(ReadBytes(folder / ("f" + std::to_string(i) + "_Anonymized.txt")),
                  "xxxxxxx@x.org\n")
            << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Jobs, JobsTest, ::testing::Values(2, 3, 8));

TEST_F(AnonymizingRunTest, StopWithJobsLeavesNoResultOfAnEntryNotReached) {
    // Three jobs may already have begun entries past f1.txt, yet after the stop at entry 2 none of
    // their results may remain.
    run.SetJobs(3);
    options.options.output = OutputMode::SourceFolder;
    recorder.onProgress = [&](int entry) {
        if (entry == 2) {
            run.RequestStop();
        }
    };
    std::vector<std::string> paths;
    for (int i = 0; i < 6; ++i) {
        paths.push_back(Input("f" + std::to_string(i) + ".txt", "bob@mails.com"));
    }
    const RunSummary summary = Run(paths);
    EXPECT_THAT(recorder.events, ElementsAre("progress 1/6 f0.txt", "done f0_Anonymized.txt 1/1",
                                             "progress 2/6 f1.txt", "end"));
    EXPECT_THAT(folder.Names(), ElementsAre("f0.txt", "f0_Anonymized.txt", "f1.txt", "f2.txt",
                                            "f3.txt", "f4.txt", "f5.txt"));
    EXPECT_TRUE(summary.stopped);
}

}  // namespace
}  // namespace veilmark
