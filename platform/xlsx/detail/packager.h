/**
 * @file packager.h
 * @brief Writes a loaded package back as an .xlsx file.
 */
#pragma once

#include <string>

namespace vh::xlsx::detail
{

struct CPackage;

/**
 * @brief Walks the parts of a package into a new zip archive: the first sheet and the shared
 *        strings are written from the model, the calculation chain is dropped (the spreadsheet
 *        program rebuilds it), every other part is copied as loaded.
 */
class CPackager
{
public:
    /**
     * @brief Writes @p package to @p path, replacing the file only when complete.
     * @throw CXlsxException FileWrite
     */
    static void Save(const CPackage& package, const std::string& path);
};

} // namespace vh::xlsx::detail
