// An Ogg Vorbis file that ends inside its headers: the decoder library refuses
// it, and loses a block of its own on the way (see tests/lsan.supp). Under the
// sanitizer build this test fails at exit when that loss is reported as a leak.

#include "SoundFile.h"

#include "LogCapture.h"
#include "ScratchDir.h"

#include "audio/OpenAL_Buffer.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <string>
#include <vector>

TEST(SpoiledOggTest, AVorbisFileCutInsideItsHeadersIsRefusedWithAWarningAndNoLeak) {
    ScratchDir dir;
    writeSoundFile("whole.ogg", 1, 44100, sines(44100, 1), SF_FORMAT_OGG | SF_FORMAT_VORBIS);
    // Past the first page (58 bytes: the identification header), short of the
    // comment and setup headers.
    for (const std::uintmax_t kept : {100u, 3000u}) {
        SCOPED_TRACE(kept);
        std::filesystem::copy_file("whole.ogg", "cut.ogg", std::filesystem::copy_options::overwrite_existing);
        std::filesystem::resize_file("cut.ogg", kept);
        LogCapture log;
        const OpenAL_Buffer buffer("cut.ogg");

        EXPECT_EQ(buffer.sampleCount, 0);
        const std::vector<std::string> warnings = log.texts(Log::Level::Warning);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_EQ(warnings[0].rfind("Sound file \"cut.ogg\" could not be decoded: ", 0), 0u) << warnings[0];
    }
}
