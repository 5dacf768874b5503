// The one error of the Paradox table layer, apart from the table class, so
// that the check of a file's structure (ParadoxHeader) raises it without
// seeing the table that uses the check.
#pragma once

#include <stdexcept>

// Raised for every failure of the table layer; the text is for the log.
class EParadoxError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
