#!/usr/bin/env python3
"""Fails when a library includes one above or beside it.

    platform/core
      < platform/crypto, platform/db, platform/xlsx, platform/rest, platform/net  (each on core alone;
                                              rest and net also on platform/curl, libcurl's handles)
      < costdata, cloud                                                           (never each other)
      < app                                   (the only code that may include a wx GUI header)
    res (dialog templates and icons compiled into the program) is for app alone.

Inside app/, its rooms stand in this order, each including only itself and those before it:
    app/gui (dialog base, data exchange, file dialog, message boxes, resources)
      < app/controls < app/startup (application object, company choice, settings text)
      < app/maindlg (the main dialog and its command groups) < app/program, app/tools

A library's internals (its detail/ folder) are its own: other libraries include only its public
headers. A third-party library is reached through the platform library that wraps it, so costdata
and cloud do not include SQLite, libcurl, OpenSSL, libzip, pugixml or the JSON library.

Usage: check-layering.py [source root]    (default: the checkout that holds this script)
Prints one line per offending include and exits 1 when there is any.
"""

import os
import re
import sys

# Folder of each library (relative to the source root) and the prefix its headers are included by.
LIBRARIES = {
    "core": "platform/core",
    "crypto": "platform/crypto",
    "db": "platform/db",
    "xlsx": "platform/xlsx",
    "curl": "platform/curl",
    "rest": "platform/rest",
    "net": "platform/net",
    "costdata": "costdata",
    "cloud": "cloud",
    "res": "res",
    "app": "app",
}

PLATFORM = {"core", "crypto", "db", "xlsx", "rest", "net"}

# What each library may include besides itself.
MAY_INCLUDE = {
    "core": set(),
    "crypto": {"core"},
    "db": {"core"},
    "xlsx": {"core"},
    "curl": {"core"},
    "rest": {"core", "curl"},
    "net": {"core", "curl"},
    "costdata": PLATFORM,
    "cloud": PLATFORM,
    "res": set(),
    "app": PLATFORM | {"costdata", "cloud", "res"},
}

# Height in the layering, for the messages.
RANK = {"core": 0, "crypto": 1, "db": 1, "xlsx": 1, "curl": 1, "rest": 1, "net": 1, "costdata": 2, "cloud": 2, "res": 2, "app": 3}

# The rooms of app/, from the bottom up; a room may include itself and the rooms before it.
APP_ROOMS = ["gui", "controls", "startup", "maindlg", "program", "tools"]

# The libraries that link the wx GUI.
GUI_LIBRARIES = {"app", "res"}

# Third-party headers (a file name or a folder ending in "/") and the libraries that wrap them.
THIRD_PARTY = {
    "sqlite3.h": {"db"},
    "curl/": {"curl", "rest", "net"},
    "openssl/": {"crypto", "rest"},
    "zip.h": {"xlsx"},
    "zlib.h": {"xlsx"},
    "pugixml.hpp": {"xlsx"},
    "nlohmann/": {"rest"},
}

# The wx headers of the non-GUI libraries (wxBase, wxNet, wxXML); everything else under wx/ is
# GUI and belongs to app/ alone.
WX_BASE = set(
    """
    afterstd any anystr app apptrait archive arrstr atomic base64 beforestd buffer build chartype
    checkeddelete chkconf clntdata cmdargs cmdline compiler confbase config convauto cpp crt datetime
    datstrm debug defs dir dlimpexp dlist dynarray dynlib dynload encconv event evtloop evtloopsrc except
    features ffile file fileconf filefn filename filesys flags fontenc fontmap fs_arc fs_filter fs_inet
    fs_mem fs_zip fswatcher hash hashmap hashset init intl iosfwrap ioswrap ipc ipcbase kbdstate language
    list localedefs log longlong lzmastream math memconf memory memtext mimetype module mousestate msgout
    msgqueue mstream object platform platinfo power process ptr_scpd ptr_shrd range recguard regex rtti
    sckaddr sckipc sckstrm scopedarray scopedptr scopeguard secretstore sharedptr snglinst socket sstream
    stack stackwalk stdpaths stdstream stopwatch strconv stream string stringimpl stringops strvararg
    sysopt tarstrm textbuf textfile thread time timer tls tokenzr tracker translation txtstrm typeinfo
    types unichar uri url ustring utils variant vector version versioninfo volume weakref webrequest
    wfstream wxchar wxcrt wxcrtbase wxcrtvararg wxprec xlocale xti xti2 xtictor xtihandler xtiprop xtistrm
    zipstrm zstream
    """.split()
)
WX_BASE_FOLDERS = ("wx/meta/", "wx/protocol/", "wx/xml/", "wx/unix/")
GUI_TOOLKITS = ("gtk/", "gdk/", "glib-object.h", "X11/")

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".inl")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def library_of(root, path):
    """The library whose folder holds path (absolute), or None."""
    rel = os.path.relpath(path, root).replace(os.sep, "/")
    for name, folder in LIBRARIES.items():
        if rel == folder or rel.startswith(folder + "/"):
            return name
    return None


