/*
 * Runs tables of inputs through SaveAsName and HexText and compares each result with the expected
 * string, going on after a mismatch so that one run shows every failing row.
 */
#include "HexText.h"
#include "QtPrinters.h"
#include "SaveAsName.h"

#include <gtest/gtest.h>

namespace {

TEST(SaveAsName, TakesThePartAfterTheLastSeparator) {
    // The dot check follows the cut: "a\.." is cut to ".." and gives nothing, while "..." passes
    // through.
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

// No file name can hold U+0000: the system would end the name there and name another file.
TEST(SaveAsName, AZeroBecomesAnUnderscore) {
    // Joined in as a QString, since a zero inside a literal would end the text there.
    const QString zero(QChar(0));
    const std::pair<QString, QString> cases[] = {
        {"nul" + zero + "inside.txt", "nul_inside.txt"},
        {"pictures\\.profile" + zero + ".png", ".profile_.png"},
        {zero, "_"},
        {"a/" + zero + zero, "__"},
    };
    // Shown in hex, because a C string would stop printing at the zero.
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(SaveAsName(name), expected) << name.toUtf8().toHex().constData();
}

TEST(HexText, PadsToEightDigitsAndGrowsForLargeValues) {
    // 0xFFFFFFFF is the last value that fits eight digits; 0x100000000 needs nine.
    const std::pair<std::uint64_t, const char*> cases[] = {
        {0, "00000000"},          {4096, "00001000"},         {0xABCDEF, "00ABCDEF"},
        {0xFFFFFFFF, "FFFFFFFF"}, {0x100000000, "100000000"}, {0xFFFFFFFFFFFFFFFF, "FFFFFFFFFFFFFFFF"},
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(HexText(value), expected) << value;
}

} // namespace
