/**
 * @file cinvalidargexception.h
 * @brief The invalid-argument exception (a negative size or index, an out-of-range index).
 */
#pragma once

#include "core/cexception.h"

/**
 * @brief Raised when a caller passes an argument that the operation cannot accept.
 */
class CInvalidArgException : public CException
{
public:
    /**
     * @brief Makes the exception.
     * @param[in] what a description of the rejected argument
     */
    explicit CInvalidArgException(const std::string& what = "invalid argument") : CException(what) {}
};
