/**
 * @file ftpdirentry.h
 * @brief One entry of a remote folder listing.
 */
#pragma once

#include <string>

#include <wx/string.h>

/// What a listing tells about one entry; a plain value.
struct CFtpDirEntry
{
    wxString name;            ///< the entry's name, without its folder
    std::string rawName;      ///< the same name as the bytes the server sent, for sending it back
    bool isDirectory = false; ///< true for folders (and for "." and "..")
    long long size = -1;      ///< size in bytes; -1 when the server did not say
};
