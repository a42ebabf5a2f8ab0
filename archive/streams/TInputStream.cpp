/*
 * Turns a read that comes up short into an EReadError.
 */
#include "TInputStream.h"

#include "Errors.h"

void TInputStream::ReadBufferSlowly(void* buffer, std::size_t count) {
    if (Read(buffer, count) != count)
        throw EReadError();
}
