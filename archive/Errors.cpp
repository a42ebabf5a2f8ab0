/*
 * Binds each failure that has one fixed text to it, so a throw names no message; zlib's text comes
 * from zError.
 */
#include "Errors.h"

#include "Messages.h"

#include <zlib.h>

EReadError::EReadError() : Exception(Messages::StreamReadError) {}

EWriteError::EWriteError() : Exception(Messages::StreamWriteError) {}

EArgumentOutOfRange::EArgumentOutOfRange() : Exception(Messages::ArgumentOutOfRange) {}

EOutOfMemory::EOutOfMemory() : Exception(Messages::OutOfMemory) {}

EZlibError::EZlibError(int zlibResult) : Exception(zError(zlibResult)) {}
