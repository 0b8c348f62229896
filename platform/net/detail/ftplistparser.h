/**
 * @file ftplistparser.h
 * @brief Turns the data of an MLSD or LIST reply into entries.
 *
 * MLSD (RFC 3659) states each entry's type; LIST has no standard form, so the two forms servers
 * actually send are read: the Unix "ls -l" form and the DOS/IIS form. Lines that match neither
 * (such as "total 12") are skipped. Names are decoded as UTF-8 when valid, otherwise as
 * Windows-1252; their bytes as received are kept beside them.
 */
#pragma once

#include <string_view>
#include <vector>

#include "net/ftpdirentry.h"

namespace vh::net::detail
{
/// Stateless parser of listing data.
class CFtpListParser
{
public:
    /**
     * @brief Parses the data of an MLSD reply.
     * @param[in] data the bytes received on the data connection
     * @return the entries in the order the server sent them
     */
    static std::vector<CFtpDirEntry> ParseMlsd(std::string_view data);

    /**
     * @brief Parses the data of a LIST reply.
     * @param[in] data the bytes received on the data connection
     * @return the entries in the order the server sent them
     */
    static std::vector<CFtpDirEntry> ParseList(std::string_view data);

    /// @brief Parses one MLSD line; false when it is not an entry.
    static bool ParseMlsdLine(std::string_view line, CFtpDirEntry& entry);

    /// @brief Parses one LIST line (Unix or DOS form); false when it is not an entry.
    static bool ParseListLine(std::string_view line, CFtpDirEntry& entry);
};
} // namespace vh::net::detail
