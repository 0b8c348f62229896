/**
 * @file mastercostfile.h
 * @brief The master cost CSV files that an SAP system places on the FTP server.
 *
 * One record a line after a header line: three unused fields, the price (decimal comma or point),
 * then the article code up to the end of the line, less one trailing separator. The separator is
 * ";" when the line holds one, else ",", and a line with neither is not a record. Blank lines are
 * skipped. Parsing needs no GUI, so it is usable (and fuzzed) on its own.
 */
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

/// One record of a master cost file; a plain value.
struct CMasterCostRecord
{
    int lineNumber = 0; ///< in the file, from 1 (the header is line 1)
    double price = 0.0; ///< rounded to ten-thousandths, as a currency column holds it
    std::string code;   ///< the article code, UTF-8
};

/// What applying a master cost file did: a plain value filled while its statements run.
struct CMasterCostTally
{
    /// Codes named in the summary; the others are only counted.
    static constexpr std::size_t kNamedUnknownCodes = 5;

    std::size_t lines = 0;                 ///< record lines of the file
    std::size_t applied = 0;               ///< lines whose code reached at least one PREZZI row
    std::size_t unknown = 0;               ///< lines whose code reached none
    std::vector<std::string> unknownCodes; ///< the first kNamedUnknownCodes of those codes, UTF-8

    /// @brief Counts one line by the rows its UPDATE changed.
    void Count(const std::string& code, long long rowsChanged);

    /**
     * @brief The lines that tell the user what a file did, below the completion message:
     *        "<file>: 3 of 5 prices applied." and, when some codes reached no row,
     *        "Codes not found in the database: "A", "B" and 1 more."
     * @param[in] fileName the file's name, UTF-8
     */
    std::string Summary(const std::string& fileName) const;
};

/**
 * @brief Parses a master cost file's bytes (UTF-8 when valid, with or without a byte-order mark,
 *        else Windows-1252; lines end at LF, CR LF or CR), straight from the bytes: no line is
 *        made a string of its own.
 * @param[in] bytes the file, the header line first
 * @param[out] records the records in file order, replaced
 * @return 0 when every record line has a price that is a number; otherwise the number (from 1) of
 *         the first line that has none, and @p records then holds the records before it
 */
int ParseMasterCostText(std::string_view bytes, std::vector<CMasterCostRecord>& records);
