#include "rendering/JpegReader.h"

#include "rendering/DecodeBudget.h"
#include "rendering/PictureInput.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <jerror.h>
#include <jpeglib.h>
#include <limits>
#include <string>

namespace orva {

struct JpegReader::Decompressor {
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    jpeg_source_mgr source{};
    jpeg_progress_mgr progress{};
    // The library's own memory methods, which the counted ones call.
    jpeg_memory_mgr library{};
    std::jmp_buf jump{};
    PictureInput* input = nullptr;
    DecodeBudget* budget = nullptr;
    // What the library said when it gave up, or a refusal of ours.
    char said[JMSG_LENGTH_MAX] = "";
    enum class Refusal { None, EndOfFile, TooManyScans, OutOfBudget } refusal = Refusal::None;
    // What each pool holds, as counted, and the virtual arrays asked for but
    // not yet made.
    std::size_t pooled[JPOOL_NUMPOOLS] = {};
    std::size_t requested = 0;
    // A bit for each component some scan has held so far.
    unsigned scanned = 0;
    // What the library said of the first bytes it passed over.
    char passedOver[JMSG_LENGTH_MAX] = "";
};

namespace {

using Decompressor = JpegReader::Decompressor;
using Refusal = Decompressor::Refusal;

Decompressor& of(j_common_ptr cinfo) {
    return *static_cast<Decompressor*>(cinfo->client_data);
}

// Ends the library's call with a refusal of ours: back to the setjmp of the
// reader, as the library's own errors go.
[[noreturn]] void giveUp(j_common_ptr cinfo, Refusal refusal) {
    Decompressor& d = of(cinfo);
    d.refusal = refusal;
    std::longjmp(d.jump, 1);
}

void onError(j_common_ptr cinfo) {
    Decompressor& d = of(cinfo);
    (*cinfo->err->format_message)(cinfo, d.said);
    std::longjmp(d.jump, 1);
}

// The warnings that mean pixels are missing: the data stops before the
// picture does (at the file's end or at a marker), or the decoder lost its
// way in it. The library would fill in the rest with grey.
bool damageWarning(int code) {
    switch (code) {
    case JWRN_JPEG_EOF:
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_MUST_RESYNC:
    case JWRN_BOGUS_PROGRESSION:
        return true;
    default:
        return false;
    }
}

// Damage ends the decode as an error does. Bytes passed over between the
// file's parts may be padding or damage, which the library cannot tell
// apart: the picture is kept, and the first such warning is remarked on. The
// other warnings (an unknown JFIF version or Adobe transform, odd scan
// parameters in a baseline picture) leave every pixel decoded, and go nowhere
// with the traces: the library never prints.
void onMessage(j_common_ptr cinfo, int level) {
    if (level >= 0) {
        return;
    }
    const int code = cinfo->err->msg_code;
    if (code == JWRN_EXTRANEOUS_DATA) {
        Decompressor& d = of(cinfo);
        if (d.passedOver[0] == '\0') {
            (*cinfo->err->format_message)(cinfo, d.passedOver);
        }
    } else if (damageWarning(code)) {
        (*cinfo->err->error_exit)(cinfo);
    }
}

void printNothing(j_common_ptr) {}

// The input, a buffer at a time. The end of the file ends the decode: a
// picture cut short is refused, not filled in.
boolean fillInput(j_decompress_ptr cinfo) {
    const unsigned char* bytes = nullptr;
    const std::size_t n = of(reinterpret_cast<j_common_ptr>(cinfo)).input->next(bytes);
    if (n == 0) {
        giveUp(reinterpret_cast<j_common_ptr>(cinfo), Refusal::EndOfFile);
    }
    cinfo->src->next_input_byte = bytes;
    cinfo->src->bytes_in_buffer = n;
    return TRUE;
}

void skipInput(j_decompress_ptr cinfo, long count) {
    if (count <= 0) {
        return;
    }
    jpeg_source_mgr& source = *cinfo->src;
    const auto wanted = static_cast<unsigned long>(count);
    if (wanted <= source.bytes_in_buffer) {
        source.next_input_byte += wanted;
        source.bytes_in_buffer -= wanted;
        return;
    }
    of(reinterpret_cast<j_common_ptr>(cinfo)).input->skip(wanted - source.bytes_in_buffer);
    source.bytes_in_buffer = 0;
}

void noSourceWork(j_decompress_ptr) {}

// The components of the scan being read.
void noteScan(Decompressor& d) {
    for (int i = 0; i < d.info.comps_in_scan; ++i) {
        d.scanned |= 1u << d.info.cur_comp_info[i]->component_index;
    }
}

// Called before each piece of a scan is read.
void watchScans(j_common_ptr cinfo) {
    if (reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > JpegReader::maxScans) {
        giveUp(cinfo, Refusal::TooManyScans);
    }
    noteScan(of(cinfo));
}

// a * b + c, or the most a size can be when that does not fit: the budget
// then refuses it.
std::size_t bytesOf(std::size_t a, std::size_t b, std::size_t c = 0) {
    constexpr std::size_t most = std::numeric_limits<std::size_t>::max();
    if (b != 0 && a > (most - c) / b) {
        return most;
    }
    return a * b + c;
}

void charge(j_common_ptr cinfo, int pool, std::size_t bytes) {
    Decompressor& d = of(cinfo);
    if (pool < 0 || pool >= JPOOL_NUMPOOLS) {
        return; // the library refuses the pool itself
    }
    if (!d.budget->take(bytes)) {
        giveUp(cinfo, Refusal::OutOfBudget);
    }
    d.pooled[pool] += bytes;
}

void* allocSmall(j_common_ptr cinfo, int pool, std::size_t size) {
    charge(cinfo, pool, size);
    return of(cinfo).library.alloc_small(cinfo, pool, size);
}

void* allocLarge(j_common_ptr cinfo, int pool, std::size_t size) {
    charge(cinfo, pool, size);
    return of(cinfo).library.alloc_large(cinfo, pool, size);
}

std::size_t sampleArrayBytes(JDIMENSION samplesPerRow, JDIMENSION rows) {
    return bytesOf(rows, bytesOf(samplesPerRow, sizeof(JSAMPLE), sizeof(JSAMPROW)));
}

std::size_t blockArrayBytes(JDIMENSION blocksPerRow, JDIMENSION rows) {
    return bytesOf(rows, bytesOf(blocksPerRow, sizeof(JBLOCK), sizeof(JBLOCKROW)));
}

JSAMPARRAY allocSampleArray(j_common_ptr cinfo, int pool, JDIMENSION samplesPerRow, JDIMENSION rows) {
    charge(cinfo, pool, sampleArrayBytes(samplesPerRow, rows));
    return of(cinfo).library.alloc_sarray(cinfo, pool, samplesPerRow, rows);
}

JBLOCKARRAY allocBlockArray(j_common_ptr cinfo, int pool, JDIMENSION blocksPerRow, JDIMENSION rows) {
    charge(cinfo, pool, blockArrayBytes(blocksPerRow, rows));
    return of(cinfo).library.alloc_barray(cinfo, pool, blocksPerRow, rows);
}

// Whole-picture arrays (a progressive picture's coefficients) are made, whole,
// when they are realized; they are counted then.
jvirt_sarray_ptr requestSampleArray(j_common_ptr cinfo, int pool, boolean preZero, JDIMENSION samplesPerRow,
                                    JDIMENSION rows, JDIMENSION maxAccess) {
    Decompressor& d = of(cinfo);
    d.requested = bytesOf(1, d.requested, sampleArrayBytes(samplesPerRow, rows));
    return d.library.request_virt_sarray(cinfo, pool, preZero, samplesPerRow, rows, maxAccess);
}

jvirt_barray_ptr requestBlockArray(j_common_ptr cinfo, int pool, boolean preZero, JDIMENSION blocksPerRow,
                                   JDIMENSION rows, JDIMENSION maxAccess) {
    Decompressor& d = of(cinfo);
    d.requested = bytesOf(1, d.requested, blockArrayBytes(blocksPerRow, rows));
    return d.library.request_virt_barray(cinfo, pool, preZero, blocksPerRow, rows, maxAccess);
}

void realizeArrays(j_common_ptr cinfo) {
    Decompressor& d = of(cinfo);
    const std::size_t arrays = d.requested;
    d.requested = 0;
    charge(cinfo, JPOOL_IMAGE, arrays);
    d.library.realize_virt_arrays(cinfo);
}

void freePool(j_common_ptr cinfo, int pool) {
    Decompressor& d = of(cinfo);
    if (pool >= 0 && pool < JPOOL_NUMPOOLS) {
        d.budget->give(d.pooled[pool]);
        d.pooled[pool] = 0;
        if (pool == JPOOL_IMAGE) {
            d.requested = 0;
        }
    }
    d.library.free_pool(cinfo, pool);
}

void selfDestruct(j_common_ptr cinfo) {
    Decompressor& d = of(cinfo);
    for (std::size_t& held : d.pooled) {
        d.budget->give(held);
        held = 0;
    }
    d.requested = 0;
    d.library.self_destruct(cinfo);
}

// Every block the library asks for goes through the budget.
void countMemory(Decompressor& d) {
    jpeg_memory_mgr& methods = *d.info.mem;
    d.library = methods;
    methods.alloc_small = allocSmall;
    methods.alloc_large = allocLarge;
    methods.alloc_sarray = allocSampleArray;
    methods.alloc_barray = allocBlockArray;
    methods.request_virt_sarray = requestSampleArray;
    methods.request_virt_barray = requestBlockArray;
    methods.realize_virt_arrays = realizeArrays;
    methods.free_pool = freePool;
    methods.self_destruct = selfDestruct;
}

// Each colour scaled by the black. Adobe's CMYK (a file with its marker) is
// stored inverted, 255 for no ink; any other CMYK has 0 for no ink.
void cmykToRgb(const JSAMPLE* cmyk, unsigned char* rgb, JDIMENSION width, bool inverted) {
    const auto light = [inverted](JSAMPLE ink) { return inverted ? unsigned{ink} : 255u - ink; };
    for (JDIMENSION x = 0; x < width; ++x, cmyk += 4, rgb += 3) {
        for (int c = 0; c < 3; ++c) {
            const unsigned product = light(cmyk[c]) * light(cmyk[3]) + 128;
            rgb[c] = static_cast<unsigned char>((product + (product >> 8)) >> 8);
        }
    }
}

// What kind of JPEG it is when libjpeg gave up on a file of a kind it does
// not decode, told by its message and the number the message quotes; empty
// for damage. A JPEG may declare 2 to 16 bits a sample: other precisions are
// damage.
std::string unreadKind(const jpeg_error_mgr& errors) {
    const int quoted = errors.msg_parm.i[0];
    if (errors.msg_code == JERR_BAD_PRECISION && quoted >= 2 && quoted <= 16) {
        return "a " + std::to_string(quoted) + "-bit JPEG";
    }
    if (errors.msg_code != JERR_SOF_UNSUPPORTED) {
        return "";
    }
    switch (quoted) {
    case 0xc3: // Huffman
    case 0xcb: // arithmetic
        return "a lossless JPEG";
    case 0xc5: // differential: sequential, progressive, lossless; Huffman
    case 0xc6:
    case 0xc7:
    case 0xcd: // the same, arithmetic
    case 0xce:
    case 0xcf:
        return "a hierarchical JPEG";
    default: {
        char marker[8];
        std::snprintf(marker, sizeof marker, "0x%02x", static_cast<unsigned>(quoted & 0xff));
        return std::string("a JPEG of an unusual process (its frame marker is ") + marker + ")";
    }
    }
}

} // namespace

JpegReader::JpegReader(PictureInput& input, DecodeBudget& budget)
    : budget(budget), state(std::make_unique<Decompressor>()) {
    state->input = &input;
    state->budget = &budget;
}

JpegReader::~JpegReader() {
    // Safe on an object never made, or one left by an error.
    jpeg_destroy_decompress(&state->info);
    budget.release(pixels);
}

void JpegReader::failed() {
    const Decompressor& d = *state;
    switch (d.refusal) {
    case Refusal::None: {
        const std::string kind = unreadKind(d.errors);
        if (kind.empty()) {
            damaged("JPEG", "libjpeg", d.said);
        } else {
            why = "it is " + kind + ", which the engine does not read; save it as an 8-bit JPEG or as PNG.";
        }
        break;
    }
    case Refusal::TooManyScans:
        why = "it is a progressive JPEG of more than " + std::to_string(maxScans) +
              " scans; save it again from a picture editor.";
        break;
    case Refusal::EndOfFile:
        why = "the file ends before its picture does.";
        break;
    case Refusal::OutOfBudget:
        why = "its decoder asked for more memory than the picture may take.";
        break;
    }
}

bool JpegReader::readHeader(ImageSize& size) {
    Decompressor& d = *state;
    d.info.err = jpeg_std_error(&d.errors);
    d.errors.error_exit = onError;
    d.errors.emit_message = onMessage;
    d.errors.output_message = printNothing;
    d.info.client_data = &d;
    if (setjmp(d.jump) != 0) {
        // The sides, when the header got as far as them, name a huge picture.
        size.width = d.info.image_width;
        size.height = d.info.image_height;
        failed();
        return false;
    }
    jpeg_create_decompress(&d.info);
    countMemory(d);
    d.info.mem->max_memory_to_use = static_cast<long>(budget.limit());
    d.source.init_source = noSourceWork;
    d.source.fill_input_buffer = fillInput;
    d.source.skip_input_data = skipInput;
    d.source.resync_to_restart = jpeg_resync_to_restart;
    d.source.term_source = noSourceWork;
    d.info.src = &d.source;
    d.progress.progress_monitor = watchScans;
    d.info.progress = &d.progress;
    jpeg_read_header(&d.info, TRUE);
    noteScan(d);

    size.width = d.info.image_width;
    size.height = d.info.image_height;
    if (d.info.arith_code) {
        why = "it is an arithmetic-coded JPEG, which the engine does not read; save it again as an ordinary "
              "JPEG or as PNG.";
        return false;
    }
    switch (d.info.jpeg_color_space) {
    case JCS_GRAYSCALE:
        d.info.out_color_space = JCS_GRAYSCALE;
        size.channels = 1;
        break;
    case JCS_YCbCr:
    case JCS_RGB:
        d.info.out_color_space = JCS_RGB;
        size.channels = 3;
        break;
    case JCS_CMYK:
    case JCS_YCCK:
        d.info.out_color_space = JCS_CMYK;
        size.channels = 3;
        cmyk = true;
        break;
    default:
        why = "its JPEG data has " + std::to_string(d.info.num_components) +
              " colour components in no colour space the engine reads; save it again as RGB or grey.";
        return false;
    }
    declared = size;
    return true;
}

unsigned char* JpegReader::decode() {
    Decompressor& d = *state;
    d.info.mem->max_memory_to_use = static_cast<long>(budget.limit());
    const std::size_t stride = std::size_t{declared.width} * declared.channels;
    pixels = static_cast<unsigned char*>(budget.allocate(stride * declared.height));
    if (pixels == nullptr) {
        why = "its pixels could not be allocated.";
        return nullptr;
    }
    if (setjmp(d.jump) != 0) {
        failed();
        return nullptr;
    }
    // A file of several scans is read to its end marker here.
    jpeg_start_decompress(&d.info);
    for (int c = 0; c < d.info.num_components; ++c) {
        if ((d.scanned & (1u << c)) == 0) {
            why = "its JPEG data ends before its picture does (colour component " + std::to_string(c + 1) + " of " +
                  std::to_string(d.info.num_components) +
                  " is in none of its scans); it may have been cut short: copy or save it again.";
            return nullptr;
        }
    }
    const unsigned components = cmyk ? 4 : declared.channels;
    if (d.info.output_width != declared.width || d.info.output_height != declared.height ||
        static_cast<unsigned>(d.info.output_components) != components) {
        why = "its decoder made a picture of another size than its header declares.";
        return nullptr;
    }
    JSAMPARRAY cmykRow = cmyk ? (*d.info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&d.info), JPOOL_IMAGE,
                                                            declared.width * 4, 1)
                              : nullptr;
    while (d.info.output_scanline < d.info.output_height) {
        unsigned char* out = pixels + std::size_t{d.info.output_scanline} * stride;
        JSAMPROW row = cmyk ? cmykRow[0] : out;
        if (jpeg_read_scanlines(&d.info, &row, 1) != 1) {
            why = "its decoder stopped before the last row.";
            return nullptr;
        }
        if (cmyk) {
            cmykToRgb(cmykRow[0], out, declared.width, d.info.saw_Adobe_marker != FALSE);
        }
    }
    // On to the end marker, which a file of one scan has yet to reach: the
    // rest of it is judged as the rest of any other.
    jpeg_finish_decompress(&d.info);
    if (d.passedOver[0] != '\0') {
        passedOver = std::string("its JPEG data has bytes between its parts, which were passed over (libjpeg: \"") +
                     d.passedOver + "\"); if the picture looks wrong, save it again from a picture editor";
    }
    unsigned char* done = pixels;
    pixels = nullptr;
    return done;
}

} // namespace orva
