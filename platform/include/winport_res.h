#pragma once
// A module's bitmap resources: our counterpart of the resource directory of a PE file.
//
// A module (executable or shared library) that holds bitmaps defines ONE exported data symbol,
//
//     extern "C" const winport_resource_directory winport_resources;
//
// and LoadBitmapW(module, MAKEINTRESOURCEW(id)) finds it with GetProcAddress(module, "winport_resources").
// Everything it points to is constant data of the module; LoadBitmapW copies the pixels into a new bitmap,
// so bitmaps stay valid after FreeLibrary.
//
// Format (version 1):
// - `bitmaps`: `bitmap_count` entries, one per numeric id, each id at most once (the writer sorts them by id;
//   the loader does not rely on the order). width and height are at least 1.
// - `blobs`: `blob_count` pixel blobs. An entry names its blob by index; several ids may share one blob
//   (identical pictures are stored once). A blob decodes to exactly width * height * 4 bytes for every entry
//   that uses it.
// - Decoded pixels: rows top-down, no padding between rows, 4 bytes per pixel in the order B, G, R, X. X is
//   ignored (write 0xFF). This is the memory layout of a 0xXXRRGGBB value on a little-endian machine.
// - Blob encodings: WINPORT_RES_RAW: `size` bytes of decoded pixels as they are;
//   WINPORT_RES_ZLIB: `size` bytes of one zlib stream (RFC 1950, as zlib's compress() writes it) of the
//   decoded pixels; WINPORT_RES_DEFLATE: `size` bytes of one raw DEFLATE stream (RFC 1951) of them.
// A blob that does not decode to the entry's size makes LoadBitmapW fail with ERROR_INVALID_DATA. RAW and
// DEFLATE pictures are decoded when their pixels are first used, and once for all ids and loads sharing a
// blob while any of them lives; a DEFLATE stream found broken then gives a black picture (and a message on
// stderr), as the size checks have already passed.
#include <stddef.h>
#include <stdint.h>

#define WINPORT_RES_MAGIC 0x53455257u  // "WRES" as little-endian bytes
#define WINPORT_RES_VERSION 1u
#define WINPORT_RES_SYMBOL "winport_resources"
#define WINPORT_RES_RAW 0u
#define WINPORT_RES_ZLIB 1u
#define WINPORT_RES_DEFLATE 2u
#define WINPORT_RES_EXPORT __attribute__((visibility("default")))

typedef struct winport_res_blob {
    uint32_t encoding;  // WINPORT_RES_RAW, WINPORT_RES_ZLIB or WINPORT_RES_DEFLATE
    uint32_t size;      // bytes at data
    const unsigned char* data;
} winport_res_blob;

typedef struct winport_res_bitmap {
    uint32_t id;  // the number given to MAKEINTRESOURCEW
    uint32_t width;
    uint32_t height;
    uint32_t blob;  // index into winport_resource_directory::blobs
} winport_res_bitmap;

typedef struct winport_resource_directory {
    uint32_t magic;    // WINPORT_RES_MAGIC
    uint32_t version;  // WINPORT_RES_VERSION
    uint32_t bitmap_count;
    const winport_res_bitmap* bitmaps;
    uint32_t blob_count;
    const winport_res_blob* blobs;
} winport_resource_directory;

#ifdef __cplusplus
extern "C" WINPORT_RES_EXPORT const winport_resource_directory winport_resources;
#endif

#if defined(__cplusplus) && defined(WINPORT_RES_WRITER)
// Writes the C++ source of a resource module (for build-time generators; link them with libdeflate):
//
//     winport_res::Writer w;
//     w.add_bitmap(101, image.width(), image.height(), image.constBits(), image.bytesPerLine());  // RGB32
//     std::ofstream out("resources.cpp");
//     w.write_source(out);
//
// Pictures with identical pixels share one blob. Blobs are DEFLATE-compressed (libdeflate, whose decoder is
// several times faster than zlib's and checks no sum) unless that does not make them smaller. The generated
// source defines `winport_resources` and needs only this header.
#include <libdeflate.h>

#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace winport_res {

