/*
 * Tests the shared utilities: the log, the file helpers, descriptor ownership and whole writes,
 * the repair of the standard streams, splitting and the date-time string. The log has process-wide
 * state: the throwOnError and throwOnWarning switches, the ORVA_LOG environment setting, and a
 * LogCapture that takes messages while it lives. Where a switch ends the program, the test runs
 * inside EXPECT_EXIT or a child, so the exit and the switch stay out of the runner. Tests that
 * close standard streams or break standard error also run in a child, for the same reason.
 */
#include "core/Descriptor.h"
#include "core/FileUtils.h"
#include "core/LibraryOutput.h"
#include "core/Log.h"
#include "core/StandardStreams.h"
#include "core/StringUtils.h"

#include "ChildProcess.h"
#include "FullDisk.h"
#include "LogCapture.h"
#include "ScratchDir.h"
#include "StandardErrorCapture.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <regex>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// With both switches off, no level ends the program. The capture keeps each message with its
// level, in the order the calls were made.
TEST(Log, PassesEachTextAtItsLevelAndGoesOn) {
    LogCapture log;
    Log::info("one");
    Log::warn("two");
    Log::error("three");
    ASSERT_EQ(log.entries().size(), 3u);
    EXPECT_EQ(log.entries()[0].level, Log::Level::Info);
    EXPECT_EQ(log.entries()[0].text, "one");
    EXPECT_EQ(log.entries()[1].level, Log::Level::Warning);
    EXPECT_EQ(log.entries()[1].text, "two");
    EXPECT_EQ(log.entries()[2].level, Log::Level::Error);
    EXPECT_EQ(log.entries()[2].text, "three");
}

// A switch covers only its own level. With throwOnError on, info and warning still go on. With
// throwOnWarning on, an error goes on once throwOnError is off again, so all four calls leave an
// entry.
TEST(Log, EachSwitchEndsOnlyItsOwnLevel) {
    LogCapture log;
    Log::throwOnError = true;
    Log::info("info goes on");
    Log::warn("warning goes on");
    Log::throwOnError = false;
    Log::throwOnWarning = true;
    Log::info("info goes on");
    Log::error("error goes on");
    EXPECT_EQ(log.entries().size(), 4u);
}

TEST(Log, SwitchesEndTheProgramWithTheText) {
    // The switch is set inside the death-test statement, so only that process exits. The last
    // argument is a regex, so the final dot is escaped.
    EXPECT_EXIT(
        {
            Log::throwOnError = true;
            Log::error("File \"x\" could not be opened for reading.");
        },
        testing::ExitedWithCode(1), "File \"x\" could not be opened for reading\\.");
    EXPECT_EXIT(
        {
            Log::throwOnWarning = true;
            Log::warn("a warning that stops");
        },
        testing::ExitedWithCode(1), "a warning that stops");
    // exitWithError adds "error: " before the text and a newline after it. Eq checks that standard
    // error holds exactly that.
    EXPECT_EXIT(orva::exitWithError("invalid scale mode"), testing::ExitedWithCode(1),
                testing::Eq("error: invalid scale mode\n"));
}

// ORVA_LOG for the rest of the process; null removes it.
void setLogSetting(const char* value) {
    // The last argument to setenv is 1, so an earlier value is overwritten.
    if (value != nullptr) {
        setenv("ORVA_LOG", value, 1);
    } else {
        unsetenv("ORVA_LOG");
    }
}

