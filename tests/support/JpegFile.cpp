/*
 * Builds JPEG files in memory with libjpeg from a layout, each paired with the pixels a correct
 * decoder should give. Samples come from a fixed ramp; for CMYK the expected RGB is worked out
 * alongside. The compressor is set up from the layout (colour space, Adobe marker, sampling,
 * coding, restarts, scan script) and fed one row at a time.
 */
#include "JpegFile.h"

#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>

namespace {

// Smooth ramps, which JPEG keeps well (they wrap only past 40 x 24 pixels).
unsigned char sample(unsigned x, unsigned y, int c) {
    // Example: x 1, y 2, c 0 gives (30 + 1 + 6) % 220 = 37.
    return static_cast<unsigned char>((30 + x * (c + 1) + y * (3 - c)) % 220);
}

} // namespace

JpegPicture jpegFile(const JpegLayout& layout) {
    const int n = layout.components;
    JpegPicture picture;
    picture.channels = n == 1 ? 1 : 3;
    std::vector<unsigned char> input;
    for (unsigned y = 0; y < layout.height; ++y) {
        for (unsigned x = 0; x < layout.width; ++x) {
            for (int c = 0; c < n; ++c) {
                input.push_back(sample(x, y, c));
            }
            if (n == 4) {
                // A colour times the black; Adobe's CMYK is stored inverted.
                const unsigned char* cmyk = &input[input.size() - 4];
                // For PlainCmyk, 0 means no ink, so the light is 255 - ink. Example: C 40 and K 20
                // give 215 * 235 / 255 = 198.
                const bool inverted = layout.inks != JpegInks::PlainCmyk;
                const auto light = [inverted](unsigned ink) { return inverted ? ink : 255 - ink; };
                for (int c = 0; c < 3; ++c) {
                    picture.pixels.push_back(static_cast<unsigned char>(light(cmyk[c]) * light(cmyk[3]) / 255));
                }
            } else {
                // Grey and RGB expect exactly the samples just pushed for this pixel.
                picture.pixels.insert(picture.pixels.end(), input.end() - n, input.end());
            }
        }
    }

    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = layout.width;
    info.image_height = layout.height;
    info.input_components = n;
    info.in_color_space = n == 1 ? JCS_GRAYSCALE : n == 3 ? JCS_RGB : JCS_CMYK;
    jpeg_set_defaults(&info);
    if (n == 4) {
        jpeg_set_colorspace(&info, layout.inks == JpegInks::AdobeYcck ? JCS_YCCK : JCS_CMYK);
        info.write_Adobe_marker = layout.inks == JpegInks::PlainCmyk ? FALSE : TRUE;
    }
    jpeg_set_quality(&info, 95, TRUE);
    info.comp_info[0].h_samp_factor = layout.lumaWide;
    info.comp_info[0].v_samp_factor = layout.lumaHigh;
    info.arith_code = layout.arithmetic ? TRUE : FALSE;
    info.restart_interval = layout.restartInterval;
    // info.scan_info points into this vector, so it is filled before that pointer is taken and
    // lives until compression ends.
    std::vector<jpeg_scan_info> scans;
    if (layout.manyScans) {
        // A grey picture's coefficients, each first sent without its lowest
        // bit and then refined: 2 x 64 scans.
        for (int refine = 0; refine < 2; ++refine) {
            for (int k = 0; k < 64; ++k) {
                // One component, coefficient k alone; Ah = refine, Al = 1 - refine, so the first
                // pass drops the low bit and the second sends it.
                scans.push_back({1, {0, 0, 0, 0}, k, k, refine, 1 - refine});
            }
        }
        info.scan_info = scans.data();
        info.num_scans = static_cast<int>(scans.size());
    } else if (layout.scanPerComponent) {
        for (int c = 0; c < n; ++c) {
            scans.push_back({1, {c, 0, 0, 0}, 0, 63, 0, 0});
        }
        info.scan_info = scans.data();
        info.num_scans = static_cast<int>(scans.size());
    } else if (layout.progressive) {
        jpeg_simple_progression(&info);
    }
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // A row holds width * n samples, so row r starts at r * width * n.
        JSAMPROW row = &input[std::size_t{info.next_scanline} * layout.width * n];
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    picture.bytes.assign(reinterpret_cast<const char*>(buffer), size);
    jpeg_destroy_compress(&info);
    // jpeg_mem_dest allocated the buffer; it is freed only after its bytes are copied into the
    // picture.
    std::free(buffer);
    return picture;
}

double meanDifference(const unsigned char* a, const unsigned char* b, std::size_t bytes) {
    double sum = 0;
    for (std::size_t i = 0; i < bytes; ++i) {
        sum += a[i] > b[i] ? a[i] - b[i] : b[i] - a[i];
    }
    // Zero bytes gives 0 rather than a division by zero.
    return bytes > 0 ? sum / static_cast<double>(bytes) : 0;
}
