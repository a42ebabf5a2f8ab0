#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

// The program's failures. what() is the message the error box shows, in UTF-8, exactly as the user
// sees it (before the box adds its closing full stop).
class Exception : public std::runtime_error {
public:
    explicit Exception(std::string_view message) : std::runtime_error(std::string(message)) {}
};

// A silent abort: the operation stops and no box is shown.
class EAbort : public Exception {
public:
    EAbort() : Exception("") {}
};

// The file is not an archive this program reads ("Error: ..." messages).
class EFormatError : public Exception {
    using Exception::Exception;
};

class EOpenError : public Exception {
    using Exception::Exception;
};

class ECreateError : public Exception {
    using Exception::Exception;
};

// A file the program wrote could not be removed.
class ERemoveError : public Exception {
    using Exception::Exception;
};

// Fewer bytes were available than asked for.
class EReadError : public Exception {
public:
    EReadError();
};

// Fewer bytes were taken than given.
class EWriteError : public Exception {
public:
    EWriteError();
};

class ERangeError : public Exception {
    using Exception::Exception;
};

// An index outside a list.
class EArgumentOutOfRange : public Exception {
public:
    EArgumentOutOfRange();
};

class EOutOfMemory : public Exception {
public:
    EOutOfMemory();
};

// zlib refused the data; the message is zlib's own text for its result code.
class EZlibError : public Exception {
public:
    explicit EZlibError(int zlibResult);
};
