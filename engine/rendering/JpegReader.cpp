#include "rendering/JpegReader.h"

#include "rendering/DecodeBudget.h"
#include "rendering/PictureInput.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <jerror.h>
#include <jpeglib.h>
// The marker reader's count of bytes passed over, which it keeps for a
// later warning.
#include <jpegint.h>
#include <limits>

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
    // The piece of input the library reads now, and the runs that end the
    // input before it: 0xFF bytes, and the zeros just before those.
    const unsigned char* piece = nullptr;
    std::size_t pieceBytes = 0;
    std::size_t fillBefore = 0;
    std::size_t zerosBefore = 0;
    // The library reads the coded data of a scan, or what follows it up to
    // the next marker.
    bool inScanData = false;
    // Of the bytes the library counts as passed over but has not warned of,
    // those already judged padding.
    unsigned judged = 0;
    // What the library said of the first padding it passed over.
    char padding[JMSG_LENGTH_MAX] = "";
};

namespace {

using Decompressor = JpegReader::Decompressor;
using Refusal = Decompressor::Refusal;

Decompressor& of(j_common_ptr cinfo) {
    return *static_cast<Decompressor*>(cinfo->client_data);
}

// Ends the library's call: back to the setjmp of the reader.
[[noreturn]] void giveUp(j_common_ptr cinfo, Refusal refusal) {
    of(cinfo).refusal = refusal;
    cinfo->err->msg_code = JMSG_NOMESSAGE;
    (*cinfo->err->error_exit)(cinfo);
    std::abort(); // error_exit does not return
}

void onError(j_common_ptr cinfo) {
    Decompressor& d = of(cinfo);
    if (d.refusal == Refusal::None) {
        (*cinfo->err->format_message)(cinfo, d.said);
    }
    std::longjmp(d.jump, 1);
}

// The warnings that mean the data is damaged: it stops before the picture
// does (at the file's end or at a marker, whichever follows), or the decoder
// lost its way in it. The library would fill in the rest with grey.
bool damageWarning(int code) {
    switch (code) {
    case JWRN_JPEG_EOF:
    case JWRN_HIT_MARKER:
    case JWRN_EXTRANEOUS_DATA:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_MUST_RESYNC:
    case JWRN_BOGUS_PROGRESSION:
        return true;
    default:
        return false;
    }
}

// The run of 0xFF bytes (a marker's own fill) that ends the bytes from begin
// to end, and the zeros just before it; whole when they are all there is.
struct EndRuns {
    std::size_t fill = 0;
    std::size_t zeros = 0;
    bool whole = false;
};

EndRuns endRuns(const unsigned char* begin, const unsigned char* end) {
    EndRuns runs;
    while (end > begin && end[-1] == 0xFF) {
        --end;
        ++runs.fill;
    }
    while (end > begin && end[-1] == 0) {
        --end;
        ++runs.zeros;
    }
    runs.whole = end == begin;
    return runs;
}

// The zeros that end the input before `at`, a place in the piece being read,
// past the run of 0xFF bytes that ends there (a marker's own).
std::size_t zerosBefore(const Decompressor& d, const unsigned char* at) {
    if (d.piece == nullptr) {
        return 0; // nothing read since a skip: no place to judge
    }
    const EndRuns runs = endRuns(d.piece, at);
    if (runs.whole && runs.zeros == 0) {
        // The run began in an earlier piece, or right at its end.
        return d.zerosBefore;
    }
    return runs.whole && d.fillBefore == 0 ? runs.zeros + d.zerosBefore : runs.zeros;
}

// Bytes passed over before a marker are padding between two marker segments
// whatever they hold. After a scan's coded data only zeros are: anything else
// may be data the decoder lost its way in and finished short of, which only
// its leftover shows.
bool onlyPadding(const Decompressor& d, unsigned passedOver, const unsigned char* before) {
    return !d.inScanData || zerosBefore(d, before) >= passedOver;
}

void notePadding(j_common_ptr cinfo) {
    Decompressor& d = of(cinfo);
    if (d.padding[0] == '\0') {
        (*cinfo->err->format_message)(cinfo, d.padding);
    }
}

// A restart marker the decoder found itself, reading ahead: the whole bytes it
// held past the interval's data are added to the library's count of bytes
// passed over, which it warns of only at some later marker it has to look for.
// They are judged here, before the marker they stood before.
void judgeHeldBytes(j_common_ptr cinfo) {
    Decompressor& d = of(cinfo);
    const j_decompress_ptr info = &d.info;
    const unsigned held = info->marker->discarded_bytes;
    if (held <= d.judged) {
        return;
    }
    // Worded as the library would: it never warns of them at this marker.
    const int marker = JPEG_RST0 + cinfo->err->msg_parm.i[0];
    cinfo->err->msg_code = JWRN_EXTRANEOUS_DATA;
    cinfo->err->msg_parm.i[0] = static_cast<int>(held - d.judged);
    cinfo->err->msg_parm.i[1] = marker;
    // Where the library stands is just past the marker.
    if (!onlyPadding(d, held - d.judged, info->src->next_input_byte - 1)) {
        (*cinfo->err->error_exit)(cinfo);
    }
    notePadding(cinfo);
    d.judged = held;
}

// Damage ends the decode as an error does; padding is noted. The other
// warnings (an unknown JFIF version or Adobe transform, odd scan parameters in
// a baseline picture) leave every pixel decoded, and go nowhere with the
// traces: the library never prints. A trace comes with each marker read, so
// the ones of a scan's start and of a restart say that coded data follows.
void onMessage(j_common_ptr cinfo, int level) {
    Decompressor& d = of(cinfo);
    const int code = cinfo->err->msg_code;
    if (level >= 0) {
        if (code == JTRC_RST) {
            judgeHeldBytes(cinfo);
        }
        d.inScanData = code == JTRC_SOS || code == JTRC_SOS_COMPONENT || code == JTRC_SOS_PARAMS || code == JTRC_RST;
        return;
    }
    if (code == JWRN_EXTRANEOUS_DATA) {
        // The count includes what was judged before; the library now starts
        // it again. It stands just past the last byte it passed over.
        const auto passedOver = static_cast<unsigned>(cinfo->err->msg_parm.i[0]);
        const unsigned fresh = passedOver > d.judged ? passedOver - d.judged : 0;
        d.judged = 0;
        if (onlyPadding(d, fresh, d.info.src->next_input_byte)) {
            notePadding(cinfo);
            return;
        }
    }
    if (damageWarning(code)) {
        (*cinfo->err->error_exit)(cinfo);
    }
}

void printNothing(j_common_ptr) {}

// The runs that end the input so far, before the library moves on from the
// piece it has read whole.
void keepRuns(Decompressor& d) {
    const EndRuns runs = endRuns(d.piece, d.piece + d.pieceBytes);
    if (!runs.whole) {
        d.fillBefore = runs.fill;
        d.zerosBefore = runs.zeros;
    } else if (runs.zeros > 0) {
        // Zeros, then perhaps 0xFF bytes, from the piece's start.
        d.zerosBefore = runs.zeros + (d.fillBefore == 0 ? d.zerosBefore : 0);
        d.fillBefore = runs.fill;
    } else {
        d.fillBefore += runs.fill;
    }
}

// The input, a buffer at a time. The end of the file ends the decode: a
// picture cut short is refused, not filled in.
boolean fillInput(j_decompress_ptr cinfo) {
    Decompressor& d = of(reinterpret_cast<j_common_ptr>(cinfo));
    // Before the next read takes the buffer the piece lies in.
    keepRuns(d);
    const unsigned char* bytes = nullptr;
    const std::size_t n = d.input->next(bytes);
    if (n == 0) {
        giveUp(reinterpret_cast<j_common_ptr>(cinfo), Refusal::EndOfFile);
    }
    d.piece = bytes;
    d.pieceBytes = n;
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
    Decompressor& d = of(reinterpret_cast<j_common_ptr>(cinfo));
    d.input->skip(wanted - source.bytes_in_buffer);
    source.bytes_in_buffer = 0;
    // What comes next does not follow the bytes seen last.
    d.piece = nullptr;
    d.pieceBytes = 0;
    d.fillBefore = 0;
    d.zerosBefore = 0;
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
    case Refusal::None:
        damaged("JPEG", "libjpeg", d.said);
        break;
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
    // A file of several scans is read to its end here.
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
    if (d.padding[0] != '\0') {
        passedOver = std::string("its JPEG data has padding before a marker, passed over (libjpeg: \"") + d.padding +
                     "\")";
    }
    // The rest of the file (its end marker) is not needed.
    unsigned char* done = pixels;
    pixels = nullptr;
    return done;
}

} // namespace orva
