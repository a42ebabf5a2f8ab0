/*
 * Copies the text out while the local spare still exists.
 */
#include "StrmHelper.h"

AnsiString ReadAnsiString(TInputStream& stream, std::size_t count) {
    AnsiString spare;
    return AnsiString(ReadAnsiString(stream, count, spare));
}
