#pragma once

#include "core/Budget.h"
#include "core/FileUtils.h"
#include "core/NodeResource.h"
#include "rendering/ImageDecoder.h"

#include <GL/glew.h>
#include <cstdint>
#include <string>

// A 2D GL texture made from an image file, shared through its reference count.
// Filtering and wrapping are not set here: the mesh sets them at every draw.
class Texture : public virtual NodeResource {
public:
    std::string src;
    unsigned width = 0;
    unsigned height = 0;
    unsigned channels = 0;
    unsigned numPixels = 0;
    unsigned numBytes = 0;
    GLuint textureId = 0;
    // Keep the pixels in memory after uploading them.
    bool storeData;
    // Rows of width * channels bytes, no padding, first row first; freed with free().
    unsigned char* data = nullptr;
    bool useMipmaps;
    // Who a load refused for the budget names: "Texture \"src\"" when empty;
    // an asset that holds the texture names its entry and picture.
    std::string refusalName;

    Texture(const std::string& src, bool storeData, bool autoRelease, bool useMipmaps);
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;
    ~Texture() override;

    void load() override;
    void unload() override;

    virtual void uploadSubImage();
    virtual void uploadImage();
    virtual void loadImageData();
    virtual void unloadImageData();
    // Where the texture writer puts a file name: "data/images/" + filename.
    static std::string imagePath(const std::string& filename);
    // Writes imagePath(filename) as PNG or TGA; false when it was not saved.
    virtual bool saveImageData(const std::string& filename, bool flipVertically, bool png);
    // The same without a message: false, with the reason in problem, when the
    // file was not written.
    bool writeImageData(const std::string& filename, bool flipVertically, bool png, std::string* problem);
    // The same to a path of its own rather than one under "data/images/". A
    // file that fails part-way (a full disk) is removed. error, when given,
    // gets the system's error number of a failed write (orva::writeWholeFile).
    bool writeImageFile(const std::string& path, bool flipVertically, bool png, std::string* problem,
                        orva::IfPresent ifPresent = orva::IfPresent::Replace, int* error = nullptr);
    virtual void genTextures();
    // Sets the sizes and the pixel and byte counts that follow from them.
    void setSize(unsigned width, unsigned height, unsigned channels);

    // GL_RED, GL_RG, GL_RGB or GL_RGBA; any other count throws "Invalid number of image channels".
    static GLenum formatForChannels(unsigned channels);

    // Weighs the picture by the size its header declares, before anything is
    // decoded: takes what the texture will hold once loaded from the process's
    // memory budget, and its GL textures from theirs. False, taking nothing,
    // when either does not fit. Once weighed, the texture decodes no picture
    // that declares more bytes than this one, and uploads none whose GL copy
    // needs more than its share unless the budget has room for it.
    bool weigh(const orva::ImageSize& declared);
    // What it would hold once loaded for a picture of that size: the pixels
    // (kept, or held while they upload) and the GL copy.
    virtual std::uint64_t bytesToHold(const orva::ImageSize& size) const;
    // What it holds now: its pixels while it has them, its GL copy while loaded.
    virtual std::uint64_t heldBytes() const;
    // The GL textures it makes: one, or more for a texture cut in pieces.
    virtual unsigned glTextureCount() const { return 1; }
    // Its share of the memory budget: nothing until weighed, then what it
    // weighed, and once loaded or unloaded what it holds.
    const orva::BudgetShare& budgetShare() const { return share; }
    // The bytes the driver keeps for the levels of a GL texture of that size,
    // as Mesa's software renderer lays them out in the process's memory: three
    // channels as four, each row padded to 64 bytes and the rows to a multiple
    // of four, for every mipmap level.
    static std::uint64_t glBytes(unsigned width, unsigned height, unsigned channels, bool mipmaps);
    // What one GL texture holds besides its levels, whatever its size: the
    // driver's texture object, and what mipmaps of the smallest sizes leave
    // behind (measured: 2 to 15 KB).
    static constexpr std::uint64_t glObjectBytes = 16 * 1024;

protected:
    // The load of the texture itself: takes its share of the budget (the one
    // reservation of a load), decodes when it has no pixels, uploads
    // and lets the pixels go unless it keeps them. False when nothing was
    // uploaded (the failure has been reported).
    bool loadOwn();
    // Gives back what a weighed texture no longer holds.
    void settleBudget();

private:
    // What a load would hold: that of the pixels in hand, or of the picture as
    // weighed when it has to decode it.
    std::uint64_t bytesToLoad() const;
    // Each load of a weighed texture first takes what it will hold, before
    // anything is decoded, as weighing did for the first: once unloaded, the
    // texture holds only what it kept. False, taking nothing and after the
    // error, when the budget has no room; the texture stays unloaded and keeps
    // what it kept. True for a texture never weighed or already loaded.
    bool reserveToLoad();

    orva::BudgetShare share{orva::memoryBudget()};
    orva::BudgetShare textureShare{orva::textureBudget()};
    // The picture as its header declared it when weighed; no pixels while not weighed.
    orva::ImageSize weighed;
};
