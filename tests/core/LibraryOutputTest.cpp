#include "core/LibraryOutput.h"
#include "core/Log.h"

#include "ChildProcess.h"
#include "LogCapture.h"
#include "StandardErrorCapture.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace {

// What a library prints while held: through stdio and straight to the
// descriptor, a line with a carriage return and a last one without its end.
void printAsALibraryDoes() {
    std::fputs("ALSA lib pcm.c:2666:(snd_pcm_open_noupdate) Unknown PCM default\n", stderr);
    const std::string raw = "AL lib: (EE) Could not open playback device\r\n\nlast words";
    EXPECT_EQ(::write(STDERR_FILENO, raw.data(), raw.size()), static_cast<ssize_t>(raw.size()));
}

TEST(LibraryOutputTest, HeldLinesAreInfoMessagesAndTheEnginesGoPastTheHold) {
    const struct {
        const char* setting;
        std::string expected;
    } cases[] = {
        {nullptr, "warning: ours, while held\nwarning: 3 lines held\n"},
        {"info",
         "warning: ours, while held\n"
         "info: ALSA lib pcm.c:2666:(snd_pcm_open_noupdate) Unknown PCM default\n"
         "info: AL lib: (EE) Could not open playback device\n"
         "info: last words\n"
         "warning: 3 lines held\n"},
        {"off", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting != nullptr ? std::string("ORVA_LOG=") + c.setting : "ORVA_LOG unset");
        const ChildEnd end = runToTheEnd([&c] {
            if (c.setting != nullptr) {
                setenv("ORVA_LOG", c.setting, 1);
            } else {
                unsetenv("ORVA_LOG");
            }
            orva::LibraryOutput held;
            printAsALibraryDoes();
            Log::warn("ours, while held");
            const int lines = held.release();
            held.release(); // once only: the lines are not passed on twice
            Log::warn(std::to_string(lines) + " lines held");
        });
        EXPECT_EQ(end.exitCode, 0);
        EXPECT_EQ(end.standardError, c.expected);
    }
}

TEST(LibraryOutputTest, AFatalReasonWhileHeldReachesStandardError) {
    const ChildEnd end = runToTheEnd([] {
        orva::LibraryOutput held;
        printAsALibraryDoes();
        Log::throwOnError = true;
        Log::error("the reason");
    });
    EXPECT_EQ(end.exitCode, 1);
    EXPECT_EQ(end.standardError, "error: the reason\n");
}

TEST(LibraryOutputTest, WhatPassesSixtyFourKilobytesIsCountedNotKept) {
    StandardErrorCapture standardError;
    LogCapture log;
    const std::string line(1023, 'x');
    {
        orva::LibraryOutput held;
        for (int i = 0; i < 64; ++i) {
            std::fprintf(stderr, "%s\n", line.c_str());
        }
        std::fputs("past the limit\n", stderr);
        EXPECT_EQ(held.release(), 64);
    }
    std::fputs("after the hold\n", stderr);
    EXPECT_EQ(standardError.text(), "after the hold\n");
    const auto infos = log.texts(Log::Level::Info);
    ASSERT_EQ(infos.size(), 65u);
    EXPECT_EQ(infos[63], line);
    EXPECT_EQ(infos[64], "The libraries wrote 15 bytes more, not shown.");
}

// The memory file would otherwise take the free number 2 and stay behind as
// standard error.
TEST(LibraryOutputTest, AClosedStandardErrorStaysClosed) {
    const ChildOutcome outcome = runInChild([] {
        ::close(STDERR_FILENO);
        {
            orva::LibraryOutput held;
            std::fputs("nowhere\n", stderr);
            EXPECT_EQ(held.release(), 0);
        }
        EXPECT_EQ(::fcntl(STDERR_FILENO, F_GETFD), -1);
    });
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_TRUE(outcome.messages.empty());
}

} // namespace
