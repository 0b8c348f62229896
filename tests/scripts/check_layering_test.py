#!/usr/bin/env python3
"""The layering check reports each kind of reach across layers and passes what the layers allow."""

import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "check-layering.py")

# A small tree: one header in every library, plus a file outside them.
EXISTING = [
    "platform/core/settings.h",
    "platform/crypto/md5digest.h",
    "platform/db/session.h",
    "platform/db/detail/connection.h",
    "platform/xlsx/book.h",
    "platform/curl/curlhandles.h",
    "platform/rest/tableentity.h",
    "platform/net/smtpmailer.h",
    "costdata/costdatabase.h",
    "cloud/mytable.h",
    "app/mainframe.h",
    "res/resources.h",
    "tests/support/scratchdir.h",
]


def run_check(files):
    """Writes files ({path: text}) over the small tree and runs the check; returns (code, output)."""
    with tempfile.TemporaryDirectory() as root:
        for path in EXISTING:
            os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
            open(os.path.join(root, path), "w").close()
        for path, text in files.items():
            os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(root, path), "w") as out:
                out.write(text)
        done = subprocess.run([sys.executable, SCRIPT, root], capture_output=True, text=True)
        return done.returncode, done.stdout + done.stderr


class LayeringCheck(unittest.TestCase):
    def test_allowed_includes_pass(self):
        code, output = run_check(
            {
                "platform/core/a.cpp": '#include "core/settings.h"\n#include <wx/string.h>\n#include <wx/filename.h>\n',
                "platform/db/a.cpp": '#include "core/settings.h"\n#include "session.h"\n#include <sqlite3.h>\n',
                "platform/net/a.cpp": '#include <net/if.h>\n#include <curl/curl.h>\n#include "curl/curlhandles.h"\n',
                "platform/curl/a.cpp": '#include "curl/curlhandles.h"\n#include <curl/curl.h>\n',
                "platform/rest/b.cpp": '#include "curl/curlhandles.h"\n',
                "platform/rest/detail/a.h": '#include "../tableentity.h"\n#include <openssl/hmac.h>\n',
                "platform/db/b.cpp": '#include "db/detail/connection.h"\n#include "detail/connection.h"\n',
                "costdata/a.cpp": '#include "db/session.h"\n#include "xlsx/book.h"\n#include "costdata/costdatabase.h"\n',
                "cloud/a.cpp": '#include "rest/tableentity.h"\n#include "net/smtpmailer.h"\n#include <wx/arrstr.h>\n',
                "app/a.cpp": '#include "cloud/mytable.h"\n#include "res/resources.h"\n#include <wx/dialog.h>\n',
                "res/a.h": "#include <wx/xrc/xmlres.h>\n",
                "app/controls/a.cpp": '#include "app/gui/dialogex.h"\n#include "app/controls/listctrl.h"\n',
                "app/maindlg/a.cpp": '#include "app/startup/varnholtapp.h"\n#include "app/controls/daocombo.h"\n',
                "app/program/a.cpp": '#include "app/maindlg/varnholtdlg.h"\n#include "app/startup/admindlg.h"\n',
            }
        )
        self.assertEqual((code, output), (0, ""))

    def test_each_reach_across_layers_is_reported(self):
        cases = [
            ("platform/core/a.h", '#include "db/session.h"', "core may not include db (above it)"),
            ("platform/db/a.cpp", '#include "rest/tableentity.h"', "db may not include rest (beside it)"),
            ("platform/xlsx/a.cpp", "#include <crypto/md5digest.h>", "xlsx may not include crypto (beside it)"),
            ("platform/net/a.cpp", '#include "costdata/costdatabase.h"', "net may not include costdata (above it)"),
            ("costdata/a.cpp", '#include "cloud/mytable.h"', "costdata may not include cloud (beside it)"),
            ("cloud/a.cpp", '#include "costdata/costdatabase.h"', "cloud may not include costdata (beside it)"),
            ("cloud/a.cpp", '#include "app/mainframe.h"', "cloud may not include app (above it)"),
            ("costdata/a.cpp", '#include "res/resources.h"', "costdata may not include res (beside it)"),
            ("res/a.cpp", '#include "core/settings.h"', "res may not include core (below it)"),
            ("platform/db/detail/a.h", '#include "../../rest/tableentity.h"', "db may not include rest (beside it)"),
            ("costdata/a.cpp", '#include "../tests/support/scratchdir.h"', "belongs to no library"),
            ("costdata/a.cpp", '#include "db/detail/connection.h"', "costdata includes an internal header of db"),
            ("app/a.cpp", '#include "../platform/db/detail/connection.h"', "app includes an internal header of db"),
            ("cloud/a.cpp", '#include "rest/detail/httprequest.h"', "cloud includes an internal header of rest"),
            ("app/a.cpp", '#include "costdata/detail/workbookcells.h"', "app includes an internal header of costdata"),
            ("costdata/a.cpp", '#include "missing.h"', "belongs to no library"),
            ("cloud/a.cpp", "#include <wx/dialog.h>", "only app/ may include a GUI header"),
            ("platform/core/a.cpp", "#include <wx/wx.h>", "only app/ may include a GUI header"),
            ("costdata/a.h", "#include <wx/generic/grid.h>", "only app/ may include a GUI header"),
            ("platform/db/a.cpp", "#include <gtk/gtk.h>", "only app/ may include a GUI header"),
            ("costdata/a.cpp", "#include <sqlite3.h>", "costdata reaches this library through db"),
            ("cloud/a.cpp", "#include <curl/curl.h>", "cloud reaches this library through curl or net or rest"),
            ("cloud/a.cpp", '#include "curl/curlhandles.h"', "cloud may not include curl (below it)"),
            ("platform/db/a.cpp", '#include "curl/curlhandles.h"', "db may not include curl (beside it)"),
            ("platform/curl/a.cpp", '#include "net/smtpmailer.h"', "curl may not include net (beside it)"),
            ("platform/db/a.cpp", "#include <pugixml.hpp>", "db reaches this library through xlsx"),
            ("app/gui/a.cpp", '#include "app/controls/daocombo.h"', "app/gui may not include app/controls (above it)"),
            ("app/controls/a.h", '#include "app/maindlg/varnholtdlg.h"', "app/controls may not include app/maindlg"),
            ("app/startup/a.cpp", '#include "app/maindlg/exchangestate.h"', "app/startup may not include app/maindlg"),
            ("app/maindlg/a.cpp", '#include "app/program/startsequence.h"', "app/maindlg may not include app/program"),
        ]
        for path, line, expected in cases:
            with self.subTest(path=path, line=line):
                code, output = run_check({path: "// first line\n" + line + "\n"})
                self.assertEqual(code, 1, output)
                self.assertIn(f"{path}:2: ", output)
                self.assertIn(expected, output)

    def test_every_offending_include_is_listed(self):
        code, output = run_check(
            {"costdata/a.cpp": '#include "cloud/mytable.h"\n#include "db/session.h"\n  #  include <wx/frame.h>\n'}
        )
        self.assertEqual(code, 1)
        self.assertEqual(
            output.splitlines(),
            [
                'costdata/a.cpp:1: "cloud/mytable.h": costdata may not include cloud (beside it)',
                "costdata/a.cpp:3: <wx/frame.h>: only app/ may include a GUI header; costdata links wxBase alone",
            ],
        )


if __name__ == "__main__":
    unittest.main()
