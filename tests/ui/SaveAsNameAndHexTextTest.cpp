#include "HexText.h"
#include "QtPrinters.h"
#include "SaveAsName.h"

#include <gtest/gtest.h>

namespace {

TEST(SaveAsName, TakesThePartAfterTheLastSeparator) {
    const std::pair<const char*, const char*> cases[] = {
        {"models\\armor\\helmet.obj", "helmet.obj"},
        {"c:helmet.obj", "helmet.obj"},
        {"sound/fx/boom.wav", "boom.wav"},
        {"a\\b/c:d.txt", "d.txt"},
        {"plain.txt", "plain.txt"},
        {"", ""},
        {"folder\\", ""},
        {"..", ""},
        {"a\\..", ""},
        {"a/.", ""},
        {"...", "..."},
        {"..\\..\\etc\\passwd", "passwd"},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(SaveAsName(QString::fromUtf8(name)), QString::fromUtf8(expected)) << name;
}

TEST(HexText, PadsToEightDigitsAndGrowsForLargeValues) {
    const std::pair<std::uint64_t, const char*> cases[] = {
        {0, "00000000"},          {4096, "00001000"},         {0xABCDEF, "00ABCDEF"},
        {0xFFFFFFFF, "FFFFFFFF"}, {0x100000000, "100000000"}, {0xFFFFFFFFFFFFFFFF, "FFFFFFFFFFFFFFFF"},
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(HexText(value), expected) << value;
}

} // namespace
