#pragma once

#include <QString>
#include <cstdint>

// Upper-case hexadecimal with no prefix, padded with zeros to at least 8 digits: 4096 gives
// "00001000". A 64-bit value shows as many digits as it needs, up to 16.
inline QString HexText(std::uint64_t value) {
    return QString::number(value, 16).rightJustified(8, u'0').toUpper();
}
