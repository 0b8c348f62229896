/**
 * @file cmemoryexception.h
 * @brief The out-of-memory exception.
 */
#pragma once

#include "core/cexception.h"

/**
 * @brief Raised when a block cannot be allocated (or its size cannot be represented).
 */
class CMemoryException : public CException
{
public:
    /**
     * @brief Makes the exception.
     * @param[in] what a description of the failed allocation
     */
    explicit CMemoryException(const std::string& what = "out of memory") : CException(what) {}
};
