/**
 * @file package.h
 * @brief What a loaded workbook file is made of: its zip archive, the names of the parts the
 *        book reads and rewrites, and the cell model of the first sheet.
 */
#pragma once

#include <memory>
#include <string>

#include "xlsx/detail/sharedstrings.h"
#include "xlsx/detail/worksheet.h"
#include "xlsx/detail/ziparchive.h"

namespace vh::xlsx::detail
{

/// The most bytes of a workbook file that load() reads into memory.
constexpr std::uint64_t kMaxFileBytes = 512ull << 20;

/// A loaded package. Made only by Load(); owned by the book. One thread.
struct CPackage
{
    CZipArchive archive;          ///< the file as loaded; unchanged parts are copied from it
    std::string workbookPart;     ///< e.g. "xl/workbook.xml"
    std::string workbookRelsPart; ///< e.g. "xl/_rels/workbook.xml.rels"
    std::string workbookRelsXml;
    std::string contentTypesXml;
    std::string sheetPart;         ///< the first sheet's part, whatever its name
    std::string sharedStringsPart; ///< empty when the file has none
    std::unique_ptr<CSharedStrings> strings;
    std::unique_ptr<CWorksheet> sheet;

    /**
     * @brief Reads a workbook file's bytes.
     * @throw CXlsxException for every kind of bad input
     */
    static std::unique_ptr<CPackage> Load(std::string bytes);

    /**
     * @brief Reads a workbook file.
     * @throw CXlsxException FileRead, PartTooLarge and everything Load(bytes) throws
     */
    static std::unique_ptr<CPackage> LoadFile(const std::string& path);

    /**
     * @brief Opens a workbook file for reading its first sheet once (Book::loadForReading): the
     *        file stays open and the sheet is read from it as its rows are asked for.
     * @throw CXlsxException as LoadFile, for what is read at once
     */
    static std::unique_ptr<CPackage> OpenForReading(const std::string& path);

private:
    explicit CPackage(CZipArchive zip) : archive(std::move(zip)) {}
};

} // namespace vh::xlsx::detail
