#include "core/Descriptor.h"
#include "core/LibraryOutput.h"
#include "core/Log.h"

#include "ChildProcess.h"
#include "FullDisk.h"
#include "LogCapture.h"
#include "StandardErrorCapture.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>

namespace {

// What a library prints while held: through stdio and straight to the
// descriptor, a line with a carriage return and a last one without its end.
void printAsALibraryDoes() {
    std::fputs("ALSA lib pcm.c:2666:(snd_pcm_open_noupdate) Unknown PCM default\n", stderr);
    const std::string raw = "AL lib: (EE) Could not open playback device\r\n\nlast words";
    EXPECT_EQ(::write(STDERR_FILENO, raw.data(), raw.size()), static_cast<ssize_t>(raw.size()));
}

// What printAsALibraryDoes printed, as it printed it, with a line end after the last words.
const std::string printedAsItWas = "ALSA lib pcm.c:2666:(snd_pcm_open_noupdate) Unknown PCM default\n"
                                   "AL lib: (EE) Could not open playback device\r\n\nlast words\n";

#ifdef __SANITIZE_ADDRESS__
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif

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

// A library that prints its complaint and then ends the process keeps its
// message: what was held reaches the real standard error as it was written,
// and the process ends as it would have. A sanitizer that reports the fault
// reports it after, on the real standard error too.
TEST(LibraryOutputTest, WhatWasHeldReachesStandardErrorWhenTheProcessEndsDuringTheHold) {
    const struct {
        const char* what;
        void (*end)();
        int exitCode; // -1 when a signal ends it
        int signal;
        std::string after; // what the end writes itself
    } cases[] = {
        {"an abort", [] { std::abort(); }, -1, SIGABRT, ""},
        {"a fault",
         [] {
             void* page = ::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
             *static_cast<volatile char*>(page) = 1;
         },
         sanitized ? 1 : -1, sanitized ? 0 : SIGSEGV, sanitized ? "AddressSanitizer:DEADLYSIGNAL\n" : ""},
        {"a termination", [] { ::raise(SIGTERM); }, -1, SIGTERM, ""},
        {"an interruption", [] { ::raise(SIGINT); }, -1, SIGINT, ""},
        {"a hang-up", [] { ::raise(SIGHUP); }, -1, SIGHUP, ""},
        // Not a fault: nothing would send it again.
        {"a SIGSEGV sent by another process", [] { ::kill(::getpid(), SIGSEGV); }, sanitized ? 1 : -1,
         sanitized ? 0 : SIGSEGV, sanitized ? "AddressSanitizer:DEADLYSIGNAL\n" : ""},
        {"an exit", [] { std::exit(3); }, 3, 0, ""},
        {"a fatal error", [] {
             Log::throwOnError = true;
             Log::error("the reason");
         }, 1, 0, "error: the reason\n"},
        {"an end of the engine's own", [] { orva::exitWithError("monitor error"); }, 1, 0, "error: monitor error\n"},
        // The other signals that end a process by default; the real-time
        // ones are known only at run time.
        {"a SIGUSR1", [] { ::raise(SIGUSR1); }, -1, SIGUSR1, ""},
        {"the first real-time signal", [] { ::raise(SIGRTMIN); }, -1, SIGRTMIN, ""},
        {"the last real-time signal", [] { ::raise(SIGRTMAX); }, -1, SIGRTMAX, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ChildEnd end = runToTheEnd([&c] {
            orva::LibraryOutput held;
            printAsALibraryDoes();
            c.end();
        });
        EXPECT_EQ(end.exitCode, c.exitCode);
        EXPECT_EQ(end.signal, c.signal);
        EXPECT_EQ(end.standardError.substr(0, printedAsItWas.size() + c.after.size()), printedAsItWas + c.after);
        if (!sanitized || c.after.empty()) {
            EXPECT_EQ(end.standardError.size(), printedAsItWas.size() + c.after.size()) << end.standardError;
        }
    }
}

using SignalHandler = void (*)(int);

// What takes the signal now, as a plain handler's address.
SignalHandler handlerOf(int signal) {
    struct sigaction now {};
    ::sigaction(signal, nullptr, &now);
    return now.sa_handler;
}

// Sets a library's handler that hands the signal on to the one it found, as
// crash reporters do. Should the signal go round between it and the one it
// found, it would never end the process: taken a fourth time, it ends it with 9.
void setHandingOnHandler(int signal) {
    static struct sigaction found {};
    struct sigaction library {};
    library.sa_sigaction = [](int signal, siginfo_t* info, void* context) {
        static volatile std::sig_atomic_t calls = 0;
        if (++calls > 3) {
            std::_Exit(9);
        }
        if ((found.sa_flags & SA_SIGINFO) != 0) {
            found.sa_sigaction(signal, info, context);
        } else if (found.sa_handler != SIG_DFL && found.sa_handler != SIG_IGN) {
            found.sa_handler(signal);
        }
    };
    library.sa_flags = SA_SIGINFO;
    sigemptyset(&library.sa_mask);
    ::sigaction(signal, &library, &found);
}

// The lowest descriptor number free: back where it was once what was opened
// meanwhile is closed.
int lowestFreeDescriptor() {
    const int probe = ::fcntl(STDERR_FILENO, F_DUPFD, 0);
    ::close(probe);
    return probe;
}

// The hold takes the ending signals only while it lives and gives back what
// was there: an ignored signal stays ignored (and the hold goes on), a handler
// of the program's own runs once what was held has been shown (the program
// may then go on, with standard error its own again), and a handler a library
// set during the hold stays. The code a signal interrupted finds errno as it
// was. Each child reports what it saw as a warning.
TEST(LibraryOutputTest, TheHoldTakesTheEndingSignalsOnlyWhileItLives) {
    const struct {
        const char* what;
        void (*body)();
        int signal; // the signal that ends the child, 0 when it goes on to its end
        std::string expected;
    } cases[] = {
        {"an ignored signal",
         [] {
             std::signal(SIGHUP, SIG_IGN);
             std::string report;
             {
                 orva::LibraryOutput held;
                 std::fputs("held through an ignored signal\n", stderr);
                 ::raise(SIGHUP);
                 report = handlerOf(SIGHUP) == SIG_IGN ? "ignored" : "taken";
                 report += ", " + std::to_string(held.release()) + " lines held";
             }
             Log::warn(report + (handlerOf(SIGHUP) == SIG_IGN ? ", ignored after" : ", not ignored after"));
         },
         0, "warning: ignored, 1 lines held, ignored after\n"},
        {"a handler of the program's own",
         [] {
             static volatile std::sig_atomic_t caught = 0;
             std::signal(SIGTERM, [](int) { caught = 1; });
             const auto term = handlerOf(SIGTERM);
             const auto fault = handlerOf(SIGSEGV);
             std::string report;
             {
                 orva::LibraryOutput held;
                 report += handlerOf(SIGTERM) != term && handlerOf(SIGSEGV) != fault ? "taken" : "not taken";
                 std::fputs("held\n", stderr);
                 ::raise(SIGTERM);
                 report += caught == 1 ? ", caught" : ", not caught";
                 std::fputs("after\n", stderr);
                 report += ", " + std::to_string(held.release()) + " lines";
             }
             Log::warn(report +
                       (handlerOf(SIGTERM) == term && handlerOf(SIGSEGV) == fault ? ", given back" : ", not given back"));
         },
         0, "held\nafter\nwarning: taken, caught, 0 lines, given back\n"},
        // Left standing, the hold's handler would take a signal with no hold
        // to pass on.
        {"a hold that ends without a signal",
         [] {
             const auto term = handlerOf(SIGTERM);
             const auto fault = handlerOf(SIGSEGV);
             {
                 orva::LibraryOutput held;
                 std::fputs("held\n", stderr);
             }
             Log::warn(handlerOf(SIGTERM) == term && handlerOf(SIGSEGV) == fault ? "given back" : "not given back");
             ::raise(SIGTERM);
         },
         SIGTERM, "warning: given back\n"},
        // A sound library that sets its own handler while the device opens,
        // one that hands on to the handler it found, as crash reporters do.
        {"a handler a library sets during the hold",
         [] {
             static struct sigaction found {};
             struct sigaction library {};
             library.sa_sigaction = [](int signal, siginfo_t* info, void* context) {
                 // Taken again, the signal came back to it: ends the loop.
                 static volatile std::sig_atomic_t calls = 0;
                 if (++calls > 1) {
                     std::_Exit(9);
                 }
                 const char line[] = "the library's handler\n";
                 orva::writeAll(STDERR_FILENO, line, sizeof line - 1);
                 if ((found.sa_flags & SA_SIGINFO) != 0) {
                     found.sa_sigaction(signal, info, context);
                 }
             };
             library.sa_flags = SA_SIGINFO;
             sigemptyset(&library.sa_mask);
             {
                 orva::LibraryOutput held;
                 ::sigaction(SIGTERM, &library, &found);
             }
             Log::warn(handlerOf(SIGTERM) == library.sa_handler ? "the library's stands" : "the library's is gone");
             ::raise(SIGTERM);
         },
         SIGTERM, "warning: the library's stands\nthe library's handler\n"},
        {"a pass-on",
         [] {
             orva::LibraryOutput held;
             std::fputs("held\n", stderr);
             errno = EDOM;
             orva::passHeldOutputOn();
             const int after = errno;
             held.release();
             Log::warn(after == EDOM ? "errno kept" : std::string("errno now ") + std::strerror(after));
         },
         0, "held\nwarning: errno kept\n"},
        {"a pass-on whose write fails",
         [] {
             const int channel = ::dup(STDERR_FILENO);
             int ends[2];
             if (channel < 0 || ::pipe(ends) != 0) {
                 return;
             }
             // The read end of a pipe: each write to it fails.
             orva::moveDescriptor(ends[0], STDERR_FILENO);
             int after = 0;
             {
                 orva::LibraryOutput held;
                 std::fputs("held\n", stderr);
                 errno = EDOM;
                 orva::passHeldOutputOn();
                 after = errno;
             }
             orva::moveDescriptor(channel, STDERR_FILENO);
             Log::warn(after == EDOM ? "errno kept" : std::string("errno now ") + std::strerror(after));
         },
         0, "warning: errno kept\n"},
        // The sound device opens under a new hold at each start of the
        // engine: a library's handler set during the first hold is the one
        // the second finds, and it hands on to the first hold's handler.
        {"a handler a library set during an earlier hold, and a termination during a later hold",
         [] {
             {
                 orva::LibraryOutput first;
                 setHandingOnHandler(SIGTERM);
             }
             orva::LibraryOutput second;
             std::fputs("held by the second\n", stderr);
             ::raise(SIGTERM);
         },
         SIGTERM, "held by the second\n"},
        {"a handler a library set during an earlier hold, and a termination after a later hold",
         [] {
             {
                 orva::LibraryOutput first;
                 setHandingOnHandler(SIGTERM);
             }
             std::string report;
             {
                 orva::LibraryOutput second;
                 std::fputs("held by the second\n", stderr);
                 report = std::to_string(second.release()) + " lines held";
             }
             Log::warn(report);
             ::raise(SIGTERM);
         },
         SIGTERM, "warning: 1 lines held\n"},
        // A library puts back the handler it found, the first hold's, once
        // that hold has ended: the next hold finds its own standing, and
        // hands on to what stood before it, the program's.
        {"the hold's own handler standing as a hold begins",
         [] {
             static volatile std::sig_atomic_t caught = 0;
             std::signal(SIGTERM, [](int) { caught = 1; });
             struct sigaction found {};
             {
                 orva::LibraryOutput first;
                 struct sigaction library {};
                 library.sa_handler = [](int) {};
                 sigemptyset(&library.sa_mask);
                 ::sigaction(SIGTERM, &library, &found);
             }
             ::sigaction(SIGTERM, &found, nullptr);
             std::string report;
             {
                 orva::LibraryOutput second;
                 std::fputs("held\n", stderr);
                 ::raise(SIGTERM);
                 report = caught == 1 ? "caught" : "not caught";
             }
             Log::warn(report);
         },
         0, "held\nwarning: caught\n"},
        // A handler set for one of the signals beyond the faults and the
        // player's is the program's way of using it: the signal ends nothing,
        // and the hold leaves it alone.
        {"a handler of the program's own for a signal it uses",
         [] {
             static volatile std::sig_atomic_t caught = 0;
             std::signal(SIGUSR1, [](int) { caught = 1; });
             const auto before = handlerOf(SIGUSR1);
             std::string report;
             {
                 orva::LibraryOutput held;
                 report = handlerOf(SIGUSR1) == before ? "left alone" : "taken";
                 std::fputs("held\n", stderr);
                 ::raise(SIGUSR1);
                 report += caught == 1 ? ", caught, " : ", not caught, ";
                 report += std::to_string(held.release()) + " lines held";
             }
             Log::warn(report);
         },
         0, "warning: left alone, caught, 1 lines held\n"},
        {"a later hold after a pass-on the program lived through",
         [] {
             static volatile std::sig_atomic_t caught = 0;
             std::signal(SIGTERM, [](int) { caught = 1; });
             std::string report;
             {
                 orva::LibraryOutput held;
                 std::fputs("passed on\n", stderr);
                 ::raise(SIGTERM);
                 report = caught == 1 ? "caught" : "not caught";
             }
             {
                 orva::LibraryOutput later;
                 std::fputs("held later\n", stderr);
                 report += ", then " + std::to_string(later.release()) + " lines held";
             }
             Log::warn(report);
         },
         0, "passed on\nwarning: caught, then 1 lines held\n"},
        // Refused while the earlier one's descriptors are open: what is
        // written meanwhile goes to standard error, and the earlier hold's
        // end still closes them.
        {"a hold begun after a pass-on, before the earlier hold has ended",
         [] {
             const int firstFree = lowestFreeDescriptor();
             std::string report;
             {
                 orva::LibraryOutput earlier;
                 std::fputs("passed on\n", stderr);
                 orva::passHeldOutputOn();
                 {
                     orva::LibraryOutput refused;
                     std::fputs("not held\n", stderr);
                     report = std::to_string(refused.release());
                 }
                 report += ", " + std::to_string(earlier.release());
             }
             report += lowestFreeDescriptor() == firstFree ? ", closed" : ", left open";
             {
                 orva::LibraryOutput later;
                 std::fputs("held later\n", stderr);
                 report += ", then " + std::to_string(later.release()) + " lines held";
             }
             Log::warn(report);
         },
         0, "passed on\nnot held\nwarning: 0, 0, closed, then 1 lines held\n"},
        // The end of the hold comes on the main thread while a pass-on on
        // another writes (its program's handler let the process go on):
        // the pass-on, done last, closes the hold's descriptors.
        {"a pass-on that outlives its hold",
         [] {
             const int firstFree = lowestFreeDescriptor();
             std::string report;
             {
                 HeldWrite write(STDERR_FILENO);
                 orva::LibraryOutput held;
                 std::fputs("passed on\n", stderr);
                 std::thread passer([] { orva::passHeldOutputOn(); });
                 write.awaitWriter();
                 report = std::to_string(held.release()) + " lines at the end";
                 write.letGo();
                 passer.join();
             }
             report += lowestFreeDescriptor() == firstFree ? ", closed" : ", left open";
             {
                 orva::LibraryOutput later;
                 std::fputs("held later\n", stderr);
                 report += ", then " + std::to_string(later.release()) + " lines held";
             }
             Log::warn(report);
         },
         0, "passed on\nwarning: 0 lines at the end, closed, then 1 lines held\n"},
        // Standard error is still the memory file until the pass-on is done.
        {"a message logged while a pass-on writes",
         [] {
             HeldWrite write(STDERR_FILENO);
             orva::LibraryOutput held;
             std::fputs("passed on\n", stderr);
             std::thread passer([] { orva::passHeldOutputOn(); });
             write.awaitWriter();
             Log::warn("logged meanwhile");
             write.letGo();
             passer.join();
         },
         0, "warning: logged meanwhile\npassed on\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ChildEnd end = runToTheEnd([&c] {
            unsetenv("ORVA_LOG");
            c.body();
        });
        EXPECT_EQ(end.exitCode, c.signal != 0 ? -1 : 0);
        EXPECT_EQ(end.signal, c.signal);
        EXPECT_EQ(end.standardError, c.expected);
    }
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
