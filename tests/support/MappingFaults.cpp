#include "MappingFaults.h"

#include <cerrno>
#include <sys/mman.h>
#include <sys/types.h>

extern "C" void* __real_mmap(void* address, std::size_t length, int protection, int flags, int handle, off_t offset);

namespace {

// The linker's --wrap hands every call here, so the countdown has to live where the call can
// find it; only one TMappingFaults is active at a time.
struct TCountdown {
    bool Active = false;
    int Allowed = 0;
    int Refused = 0;
};

TCountdown& Countdown() {
    static TCountdown countdown;
    return countdown;
}

} // namespace

extern "C" void* __wrap_mmap(void* address, std::size_t length, int protection, int flags, int handle, off_t offset) {
    TCountdown& countdown = Countdown();
    if (countdown.Active && countdown.Allowed-- <= 0) {
        ++countdown.Refused;
        errno = ENOMEM;
        return MAP_FAILED;
    }
    return __real_mmap(address, length, protection, flags, handle, offset);
}

TMappingFaults::TMappingFaults(int allowed) {
    Countdown() = {true, allowed, 0};
}

TMappingFaults::~TMappingFaults() {
    Countdown().Active = false;
}

int TMappingFaults::Refused() const {
    return Countdown().Refused;
}
