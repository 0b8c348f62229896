/**
 * @file ftpdirentry.h
 * @brief One entry of a remote folder listing.
 */
#pragma once

#include <wx/string.h>

/// What a listing tells about one entry; a plain value.
struct CFtpDirEntry
{
    wxString name;            ///< the entry's name, without its folder
    bool isDirectory = false; ///< true for folders (and for "." and "..")
    long long size = -1;      ///< size in bytes; -1 when the server did not say
};