TEST(Log, WithoutASinkMessagesGoToStandardErrorOneLineEach) {
    // Unset, empty and "warnings" behave alike and hide info. "info" shows every level, and "off"
    // shows nothing. A message such as "three\r\nmore\n" is printed as "three | more": the inner
    // line break becomes " | " and the trailing one is dropped.
    const struct {
        const char* setting;
        std::string expected;
    } cases[] = {
        {nullptr, "warning: two\nerror: three | more\n"},
        {"", "warning: two\nerror: three | more\n"},
        {"warnings", "warning: two\nerror: three | more\n"},
        {"info", "info: one\nwarning: two\nerror: three | more\n"},
        {"off", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting != nullptr ? std::string("ORVA_LOG=") + c.setting : "ORVA_LOG unset");
        setLogSetting(c.setting);
        // Each case gets a fresh capture, so its text holds only the three messages of that case.
        StandardErrorCapture standardError;
        Log::info("one");
        Log::warn("two");
        Log::error("three\r\nmore\n");
        EXPECT_EQ(standardError.text(), c.expected);
    }

    // While a LogCapture lives, it takes messages away from standard error, even with
    // ORVA_LOG=info. Once it is gone, messages go back to standard error.
    setLogSetting("info");
    StandardErrorCapture standardError;
    {
        LogCapture log;
        Log::error("captured");
        EXPECT_EQ(log.texts(Log::Level::Error), std::vector<std::string>{"captured"});
    }
    EXPECT_EQ(standardError.text(), "");
    Log::error("back on standard error");
    EXPECT_EQ(standardError.text(), "error: back on standard error\n");
}

