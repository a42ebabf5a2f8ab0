#pragma once

#include <cstddef>

// Told how a copy goes, after each buffer the copy has written. The copy stops at once with
// whatever Written throws (EAbort when the user cancels), keeping the buffers written before.
class TCopyProgress {
public:
    virtual void Written(std::size_t bytes) = 0;

protected:
    ~TCopyProgress() = default;
};
