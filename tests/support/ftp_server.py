"""Loopback FTP server for the tests (pyftpdlib).

Serves one user on 127.0.0.1 at a free port, prints "PORT <n>" on standard output, writes every
command it receives to a log file (the argument of PASS masked) and stops by itself after its
lifetime or as soon as its parent process ends.
"""
import argparse
import logging
import os
import sys
import time

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.filesystems import AbstractedFS
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--user", required=True)
    parser.add_argument("--password", required=True)
    parser.add_argument("--log", required=True)
    parser.add_argument("--lifetime", type=float, default=120.0)
    parser.add_argument("--no-mlsd", action="store_true", help="answer MLSD as unknown")
    parser.add_argument("--unlistable", action="append", default=[],
                        help="a folder below the root that can be entered but not listed")
    parser.add_argument("--throttle", type=int, default=0,
                        help="send file data at this many bytes a second")
    parser.add_argument("--bytes", action="store_true",
                        help="take commands, user and password byte for byte (as Latin-1), send "
                             "listed names the same way and log the bytes received, so a test can "
                             "see what the client sent")
    args = parser.parse_args()
    if args.bytes:
        # The arguments' own bytes, one character per byte, as the commands will be decoded.
        args.user = os.fsencode(args.user).decode("latin-1")
        args.password = os.fsencode(args.password).decode("latin-1")

    quiet = logging.getLogger("pyftpdlib")
    quiet.addHandler(logging.NullHandler())
    quiet.setLevel(logging.ERROR)
    quiet.propagate = False

    authorizer = DummyAuthorizer()
    authorizer.add_user(args.user, args.password, args.root, perm="elradfmw")
    for folder in args.unlistable:
        path = os.path.join(args.root, folder.strip("/"))
        os.makedirs(path, exist_ok=True)
        authorizer.override_perm(args.user, path, perm="e", recursive=True)

    log = open(args.log, "a", buffering=1, encoding="latin-1" if args.bytes else "utf-8")

    class Handler(FTPHandler):
        def decode(self, data):
            if args.bytes:
                return data.decode("latin-1")
            return super().decode(data)

        def pre_process_command(self, line, cmd, arg):
            shown = "PASS ****" if cmd == "PASS" else line
            log.write(shown + "\n")
            return super().pre_process_command(line, cmd, arg)

    if args.bytes:
        class ByteNames(AbstractedFS):
            """Listings name a file by the bytes that name it in commands."""

            def format_list(self, *a, **k):
                for line in super().format_list(*a, **k):
                    yield line.decode("utf8").encode("latin-1", "replace")

            def format_mlsx(self, *a, **k):
                for line in super().format_mlsx(*a, **k):
                    yield line.decode("utf8").encode("latin-1", "replace")

        Handler.abstracted_fs = ByteNames

    Handler.authorizer = authorizer
    Handler.passive_ports = None
    Handler.permit_foreign_addresses = False
    if args.no_mlsd:
        Handler.proto_cmds = {k: v for k, v in FTPHandler.proto_cmds.items()
                              if k not in ("MLSD", "MLST")}

    if args.throttle:
        class Throttled(ThrottledDTPHandler):
            write_limit = args.throttle
        Handler.dtp_handler = Throttled

    server = FTPServer(("127.0.0.1", 0), Handler)
    print("PORT %d" % server.socket.getsockname()[1], flush=True)

    parent = os.getppid()
    deadline = time.monotonic() + args.lifetime
    while time.monotonic() < deadline and os.getppid() == parent:
        server.serve_forever(timeout=0.2, blocking=False)
    server.close_all()
    return 0


if __name__ == "__main__":
    sys.exit(main())
