#pragma once

#include "Errors.h"

#include <string>

// The message of the program's exception that code throws; empty when it throws none.
template <class F>
std::string ErrorOf(F&& code) {
    try {
        code();
    } catch (const Exception& e) {
        return e.what();
    }
    return {};
}