class Writer {
public:
    // bgrx: height rows of width * 4 bytes (B, G, R, X), `stride` bytes apart. False for a repeated id, an
    // empty picture or a compression failure; the writer is unchanged then.
    bool add_bitmap(uint32_t id, uint32_t width, uint32_t height, const unsigned char* bgrx, size_t stride)
    {
        if (width == 0 || height == 0 || !bgrx || stride < size_t(width) * 4 || bitmaps_.count(id))
            return false;
        std::string raw;
        raw.reserve(size_t(width) * height * 4);
        for (uint32_t y = 0; y < height; ++y) {
            const unsigned char* row = bgrx + size_t(y) * stride;
            for (uint32_t x = 0; x < width; ++x) {
                raw.append(reinterpret_cast<const char*>(row + size_t(x) * 4), 3);
                raw.push_back(char(0xFF));
            }
        }
        // Look for an identical picture first: compressing is most of the writer's time.
        const size_t hash = std::hash<std::string>()(raw);
        for (uint32_t candidate : raw_index_[hash]) {
            if (same_pixels(blobs_[candidate], raw)) {
                bitmaps_[id] = winport_res_bitmap{id, width, height, candidate};
                return true;
            }
        }
        libdeflate_compressor* c = libdeflate_alloc_compressor(9);
        if (!c) return false;
        std::string packed(libdeflate_deflate_compress_bound(c, raw.size()), '\0');
        const size_t packed_size = libdeflate_deflate_compress(c, raw.data(), raw.size(), &packed[0], packed.size());
        libdeflate_free_compressor(c);
        if (packed_size == 0) return false;
        packed.resize(packed_size);
        Blob blob = packed.size() < raw.size() ? Blob{WINPORT_RES_DEFLATE, std::move(packed)}
                                                : Blob{WINPORT_RES_RAW, std::move(raw)};
        const uint32_t index = uint32_t(blobs_.size());
        blobs_.push_back(std::move(blob));
        raw_index_[hash].push_back(index);
        bitmaps_[id] = winport_res_bitmap{id, width, height, index};
        return true;
    }

    size_t blob_count() const { return blobs_.size(); }

    // Emits the module source. False when the stream fails.
    bool write_source(std::ostream& out) const
    {
        out << "// Generated bitmap resources. Do not edit.\n#include <winport_res.h>\n\n";
        for (size_t i = 0; i < blobs_.size(); ++i) {
            out << "static const unsigned char kBlob" << i << "[] =";
            write_literal(out, blobs_[i].bytes);
            out << ";\n";
        }
        out << "\nstatic const winport_res_blob kBlobs[] = {\n";
        for (size_t i = 0; i < blobs_.size(); ++i)
            out << "    {" << blobs_[i].encoding << "u, " << blobs_[i].bytes.size() << "u, kBlob" << i << "},\n";
        if (blobs_.empty()) out << "    {0u, 0u, nullptr},\n";
        out << "};\n\nstatic const winport_res_bitmap kBitmaps[] = {\n";
        for (const auto& e : bitmaps_)
            out << "    {" << e.second.id << "u, " << e.second.width << "u, " << e.second.height << "u, "
                << e.second.blob << "u},\n";
        if (bitmaps_.empty()) out << "    {0u, 0u, 0u, 0u},\n";
        out << "};\n\nconst winport_resource_directory winport_resources = {\n    WINPORT_RES_MAGIC, "
               "WINPORT_RES_VERSION,\n    "
            << bitmaps_.size() << "u, kBitmaps,\n    " << blobs_.size() << "u, kBlobs,\n};\n";
        return bool(out);
    }

private:
    struct Blob {
        uint32_t encoding;
        std::string bytes;
    };

    static bool same_pixels(const Blob& blob, const std::string& raw)
    {
        if (blob.encoding == WINPORT_RES_RAW) return blob.bytes == raw;
        std::string unpacked(raw.size(), '\0');
        libdeflate_decompressor* d = libdeflate_alloc_decompressor();
        if (!d) return false;
        const bool ok = libdeflate_deflate_decompress(d, blob.bytes.data(), blob.bytes.size(), &unpacked[0],
                                                      unpacked.size(), nullptr) == LIBDEFLATE_SUCCESS;
        libdeflate_free_decompressor(d);
        return ok && unpacked == raw;
    }

    // Adjacent string literals, 3-digit octal escapes for everything that is not plain printable text (a
    // 3-digit escape never swallows a following digit).
    static void write_literal(std::ostream& out, const std::string& bytes)
    {
        static const char kOctal[] = "01234567";
        std::string line;
        for (size_t i = 0; i < bytes.size(); ++i) {
            if (i % 96 == 0) {
                if (i) out << line << '"';
                line = "\n    \"";
            }
            unsigned char c = static_cast<unsigned char>(bytes[i]);
            if (c >= 0x20 && c < 0x7F && c != '\\' && c != '"' && c != '?') {
                line.push_back(char(c));
            } else {
                line.push_back('\\');
                line.push_back(kOctal[(c >> 6) & 7]);
                line.push_back(kOctal[(c >> 3) & 7]);
                line.push_back(kOctal[c & 7]);
            }
        }
        if (bytes.empty()) line = "\n    \"";
        out << line << '"';
    }

    std::map<uint32_t, winport_res_bitmap> bitmaps_;
    std::vector<Blob> blobs_;
    std::map<size_t, std::vector<uint32_t>> raw_index_;  // pixel hash -> blobs with that hash
};

}  // namespace winport_res
#endif
