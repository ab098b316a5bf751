/*
 * Checks Texture and ProgrammaticTexture against a live GL context: uploading one to four
 * channels, uploading again, unloading, replacing pixels, decoding files, reporting files that
 * cannot be read, and writing PNG and TGA images. Small helpers build pixel buffers, wrap them in
 * programmatic textures and decode written files with stb_image, so the tests can compare bytes
 * exactly. Table-driven cases run in loops, each under a SCOPED_TRACE that names the case. Objects
 * that inject failures, such as FailingOpen, FailingRead, FileSizeLimit and FullDisk, are kept in
 * a scope around the one call they disturb.
 */
#include "ChildProcess.h"
#include "FailingOpen.h"
#include "FailingRead.h"
#include "FullDisk.h"
#include "GLContext.h"
#include "JpegFile.h"
#include "LogCapture.h"
#include "PixelTexture.h"
#include "ScratchDir.h"
#include "SpoiledFiles.h"
#include "core/FileUtils.h"
#include "rendering/ProgrammaticTexture.h"
#include "rendering/Texture.h"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// Distinct bytes, so a skewed row or a swapped channel shows.
Bytes pattern(unsigned w, unsigned h, unsigned n, unsigned seed = 0) {
    // The first factor is widened to size_t before the multiply, so a large w * h * n does not
    // wrap in unsigned arithmetic.
    Bytes bytes(static_cast<std::size_t>(w) * h * n);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // With seed 0 the bytes run 10, 17, 24 and so on. Because 7 and 256 share no factor, a
        // value repeats only after 256 bytes. A different seed shifts every byte, so two patterns
        // of the same size differ everywhere (seed 100 starts 110, 117).
        bytes[i] = static_cast<unsigned char>(seed + 10 + i * 7);
    }
    return bytes;
}

// Bytes that neither PNG nor TGA can compress much.
Bytes noise(std::size_t size) {
    Bytes bytes(size);
    // A fixed start state makes each call with the same size return the same bytes, so a failing
    // case repeats exactly.
    std::uint32_t state = 12345;
    for (unsigned char& b : bytes) {
        // Linear congruential step. Unsigned overflow wraps it modulo 2^32.
        state = state * 1664525u + 1013904223u;
        // Only the top byte is kept, because the low bits of this kind of generator repeat after
        // short periods.
        b = static_cast<unsigned char>(state >> 24);
    }
    return bytes;
}

std::unique_ptr<ProgrammaticTexture> makeTexture(unsigned w, unsigned h, unsigned n, const Bytes& pixels) {
    // The unique_ptr takes the pointer, so each test deletes its texture when the test ends.
    return std::unique_ptr<ProgrammaticTexture>(pixelTexture(w, h, n, pixels));
}

Bytes pixelsOf(const Texture& texture) {
    // Copies numBytes from data. Callers must make sure data is not null, which is why the tests
    // assert that first.
    return Bytes(texture.data, texture.data + texture.numBytes);
}

// Rows in reverse order.
Bytes flipped(const Bytes& bytes, unsigned w, unsigned h, unsigned n) {
    // Rows are tightly packed, with no padding. For example, 4 pixels of RGBA make 16 bytes.
    const std::size_t row = static_cast<std::size_t>(w) * n;
    Bytes out(bytes.size());
    for (unsigned y = 0; y < h; ++y) {
        // Output row y takes input row h - 1 - y. With h = 2, row 0 gets row 1 and row 1 gets row
        // 0.
        std::memcpy(out.data() + y * row, bytes.data() + (h - 1 - y) * row, row);
    }
    return out;
}

struct Decoded {
    int width = 0;
    int height = 0;
    int channels = 0;
    Bytes pixels;
};

// When stbi_load fails, pixels stays empty, so a comparison with the expected bytes fails instead
// of reading a null buffer.
Decoded decode(const std::string& path) {
    Decoded d;
    // Asking for 0 channels makes stb keep the file's own channel count, so the tests can check
    // the count that was written as well.
    unsigned char* raw = stbi_load(path.c_str(), &d.width, &d.height, &d.channels, 0);
    if (raw != nullptr) {
        // The buffer belongs to stb. It is copied and then handed back to stbi_image_free.
        d.pixels.assign(raw, raw + static_cast<std::size_t>(d.width) * d.height * d.channels);
        stbi_image_free(raw);
    }
    return d;
}