// Led by its level, on one line, as every other message.
TEST(Log, AFatalReasonReachesStandardErrorExactlyOnce) {
    // Each case runs in its own death-test process. "off" hides the earlier messages but still
    // prints the one that ends the program. When the warning ends the program, "before" and the
    // error are never reached.
    const struct {
        const char* setting;
        bool warningEnds;
        std::string expected;
    } cases[] = {
        {nullptr, false, "warning: before\nerror: the reason | more\n"},
        {"info", false, "info: first\nwarning: before\nerror: the reason | more\n"},
        {"off", false, "error: the reason | more\n"},
        {nullptr, true, "warning: the reason | more\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting != nullptr ? std::string("ORVA_LOG=") + c.setting : "ORVA_LOG unset");
        EXPECT_EXIT(
            {
                setLogSetting(c.setting);
                Log::throwOnError = true;
                Log::info("first");
                if (c.warningEnds) {
                    // The warning is sent right after its switch is turned on, so it is the reason
                    // and the last line printed.
                    Log::throwOnWarning = true;
                    Log::warn("the reason\nmore");
                }
                Log::warn("before");
                Log::error("the reason\nmore");
            },
            testing::ExitedWithCode(1), testing::Eq(c.expected));
    }
}

// Each test gets a fresh scratch folder and log capture. The relative names written through
// scratch are the same ones the functions under test open.
class FileUtilsTest : public testing::Test {
protected:
    ScratchDir scratch;
    LogCapture log;
};

TEST_F(FileUtilsTest, ReadFileReturnsTheWholeContent) {
    // The explicit length 15 keeps the NUL byte in the string. Together with the CRLF and the
    // 70000-byte tail, this shows that the whole content comes back unchanged.
    const std::string content = std::string("line\r\nwith\0nul\n", 15) + std::string(70000, 'z');
    scratch.write("data.bin", content);
    EXPECT_EQ(orva::readFile("data.bin"), content);
    EXPECT_EQ(log.texts(Log::Level::Info), (std::vector<std::string>{"File \"data.bin\" opened for reading.",
                                                                     "File \"data.bin\" read."}));
    EXPECT_TRUE(log.texts(Log::Level::Error).empty());

    scratch.write("empty.txt", "");
    // The capture is cleared so the checks see only what reading the empty file logged.
    log.clear();
    EXPECT_EQ(orva::readFile("empty.txt"), "");
    EXPECT_TRUE(log.texts(Log::Level::Error).empty());
}

TEST_F(FileUtilsTest, ReadingAMissingFileIsAnError) {
    // A missing file gives the same empty string as an empty file. Only the logged error tells the
    // two apart, and it carries the system's reason in parentheses.
    EXPECT_EQ(orva::readFile("missing.txt"), "");
    EXPECT_EQ(log.texts(Log::Level::Error),
              std::vector<std::string>{"File \"missing.txt\" could not be opened for reading (No such file or directory)."});
    EXPECT_TRUE(log.texts(Log::Level::Info).empty());

    // With throwOnError on, the same text, led by "error: ", ends the process with code 1.
    EXPECT_EXIT(
        {
            Log::throwOnError = true;
            orva::readFile("missing.txt");
        },
        testing::ExitedWithCode(1),
        testing::Eq("error: File \"missing.txt\" could not be opened for reading (No such file or directory).\n"));
}

// fileExists logs nothing either way, even when the folder in the path does not exist.
TEST_F(FileUtilsTest, FileExists) {
    scratch.write("there.txt", "x");
    EXPECT_TRUE(orva::fileExists("there.txt"));
    EXPECT_FALSE(orva::fileExists("missing.txt"));
    EXPECT_FALSE(orva::fileExists("nodir/missing.txt"));
    EXPECT_TRUE(log.entries().empty());
}

// An existing file counts as success and keeps its content. Only a failure is logged, with no
// system reason in the message.
TEST_F(FileUtilsTest, CreateFile) {
    scratch.write("there.txt", "keep me");
    EXPECT_TRUE(orva::createFile("there.txt"));
    EXPECT_EQ(scratch.read("there.txt"), "keep me");

    EXPECT_TRUE(orva::createFile("new.txt"));
    EXPECT_TRUE(scratch.exists("new.txt"));
    EXPECT_EQ(scratch.read("new.txt"), "");
    EXPECT_TRUE(log.entries().empty());

    EXPECT_FALSE(orva::createFile("nodir/new.txt"));
    EXPECT_EQ(log.texts(Log::Level::Error), std::vector<std::string>{"File \"nodir/new.txt\" could not be created."});
}

// An existing directory also counts as success and keeps its entries. A missing parent fails,
// because parents are not created.
TEST_F(FileUtilsTest, CreateDirectory) {
    EXPECT_TRUE(orva::createDirectory("data"));
    EXPECT_TRUE(std::filesystem::is_directory("data"));
    scratch.write("data/keep.txt", "x");
    EXPECT_TRUE(orva::createDirectory("data"));
    EXPECT_TRUE(scratch.exists("data/keep.txt"));
    EXPECT_FALSE(orva::createDirectory("nodir/data"));
}

// ---- Descriptors and the standard streams ----

// A write that takes nothing of what is left would be tried for ever: it
// fails as on a full disk, after one try, and nothing is written.
TEST(Descriptor, AWholeWriteThatTakesNothingFailsAsOnAFullDisk) {
    ScratchDir scratch;
    // OpenDescriptor owns the number returned by open and closes it when it goes out of scope.
    const orva::OpenDescriptor file(::open("out.bin", O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
    ASSERT_TRUE(file.valid());
    {
        const StalledDisk stalled;
        // errno is cleared first, so ENOSPC can only come from writeAll.
        errno = 0;
        EXPECT_FALSE(orva::writeAll(file.get(), "abc", 3));
        EXPECT_EQ(errno, ENOSPC) << std::strerror(errno);
        // stalled() shows that writeAll tried exactly once before giving up.
        EXPECT_EQ(stalled.stalled(), 1);
        EXPECT_TRUE(orva::writeAll(file.get(), "", 0)) << "nothing to write is no failure";
    }
    // After the stall ends, the same descriptor still accepts writes, and the file holds only the
    // later "abc".
    EXPECT_EQ(scratch.read("out.bin"), "");
    EXPECT_TRUE(orva::writeAll(file.get(), "abc", 3));
    EXPECT_EQ(scratch.read("out.bin"), "abc");
}

// Closed once, by its last holder, on every way out; the close leaves errno
// telling why the step before failed.
TEST(Descriptor, AnOpenDescriptorIsClosedOnceByItsLastHolderAndKeepsErrno) {
    // F_GETFD fails, returning -1, on a number that is not open. This tells whether the descriptor
    // was closed without touching it.
    const auto isOpen = [](int descriptor) { return ::fcntl(descriptor, F_GETFD) >= 0; };
    int number = -1;
    {
        orva::OpenDescriptor first(::open(".", O_RDONLY | O_CLOEXEC));
        number = first.get();
        ASSERT_TRUE(isOpen(number));
        // A move leaves the source invalid, so the number is closed once, by second.
        orva::OpenDescriptor second(std::move(first));
        EXPECT_FALSE(first.valid());
        EXPECT_EQ(second.get(), number);
        // errno is set before the scope ends, so the close in the destructor runs after it and
        // must leave it alone.
        errno = ENOSPC;
    }
    EXPECT_EQ(errno, ENOSPC);
    EXPECT_FALSE(isOpen(number));
    // A close that fails (EBADF, for a number no longer open) keeps errno too,
    // on a reset as at the end of the scope.
    {
        orva::OpenDescriptor closedAlready(number);
        errno = ENOSPC;
        // reset(-1) closes the number that is already shut, and that close fails with EBADF. Then
        // reset(number) takes the number back, so the scope's end closes it a second time.
        closedAlready.reset(-1);
        EXPECT_EQ(errno, ENOSPC);
        closedAlready.reset(number);
        errno = EFBIG;
    }
    EXPECT_EQ(errno, EFBIG);
    {
        orva::OpenDescriptor handedOver(::open(".", O_RDONLY | O_CLOEXEC));
        // release gives up ownership, so the scope's end leaves the number open for the explicit
        // close below.
        number = handedOver.release();
    }
    EXPECT_TRUE(isOpen(number));
    ::close(number);
}

// Compares device numbers, so any character device opened on /dev/null counts, whatever the path
// used to open it.
bool isNullDevice(int descriptor) {
    struct stat opened {};
    struct stat null {};
    return ::fstat(descriptor, &opened) == 0 && ::stat("/dev/null", &null) == 0 && S_ISCHR(opened.st_mode) &&
           opened.st_rdev == null.st_rdev;
}

// A standard stream started closed gets the null device, so the next file
// (or X connection) opened never takes its number and its messages; a stream
// that is open is left as it is.
TEST(StandardStreams, AClosedOneGetsTheNullDeviceSoNothingOpenedLaterTakesItsNumber) {
    const struct {
        const char* what;
        std::vector<int> closed;
    } cases[] = {
        {"standard error", {STDERR_FILENO}},
        {"standard input", {STDIN_FILENO}},
        {"standard output and error", {STDOUT_FILENO, STDERR_FILENO}},
        {"all three", {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir scratch;
        // runInChild keeps the closed streams out of the test runner. The child's exit code
        // carries the result of the checks back.
        const ChildOutcome outcome = runInChild([&c] {
            struct stat before[3] {};
            bool wasOpen[3] = {};
            for (int stream = 0; stream < 3; ++stream) {
                // The identity of each stream is recorded before the close, so streams that stay
                // open can be checked for being untouched.
                wasOpen[stream] = ::fstat(stream, &before[stream]) == 0;
            }
            for (const int stream : c.closed) {
                ::close(stream);
            }
            orva::repairStandardStreams();
            orva::repairStandardStreams(); // again, as start-up does after main
            for (int stream = 0; stream < 3; ++stream) {
                SCOPED_TRACE(stream);
                const int flags = ::fcntl(stream, F_GETFL);
                ASSERT_GE(flags, 0) << "open";
                if (std::count(c.closed.begin(), c.closed.end(), stream) > 0) {
                    EXPECT_TRUE(isNullDevice(stream));
                    // Standard input is opened for reading only, and output and error for writing
                    // only.
                    EXPECT_EQ(flags & O_ACCMODE, stream == STDIN_FILENO ? O_RDONLY : O_WRONLY);
                } else if (wasOpen[stream]) {
                    struct stat now {};
                    ASSERT_EQ(::fstat(stream, &now), 0);
                    // The same device and inode mean that a stream that was open was not reopened
                    // or replaced.
                    EXPECT_EQ(now.st_dev, before[stream].st_dev);
                    EXPECT_EQ(now.st_ino, before[stream].st_ino);
                }
            }
            const orva::OpenDescriptor file(::open("settings.json", O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
            // Numbers 0 to 2 are all taken again, so a new open gets a number above them.
            EXPECT_GT(file.get(), STDERR_FILENO);
        });
        EXPECT_EQ(outcome.exitCode, 0);
    }
}

// Standard error a pipe whose reader has gone (tower 2>&1 | head -n 1): each
// message fails and is dropped, through stdio and past a hold alike, and the
// program goes on.
TEST(StandardStreams, AMessageToAReaderThatHasGoneIsDroppedAndTheProgramGoesOn) {
    // runToTheEnd gives back the child's signal, exit code and standard error.
    const ChildEnd end = runToTheEnd([] {
        unsetenv("ORVA_LOG");
        // The duplicate keeps the real standard error, so it can be put back for the last message.
        const int channel = ::dup(STDERR_FILENO);
        int ends[2];
        if (channel < 0 || ::pipe(ends) != 0) {
            return;
        }
        ::close(ends[0]);
        orva::moveDescriptor(ends[1], STDERR_FILENO);
        ::close(ends[1]);
        orva::repairStandardStreams();

        Log::warn("dropped");
        {
            orva::LibraryOutput held;
            Log::warn("dropped past the hold");
        }
        // errno is saved at once, before any later call can change it.
        const bool failed = ::write(STDERR_FILENO, "x", 1) < 0;
        const int reason = errno;

        orva::moveDescriptor(channel, STDERR_FILENO);
        Log::warn(std::string("went on; a write there ") + (failed ? std::strerror(reason) : "went through"));
    });
    // No signal ended the child, even though it wrote to a pipe with no reader.
    EXPECT_EQ(end.signal, 0);
    EXPECT_EQ(end.exitCode, 0);
    // Only the message sent after standard error is put back arrives. "Broken pipe" is the
    // strerror text for EPIPE.
    EXPECT_EQ(end.standardError, "warning: went on; a write there Broken pipe\n");
}

template <typename String>
struct SplitCase {
    String text;
    std::vector<String> pieces;
};

TEST(StringUtils, Split) {
    // Empty pieces are kept between separators and at the start, but one trailing empty piece is
    // dropped. So "a," gives {"a"}, "a,," gives {"a", ""}, "," gives {""} and "" gives {}. Spaces
    // are not separators.
    const std::vector<SplitCase<std::string>> cases = {
        {"a,,b", {"a", "", "b"}}, {",a", {"", "a"}}, {"a,", {"a"}},        {"", {}},
        {",", {""}},              {"a,,", {"a", ""}}, {"abc", {"abc"}}, {"a,b c,d", {"a", "b c", "d"}},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.text);
        EXPECT_EQ(orva::split(tc.text, ','), tc.pieces);
    }
    EXPECT_EQ(orva::split("1.5.2", '.'), (std::vector<std::string>{"1", "5", "2"}));
}

TEST(StringUtils, SplitWide) {
    const std::vector<SplitCase<std::wstring>> cases = {
        {L"a,,b", {L"a", L"", L"b"}}, {L",a", {L"", L"a"}}, {L"a,", {L"a"}}, {L"", {}},
        {L"\u00e9\u4e2d,\u00fc", {L"\u00e9\u4e2d", L"\u00fc"}},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(testing::PrintToString(tc.text));
        EXPECT_EQ(orva::splitWide(tc.text, L','), tc.pieces);
    }
    // A separator outside ASCII splits as a plain comma does.
    EXPECT_EQ(orva::splitWide(L"x\u4e2dy", L'\u4e2d'), (std::vector<std::wstring>{L"x", L"y"}));
}

TEST(StringUtils, DateTimeString) {
    const std::time_t before = std::time(nullptr);
    const std::string text = orva::dateTimeString();
    const std::time_t after = std::time(nullptr);

    std::smatch m;
    // The format is year-month-day_seconds. The month and day have no leading zero, and the last
    // field is seconds since the epoch.
    ASSERT_TRUE(std::regex_match(text, m, std::regex("([1-9][0-9]*)-([1-9][0-9]?)-([1-9][0-9]?)_([1-9][0-9]*)")))
        << text;
    const std::time_t t = std::stoll(m[4].str());
    EXPECT_GE(t, before);
    EXPECT_LE(t, after);

    // The date is worked out from the same second the text holds, so a day change between the two
    // clock reads cannot break the match.
    std::tm local{};
    localtime_r(&t, &local);
    EXPECT_EQ(std::stoi(m[1].str()), local.tm_year + 1900);
    EXPECT_EQ(std::stoi(m[2].str()), local.tm_mon + 1);
    EXPECT_EQ(std::stoi(m[3].str()), local.tm_mday);
}

} // namespace
