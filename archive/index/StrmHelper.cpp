#include "StrmHelper.h"

AnsiString ReadAnsiString(TInputStream& stream, std::size_t count) {
    AnsiString text;
    ReadAnsiString(stream, count, text);
    return text;
}
