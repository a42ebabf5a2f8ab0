#include "TInflateStream.h"

#include "Errors.h"

#include <algorithm>
#include <climits>

namespace {

constexpr std::size_t InputBlockSize = 65536;
constexpr int WindowBits = 15; // zlib wrapper, 32 KiB window; no raw deflate, no gzip

} // namespace

TInflateStream::TInflateStream(TInputStream& source)
    : FSource(source), FInput(std::make_unique_for_overwrite<Bytef[]>(InputBlockSize)) {
    const int result = inflateInit2(&FStream, WindowBits);
    if (result != Z_OK)
        throw EZlibError(result);
}

TInflateStream::~TInflateStream() {
    inflateEnd(&FStream);
}

std::size_t TInflateStream::Read(void* buffer, std::size_t count) {
    FStream.next_out = static_cast<Bytef*>(buffer);
    FStream.avail_out = static_cast<uInt>(std::min<std::size_t>(count, UINT_MAX));
    const uInt asked = FStream.avail_out;
    while (FStream.avail_out > 0 && !FEnded) {
        if (FStream.avail_in == 0) {
            const std::size_t got = FSource.Read(FInput.get(), InputBlockSize);
            if (got == 0)
                break;
            FStream.next_in = FInput.get();
            FStream.avail_in = static_cast<uInt>(got);
        }
        switch (const int result = inflate(&FStream, Z_NO_FLUSH)) {
        case Z_OK:
        case Z_BUF_ERROR: // no progress without more input: the loop reads the next block
            break;
        case Z_STREAM_END: FEnded = true; break;
        default: // Z_NEED_DICT has no dictionary to answer it; the rest are corrupt data or zlib failing
            throw EZlibError(result);
        }
    }
    return asked - FStream.avail_out;
}