void writePng(const std::string& path, unsigned w, unsigned h, unsigned n, const Bytes& pixels) {
    // The stride is w * n, so rows are unpadded. stbi_write_png returns 0 on failure. An ASSERT in
    // a void helper only leaves the helper; the calling test goes on.
    ASSERT_NE(stbi_write_png(path.c_str(), static_cast<int>(w), static_cast<int>(h), static_cast<int>(n),
                             pixels.data(), static_cast<int>(w * n)),
              0);
}

// The writer tests expect saves under data/images, resolved from the working directory, and one
// case writes to data/screenshots.
void makeDataFolders() {
    std::filesystem::create_directories("data/images");
    std::filesystem::create_directories("data/screenshots");
}

class TextureTest : public GLContextTest {
protected:
    // Lets a test check that an upload leaves the unpack alignment as it found it. GL starts with
    // 4.
    static GLint unpackAlignment() {
        GLint value = 0;
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &value);
        return value;
    }
};

struct ChannelCase {
    unsigned channels;
    GLenum format;
};

// The GL pixel format expected for each channel count.
const std::vector<ChannelCase> channelCases = {{1, GL_RED}, {2, GL_RG}, {3, GL_RGB}, {4, GL_RGBA}};

} // namespace

// With width 3, rows are 3, 6, 9 and 12 bytes for one to four channels. None of these is a
// multiple of 8, so under the alignment of 8 set below, an upload that kept the caller's alignment
// would read padded rows and skew the image.
TEST_F(TextureTest, OddWidthImagesUploadByteForByteInTheirChannelFormat) {
    for (const ChannelCase& c : channelCases) {
        SCOPED_TRACE("channels " + std::to_string(c.channels));
        const Bytes pixels = pattern(3, 2, c.channels);
        auto texture = makeTexture(3, 2, c.channels, pixels);
        // Set just before load, so the check at the end shows load put the caller's value back.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 8);

        texture->load();

        EXPECT_EQ(Texture::formatForChannels(c.channels), c.format);
        GLint internalFormat = 0;
        glBindTexture(GL_TEXTURE_2D, texture->textureId);
        // Level 0's internal format must be the unsized channel format itself.
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &internalFormat);
        EXPECT_EQ(static_cast<GLenum>(internalFormat), c.format);
        EXPECT_EQ(readTexture(*texture), pixels);
        EXPECT_EQ(unpackAlignment(), 8) << "the caller's unpack alignment is restored";
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

TEST_F(TextureTest, SubImageUploadReplacesThePixelsOfTheSameTexture) {
    auto texture = makeTexture(3, 3, 3, pattern(3, 3, 3));
    texture->load();
    const GLuint id = texture->textureId;
    const Bytes replacement = pattern(3, 3, 3, 100);
    // The texture's buffer is 3 * 3 * 3 = 27 bytes, the same size as the replacement, so the copy
    // fills it exactly.
    std::memcpy(texture->data, replacement.data(), replacement.size());

    texture->uploadSubImage();

    EXPECT_EQ(texture->textureId, id);
    EXPECT_EQ(readTexture(*texture), replacement);
    // 4 is GL's default; this test never changes it.
    EXPECT_EQ(unpackAlignment(), 4);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Errors in the channel count are thrown as a C string, which is why the catch takes const char*.
// The 20-byte buffer covers 2 * 2 * 5.
TEST_F(TextureTest, ChannelCountsOutsideOneToFourThrowAtUpload) {
    for (unsigned channels : {0u, 5u}) {
        SCOPED_TRACE("channels " + std::to_string(channels));
        auto texture = makeTexture(2, 2, channels, Bytes(20, 0));
        try {
            texture->load();
            ADD_FAILURE() << "no throw";
        } catch (const char* message) {
            EXPECT_STREQ(message, "Invalid number of image channels");
        }
        EXPECT_FALSE(texture->loaded);
        // An id of 0 shows the throw leaves no texture id set on the object.
        EXPECT_EQ(texture->textureId, 0u) << "no GL texture may be left behind";
        EXPECT_EQ(unpackAlignment(), 4);
    }
}

TEST_F(TextureTest, LoadingTwiceUploadsOnce) {
    auto texture = makeTexture(2, 2, 4, pattern(2, 2, 4));
    texture->load();
    const GLuint id = texture->textureId;
    const Bytes uploaded = readTexture(*texture);
    // Only the CPU copy changes. If load uploaded again, the read-back would show the flipped
    // byte.
    texture->data[0] ^= 0xFF;

    texture->load();

    EXPECT_TRUE(texture->loaded);
    EXPECT_EQ(texture->textureId, id);
    EXPECT_EQ(readTexture(*texture), uploaded) << "a second load must not upload again";
}

TEST_F(TextureTest, UnloadDeletesTheGLTextureAndKeepsThePixels) {
    const Bytes pixels = pattern(3, 2, 3);
    auto texture = makeTexture(3, 2, 3, pixels);
    texture->load();
    const GLuint id = texture->textureId;
    ASSERT_TRUE(glIsTexture(id));

    texture->unload();

    EXPECT_FALSE(glIsTexture(id));
    EXPECT_EQ(texture->textureId, 0u);
    EXPECT_FALSE(texture->loaded);
    ASSERT_NE(texture->data, nullptr);
    EXPECT_EQ(pixelsOf(*texture), pixels);

    // A second load after unload uploads again from the pixels that were kept.
    texture->load();
    EXPECT_EQ(readTexture(*texture), pixels);
}

TEST_F(TextureTest, SetTextureDataMakesANewGLTextureFromTheNewPixels) {
    auto texture = makeTexture(3, 2, 4, pattern(3, 2, 4));
    texture->load();
    const GLuint oldId = texture->textureId;
    const Bytes replacement = pattern(3, 2, 4, 50);
    // The test never frees this buffer; after setTextureData it is the texture's data.
    unsigned char* buffer = mallocCopy(replacement);

    // The old buffer is the texture's own: the sanitizer build shows a leak if it is dropped.
    texture->setTextureData(buffer);

    EXPECT_EQ(texture->data, buffer);
    EXPECT_TRUE(texture->loaded);
    // Setting new data gives a new GL id, and the old one is deleted.
    EXPECT_NE(texture->textureId, oldId);
    EXPECT_TRUE(glIsTexture(texture->textureId));
    EXPECT_FALSE(glIsTexture(oldId)) << "the replaced GL texture is deleted";
    EXPECT_EQ(readTexture(*texture), replacement);
}

TEST_F(TextureTest, SetTextureDataWithItsOwnBufferReuploadsTheEditedPixels) {
    auto texture = makeTexture(2, 2, 1, pattern(2, 2, 1));
    texture->load();
    // Index 3 is the last pixel of a 2 by 2 single-channel image.
    texture->data[3] = 0xAB;
    const Bytes edited = pixelsOf(*texture);

    // Passing the texture's own buffer must not release it before the re-upload reads it.
    texture->setTextureData(texture->data);

    ASSERT_NE(texture->data, nullptr);
    EXPECT_EQ(pixelsOf(*texture), edited);
    EXPECT_EQ(readTexture(*texture), edited);
}

TEST(ProgrammaticTextureTest, IsAnAutoReleasedTextureThatKeepsItsPixels) {
    // Checks the defaults of a texture built with true: no source, a name that is only the prefix,
    // all three flags set, and no pixels or GL id yet.
    ProgrammaticTexture texture(true);
    EXPECT_EQ(texture.src, "");
    EXPECT_EQ(texture.name, "Texture ");
    EXPECT_TRUE(texture.storeData);
    EXPECT_TRUE(texture.autoRelease);
    EXPECT_TRUE(texture.useMipmaps);
    EXPECT_EQ(texture.data, nullptr);
    EXPECT_EQ(texture.textureId, 0u);
}

TEST_F(TextureTest, FileTexturesDecodeAtTheFileChannelCount) {
    ScratchDir scratch;
    for (const ChannelCase& c : channelCases) {
        SCOPED_TRACE("channels " + std::to_string(c.channels));
        const std::string file = "image" + std::to_string(c.channels) + ".png";
        const Bytes pixels = pattern(3, 2, c.channels);
        writePng(file, 3, 2, c.channels, pixels);
        // The second argument is storeData, as the next test shows. Here the pixels are kept, so
        // they can be compared after load.
        Texture texture(file, true, false, false);
        EXPECT_EQ(texture.name, "Texture " + file);
        EXPECT_EQ(texture.data, nullptr) << "nothing is read before load";

        texture.load();

        EXPECT_TRUE(texture.loaded);
        EXPECT_EQ(texture.width, 3u);
        EXPECT_EQ(texture.height, 2u);
        EXPECT_EQ(texture.channels, c.channels);
        // 3 by 2 gives 6 pixels, and numBytes is 6 times the channels, for example 18 for RGB.
        EXPECT_EQ(texture.numPixels, 6u);
        EXPECT_EQ(texture.numBytes, 6u * c.channels);
        ASSERT_NE(texture.data, nullptr);
        EXPECT_EQ(pixelsOf(texture), pixels);
        EXPECT_EQ(readTexture(texture), pixels);
    }
}

TEST_F(TextureTest, StoreDataDecidesWhetherPixelsOutliveTheUpload) {
    ScratchDir scratch;
    const Bytes pixels = pattern(3, 2, 3);
    writePng("image.png", 3, 2, 3, pixels);
    for (bool storeData : {false, true}) {
        SCOPED_TRACE(storeData ? "storeData" : "no storeData");
        Texture texture("image.png", storeData, false, false);

        texture.load();

        // Without storeData the pixels are freed once uploaded, but the sizes (3 * 2 * 3 = 18)
        // stay.
        EXPECT_EQ(texture.data != nullptr, storeData);
        EXPECT_EQ(texture.numBytes, 18u) << "the sizes stay";
        EXPECT_EQ(readTexture(texture), pixels);

        // The next load decodes the file again or reuses the kept pixels.
        texture.unload();
        texture.load();
        EXPECT_EQ(texture.data != nullptr, storeData);
        EXPECT_EQ(readTexture(texture), pixels);
    }
}

namespace {

// One way a file fails to load. A case that gives only a file and content fails in the decoder
// itself.
struct UnreadableCase {
    const char* file;
    const char* content; // null: the file does not exist
    int openFails = 0;   // the error the open fails with, before the system is asked
    std::string reason = ""; // the whole reason, where the case names it
    int readFails = 0;   // the error its reads fail with, as the disk's would
    bool partway = false; // from the middle of the file on, not from its first byte
    bool picture = false; // a whole picture of the file's format in place of content
};

// A disk that fails is named with its own advice, whatever the file holds and
// however far it was read.
const std::string diskFailed = "it could not be read (Input/output error). " + orva::adviceFor(EIO);

// Covers a missing file, text, an empty file, no descriptor left, a read that fails at once, and
// reads that fail halfway through a real PNG and JPEG. For those last two, content is unused
// because picture is set.
const std::vector<UnreadableCase> unreadableCases = {
    {"missing.png", nullptr},
    {"notes.png", "these are not pixels"},
    {"empty.png", ""},
    // Whatever the file holds, the process has no descriptor left: the file is not to blame.
    {"opened-last.png", "these are not pixels", EMFILE,
     "could not be opened for reading (Too many open files). " + orva::adviceFor(EMFILE)},
    {"unread.png", "these are not pixels", 0, diskFailed, EIO},
    {"read-halfway.png", "", 0, diskFailed, EIO, true, true},
    {"read-halfway.jpg", "", 0, diskFailed, EIO, true, true},
};

// A picture of the file's format, large enough that its header lies in its first half.
void writePicture(const std::string& file) {
    // The last four characters choose the format. Only .jpg gets a JPEG; every other name gets a
    // PNG of 64 * 64 * 3 = 12288 noise bytes, which stays large after compression.
    if (file.substr(file.size() - 4) == ".jpg") {
        // The temporary stream is flushed and closed at the end of this statement, before the file
        // is measured.
        std::ofstream(file, std::ios::binary) << jpegFile({64, 64}).bytes;
    } else {
        writePng(file, 64, 64, 3, noise(64 * 64 * 3));
    }
}

} // namespace

TEST_F(TextureTest, AnUnreadableFileIsReportedByNameAndLeavesTheTextureEmpty) {
    ScratchDir scratch;
    for (const UnreadableCase& c : unreadableCases) {
        SCOPED_TRACE(c.file);
        if (c.picture) {
            writePicture(c.file);
        } else if (c.content != nullptr) {
            scratch.write(c.file, c.content);
        }
        LogCapture log;
        // With throwOnError off, a failure is logged instead of being fatal, so the test can read
        // the message and the texture afterwards.
        Log::throwOnError = false;
        Texture texture(c.file, false, false, false);

        {
            const FailingOpen failing(c.openFails != 0 ? c.file : "", c.openFails);
            // Measured only for part-way cases, which always write a picture, so the file exists.
            // A noise PNG of over 12 KB fails from about its sixth kilobyte on.
            const std::uint64_t half = c.partway ? std::filesystem::file_size(c.file) / 2 : 0;
            const FailingRead unread(c.readFails != 0 ? c.file : "", c.readFails, half);
            EXPECT_NO_THROW(texture.load());
        }

        const std::vector<std::string> errors = log.texts(Log::Level::Error);
        ASSERT_EQ(errors.size(), 1u);
        const std::string prefix = std::string("Texture \"") + c.file + "\" could not be loaded: ";
        // rfind with position 0 tests whether the message starts with the prefix.
        EXPECT_EQ(errors[0].rfind(prefix, 0), 0u) << errors[0];
        EXPECT_GT(errors[0].size(), prefix.size()) << "the decoder's reason follows";
        // Only the EMFILE and EIO cases fix the whole reason; decoder messages are only checked to
        // be there.
        if (!c.reason.empty()) {
            EXPECT_EQ(errors[0].substr(prefix.size()), c.reason);
        }
        EXPECT_EQ(texture.data, nullptr);
        EXPECT_EQ(texture.textureId, 0u) << "no GL texture for an image without pixels";
        EXPECT_FALSE(texture.loaded);
        EXPECT_EQ(texture.width, 0u);
        EXPECT_EQ(texture.height, 0u);
        EXPECT_EQ(texture.channels, 0u);
        EXPECT_EQ(texture.numBytes, 0u);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

TEST(TextureErrorTest, FailuresEndTheProgramWhenErrorsAreFatal) {
    // A death test runs the block in a child process, so setting throwOnError and exiting do not
    // affect the other tests. The dots are escaped because the pattern is a regular expression.
    EXPECT_EXIT(
        {
            ScratchDir scratch;
            Log::throwOnError = true;
            Texture texture("missing.png", false, false, false);
            texture.load();
        },
        testing::ExitedWithCode(1), "Texture \"missing\\.png\" could not be loaded: ");
    // No data folders are made in this scratch directory before the save.
    EXPECT_EXIT(
        {
            ScratchDir scratch;
            Log::throwOnError = true;
            auto texture = makeTexture(2, 2, 4, pattern(2, 2, 4));
            texture->saveImageData("x.png", false, true);
        },
        testing::ExitedWithCode(1), "Texture \"data/images/x\\.png\" not saved");
}

namespace {

struct RoundTripCase {
    unsigned width;
    unsigned height;
    unsigned channels;
    bool png;
    bool flip;
};

// Covers one to four channels, PNG and TGA, flipped and not, and odd widths 3 and 5. Each case
// gets a distinct file name.
const std::vector<RoundTripCase> roundTripCases = {
    {4, 2, 4, true, false}, {4, 2, 4, true, true},  {4, 2, 4, false, false}, {4, 2, 4, false, true},
    {3, 3, 3, true, true},  {3, 3, 3, false, true}, {3, 2, 1, true, false},  {3, 2, 1, false, true},
    {5, 2, 2, true, true},  {5, 2, 2, false, false},
};

} // namespace

TEST(TextureWriterTest, PngAndTgaRoundTripFlippedAsAsked) {
    ScratchDir scratch;
    makeDataFolders();
    for (const RoundTripCase& c : roundTripCases) {
        // For example, 4 channels, flipped, PNG gives "out4f.png".
        const std::string file = "out" + std::to_string(c.channels) + (c.flip ? "f" : "") + (c.png ? ".png" : ".tga");
        SCOPED_TRACE(file);
        const Bytes pixels = pattern(c.width, c.height, c.channels);
        const Bytes expected = c.flip ? flipped(pixels, c.width, c.height, c.channels) : pixels;
        auto texture = makeTexture(c.width, c.height, c.channels, pixels);
        LogCapture log;

        EXPECT_TRUE(texture->saveImageData(file, c.flip, c.png));

        EXPECT_TRUE(log.contains(Log::Level::Info, "Texture \"data/images/" + file + "\" saved"));
        EXPECT_TRUE(log.texts(Log::Level::Error).empty());
        const Decoded written = decode("data/images/" + file);
        EXPECT_EQ(written.width, static_cast<int>(c.width));
        EXPECT_EQ(written.height, static_cast<int>(c.height));
        EXPECT_EQ(written.channels, static_cast<int>(c.channels));
        EXPECT_EQ(written.pixels, expected);
        // A flipped save also flips the texture's own buffer in place, so afterwards the texture
        // holds the rows as written.
        EXPECT_EQ(pixelsOf(*texture), expected) << "the texture's own pixels stay as written";
    }
}

TEST(TextureWriterTest, FlippingWritesTheLastRowFirst) {
    ScratchDir scratch;
    makeDataFolders();
    // Each pixel repeats one value, so the two rows cannot be confused.
    const Bytes rows = {1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4,  // row 0
                        5, 5, 5, 5, 6, 6, 6, 6, 7, 7, 7, 7, 8, 8, 8, 8}; // row 1
    auto texture = makeTexture(4, 2, 4, rows);

    ASSERT_TRUE(texture->saveImageData("flip.png", true, true));

    const Decoded written = decode("data/images/flip.png");
    ASSERT_EQ(written.pixels.size(), rows.size());
    // The file's first 16 bytes must be row 1 of the texture, and its last 16 must be row 0.
    EXPECT_EQ(Bytes(written.pixels.begin(), written.pixels.begin() + 16), Bytes(rows.begin() + 16, rows.end()));
    EXPECT_EQ(Bytes(written.pixels.begin() + 16, written.pixels.end()), Bytes(rows.begin(), rows.begin() + 16));
    EXPECT_EQ(pixelsOf(*texture), written.pixels);
}

TEST(TextureWriterTest, NamesAreResolvedFromTheImagesFolder) {
    ScratchDir scratch;
    makeDataFolders();
    auto texture = makeTexture(2, 2, 4, pattern(2, 2, 4));

    // The name is joined to data/images/, so "../screenshots/x.png" lands in data/screenshots.
    EXPECT_TRUE(texture->saveImageData("../screenshots/x.png", true, true));

    EXPECT_TRUE(scratch.exists("data/screenshots/x.png"));
    EXPECT_FALSE(scratch.exists("data/images/x.png"));
    EXPECT_EQ(decode("data/screenshots/x.png").width, 2);
}

namespace {

// size is both width and height. dropPixels frees the pixels before the save, keeping the sizes.
struct FailedSaveCase {
    const char* what;
    std::string file;
    bool png;
    unsigned size;
    unsigned channels;
    bool dropPixels;
    const char* reason;
    rlim_t fileSizeLimit = RLIM_INFINITY; // a write past it fails with EFBIG
    std::size_t diskRoom = SIZE_MAX;      // a write past it fails as on a full disk
};

} // namespace

TEST(TextureWriterTest, FailedWritesAreReportedAsNotSaved) {
    ScratchDir scratch;
    makeDataFolders();
    // A socket or a pipe is no file to write: neither is opened to wait on or
    // written to, whatever its size.
    makeSocket("data/images/socket.png");
    makeFifo("data/images/pipe.png");
    const char* const socket = "a socket is there, not a regular file";
    // A large socket case is 256 * 256 * 4 = 262144 bytes, and a small one is 16. The cut cases
    // write 64 * 64 * 4 = 16384 noise bytes, far past a limit or disk room of 100 bytes. Five
    // channels is refused as having no pixels to write.
    const std::vector<FailedSaveCase> cases = {
        {"missing folder, png", "nowhere/x.png", true, 2, 4, false, "No such file or directory"},
        {"missing folder, tga", "nowhere/x.tga", false, 2, 4, false, "No such file or directory"},
        {"a small file to a socket, png", "socket.png", true, 2, 4, false, socket},
        {"a small file to a socket, tga", "socket.png", false, 2, 4, false, socket},
        {"a large file to a socket, png", "socket.png", true, 256, 4, false, socket},
        {"a large file to a socket, tga", "socket.png", false, 256, 4, false, socket},
        {"a pipe no one reads", "pipe.png", true, 2, 4, false, "a pipe is there, not a regular file"},
        // A file texture that does not keep its pixels has sizes but no data.
        {"no pixels, png", "empty.png", true, 2, 4, true, "there are no pixels to write"},
        {"no pixels, tga", "empty.tga", false, 2, 4, true, "there are no pixels to write"},
        {"five channels", "five.png", true, 2, 5, false, "there are no pixels to write"},
        {"past the file-size limit, png", "cut.png", true, 64, 4, false, "File too large", 100},
        {"past the file-size limit, tga", "cut.tga", false, 64, 4, false, "File too large", 100},
        {"a disk that fills part-way, png", "cut.png", true, 64, 4, false, "No space left on device", RLIM_INFINITY,
         100},
        {"a disk that fills part-way, tga", "cut.tga", false, 64, 4, false, "No space left on device", RLIM_INFINITY,
         100},
    };
    for (const FailedSaveCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto texture = makeTexture(c.size, c.size, c.channels, noise(c.size * c.size * c.channels));
        if (c.dropPixels) {
            texture->unloadImageData();
        }
        LogCapture log;
        Log::throwOnError = false;
        // Made only for cases that set a limit. They live to the end of this iteration, so they
        // affect just this save.
        std::unique_ptr<FileSizeLimit> limit;
        if (c.fileSizeLimit != RLIM_INFINITY) {
            limit = std::make_unique<FileSizeLimit>(c.fileSizeLimit);
        }
        std::unique_ptr<FullDisk> full;
        if (c.diskRoom != SIZE_MAX) {
            full = std::make_unique<FullDisk>(c.diskRoom);
        }

        // Not flipped, so the in-memory buffer is left as it was.
        EXPECT_FALSE(texture->saveImageData(c.file, false, c.png));

        EXPECT_EQ(log.texts(Log::Level::Error),
                  std::vector<std::string>{"Texture \"data/images/" + c.file + "\" not saved (" + c.reason + ")"});
        EXPECT_TRUE(log.texts(Log::Level::Info).empty());
    }
    // The cases refused before writing leave no file behind.
    EXPECT_FALSE(scratch.exists("data/images/empty.png"));
    EXPECT_FALSE(scratch.exists("data/images/empty.tga"));
    EXPECT_FALSE(scratch.exists("data/images/five.png"));
    // No part of a cut file is left; the socket and the pipe are not taken away.
    EXPECT_FALSE(scratch.exists("data/images/cut.png"));
    EXPECT_FALSE(scratch.exists("data/images/cut.tga"));
    EXPECT_TRUE(std::filesystem::is_socket("data/images/socket.png"));
    EXPECT_TRUE(std::filesystem::is_fifo("data/images/pipe.png"));
}
