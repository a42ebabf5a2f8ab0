#pragma once

#include <QStringView>
#include <span>

// Sorts names into simple ones and the rest as a store appends them, for whoever reads the names
// afterwards (the name filter, whose classifier is its lowering table: a simple name is one that
// table lowers unit by unit). Most names are ASCII, and an ASCII name is simple unless it holds one
// of a few bytes, so those are asked for once rather than for every name.
class TNameClassifier {
public:
    virtual ~TNameClassifier() = default;

    // The ASCII bytes that make a name not simple; any other ASCII name is simple.
    virtual std::span<const char> AsciiNotSimple() const noexcept = 0;
    // Whether a name that is not all ASCII is simple.
    virtual bool IsSimple(QStringView name) const noexcept = 0;
};
