/**
 * @file cexception.h
 * @brief Base of the exceptions that the MFC-named types (CArray and its kin) raise.
 *
 * MFC throws its exceptions as heap pointers that the catcher deletes. Here they are ordinary
 * C++ exceptions thrown by value and caught by reference; `what()` names the failure.
 */
#pragma once

#include <stdexcept>
#include <string>

/**
 * @brief Common base of CInvalidArgException and CMemoryException.
 *
 * A value type; safe to copy and to throw from any thread.
 */
class CException : public std::runtime_error
{
public:
    /**
     * @brief Makes an exception with a description.
     * @param[in] what the text that what() returns
     */
    explicit CException(const std::string& what) : std::runtime_error(what) {}
};
