#pragma once

#include "core/FileUtils.h"
#include "core/NodeResource.h"

#include <GL/glew.h>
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
};
