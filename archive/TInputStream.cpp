/*
 * Turns a short Read into EReadError; buffer may be partly filled.
 */
#include "TInputStream.h"

#include "Errors.h"

void TInputStream::ReadBuffer(void* buffer, std::size_t count) {
    if (Read(buffer, count) != count)
        throw EReadError();
}
