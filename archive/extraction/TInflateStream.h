#pragma once

#include "TInputStream.h"

#include <memory>
#include <zlib.h>

// Inflates a zlib stream (header, deflate data, Adler-32 trailer; window bits 15) read from source
// at its current position, in blocks of 65,536 bytes. It reads as far as it needs to produce what
// is asked, with no bound of its own: the caller decides how many bytes it wants. The inflater is
// ended when the stream is destroyed.
class TInflateStream final : public TInputStream {
public:
    // Throws EZlibError when zlib cannot start ("insufficient memory", "incompatible version").
    explicit TInflateStream(TInputStream& source);
    ~TInflateStream() override;
    TInflateStream(const TInflateStream&) = delete;
    TInflateStream& operator=(const TInflateStream&) = delete;

    // Returns fewer bytes than asked when the zlib stream ends or the source runs dry. Throws
    // EZlibError with zlib's text for corrupt data ("data error"), a stream that wants a preset
    // dictionary ("need dictionary"), or any other failure zlib reports.
    std::size_t Read(void* buffer, std::size_t count) override;

private:
    TInputStream& FSource;
    z_stream FStream{};
    std::unique_ptr<Bytef[]> FInput;
    bool FEnded = false;
};