def resolve(root, including_file, delimiter, target):
    """The library a quoted or angled include names, 'outside' for a quoted file that is in no
    library, or None for a system or third-party header."""
    first = target.split("/", 1)[0]
    if first in LIBRARIES and "/" in target:
        in_library = os.path.join(root, LIBRARIES[first], target.split("/", 1)[1])
        # <net/if.h> is the system's; a library header is one that exists in the library.
        if delimiter == '"' or os.path.exists(in_library):
            return first
    if delimiter == '"':
        beside = os.path.normpath(os.path.join(os.path.dirname(including_file), target))
        if os.path.exists(beside):
            return library_of(root, beside) or "outside"
        return "outside"
    return None


def is_gui_header(target):
    if target.startswith(GUI_TOOLKITS):
        return True
    if not target.startswith("wx/"):
        return False
    if target.startswith(WX_BASE_FOLDERS):
        return False
    if target.startswith("wx/private/"):
        return True
    return target.count("/") != 1 or target[3:].removesuffix(".h") not in WX_BASE


def third_party_owners(target):
    for header, owners in THIRD_PARTY.items():
        if target == header or (header.endswith("/") and target.startswith(header)):
            return owners
    return None


def app_room(rel):
    """The room of app/ that holds a path relative to the source root, or None."""
    parts = rel.split("/")
    return parts[1] if len(parts) > 2 and parts[0] == "app" and parts[1] in APP_ROOMS else None


def check_file(root, library, path):
    problems = []
    rel = os.path.relpath(path, root).replace(os.sep, "/")
    with open(path, encoding="utf-8", errors="replace") as source:
        for number, line in enumerate(source, 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            delimiter, target = match.groups()
            shown = f'{delimiter}{target}{">" if delimiter == "<" else chr(34)}'
            where = f"{rel}:{number}: {shown}:"
            other = resolve(root, path, delimiter, target)
            if other == "outside":
                problems.append(f"{where} {library} includes a file that belongs to no library")
            elif other is not None and other != library and other not in MAY_INCLUDE[library]:
                height = RANK[other] - RANK[library]
                relation = "above" if height > 0 else "beside" if height == 0 else "below"
                problems.append(f"{where} {library} may not include {other} ({relation} it)")
            elif other not in (None, library) and re.search(r"(^|/)detail/", target):
                problems.append(f"{where} {library} includes an internal header of {other}")
            elif other == "app" == library:
                room, target_room = app_room(rel), app_room(target)
                if room is not None and target_room is not None and (
                    APP_ROOMS.index(target_room) > APP_ROOMS.index(room) and room != "tools"
                ):
                    problems.append(f"{where} app/{room} may not include app/{target_room} (above it)")
            if library not in GUI_LIBRARIES and is_gui_header(target):
                problems.append(f"{where} only app/ may include a GUI header; {library} links wxBase alone")
            owners = third_party_owners(target)
            if owners is not None and library not in owners:
                problems.append(f"{where} {library} reaches this library through {' or '.join(sorted(owners))}")
    return problems


def check_tree(root):
    problems = []
    for library, folder in LIBRARIES.items():
        top = os.path.join(root, folder)
        for here, folders, files in os.walk(top):
            folders.sort()
            for name in sorted(files):
                if name.endswith(SOURCE_SUFFIXES):
                    problems += check_file(root, library, os.path.join(here, name))
    return problems


def main(argv):
    root = os.path.abspath(argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    if not os.path.isdir(os.path.join(root, LIBRARIES["core"])):
        print(f"check-layering: {root} holds no {LIBRARIES['core']}", file=sys.stderr)
        return 2
    problems = check_tree(root)
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
