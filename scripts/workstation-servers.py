"""Runs the local servers of the demo workstations (scripts/run.sh) and stops them by itself.

Usage (under /usr/bin/python3, which has pyftpdlib and aiosmtpd):
    workstation-servers.py <workstation folder> <vh_make_workstation> <azurite> [--company N]
                           [--lifetime SECONDS]

The workstation folder is the one scripts/make-workstation.sh made. For one session this starts,
all on 127.0.0.1 at free ports:
  - Azurite over HTTPS (a throw-away certificate made here, trusted through
    VARNHOLT_STORAGE_CA_FILE), its data kept in <folder>/storage, with an account whose key is
    made anew for each session and written only into the encrypted "azure.cfg" of both
    workstations; the system's tables, the exchange container and the company's "MAILCONFIG"
    entity are created;
  - an SMTP sink that writes every mail it receives into <folder>/mail as a .eml file;
  - an FTP server on <folder>/ftp, with a session password written into the company's
    "ftpserver.cfg" (private to the user, removed when the servers stop); when no master cost
    file waits in its "master" folder, the last one processed is put back.

When ready it writes <folder>/run/servers ("NAME=value" lines: TABLE, BLOB, CA, FTP, SMTP, PID).
With VARNHOLT_WS_STORAGE_TRACE set, Azurite writes its request trace into that file.
It stops, and takes its servers and the session files with it, on SIGTERM, SIGINT or SIGHUP,
after its lifetime, or as soon as no process listed in <folder>/run/clients (one file per
process id) is alive any more. No secret is printed.
"""
import argparse
import asyncio
import base64
import ctypes
import datetime
import os
import re
import secrets
import shutil
import signal
import subprocess
import sys
import threading
import time

ACCOUNT = "varnholtdemo"
MASTER_PREFIX = "AHU_MAT_SAPTOBRENVIK"
START_TIMEOUT_SECONDS = 120
POLL_SECONDS = 0.5
LISTENING = re.compile(r"Azurite (Blob|Table) service is successfully listening at https?://([0-9.]+):(\d+)")


def private_folder(path):
    os.makedirs(path, mode=0o700, exist_ok=True)
    os.chmod(path, 0o700)
    return path


def write_private(path, text):
    temporary = path + ".partial"
    fd = os.open(temporary, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
    with os.fdopen(fd, "w", encoding="utf-8", newline="") as f:
        f.write(text)
    os.replace(temporary, path)


def remove(path):
    try:
        os.remove(path)
    except OSError:
        pass


def alive(pid):
    try:
        os.kill(pid, 0)
        return True
    except ProcessLookupError:
        return False
    except PermissionError:
        return True


def clients_alive(folder):
    pids = []
    for name in os.listdir(folder):
        if name.isdigit():
            if alive(int(name)):
                pids.append(int(name))
            else:
                remove(os.path.join(folder, name))
    return pids


def die_with_parent():
    """In the child before exec: end when this supervisor ends, however it ends."""
    libc = ctypes.CDLL("libc.so.6", use_errno=True)
    libc.prctl(1, signal.SIGTERM)  # PR_SET_PDEATHSIG


def refill_master_folder(master, processed):
    """Puts the last processed master cost file back when none waits, so each session has one to import."""
    if any(name.startswith(MASTER_PREFIX) for name in os.listdir(master)):
        return
    done = sorted((os.path.getmtime(os.path.join(processed, name)), name)
                  for name in os.listdir(processed) if name.startswith(MASTER_PREFIX))
    if done:
        shutil.copyfile(os.path.join(processed, done[-1][1]), os.path.join(master, done[-1][1]))


def make_certificate(folder):
    cert = os.path.join(folder, "storage-cert.pem")
    key = os.path.join(folder, "storage-key.pem")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                    "-nodes", "-keyout", key, "-out", cert, "-days", "2", "-subj", "/CN=127.0.0.1",
                    "-addext", "subjectAltName=IP:127.0.0.1"],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.chmod(key, 0o600)
    return cert, key


def start_azurite(azurite, location, cert, key, storage_key, log_path):
    environment = dict(os.environ, AZURITE_ACCOUNTS="%s:%s" % (ACCOUNT, storage_key))
    # Azurite's request trace (it masks the account key) for whoever wants to see what reached it.
    trace = os.environ.get("VARNHOLT_WS_STORAGE_TRACE")
    log = open(log_path, "w")
    process = subprocess.Popen(
        [azurite, "--location", location, "--disableTelemetry", "--skipApiVersionCheck", "--loose",
         "--cert", cert, "--key", key] + (["--debug", trace] if trace else []) + [
         "--blobHost", "127.0.0.1", "--blobPort", "0", "--queueHost", "127.0.0.1", "--queuePort", "0",
         "--tableHost", "127.0.0.1", "--tablePort", "0"],
        cwd=location, env=environment, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
        stdin=subprocess.DEVNULL, text=True, preexec_fn=die_with_parent)
    ports = {}
    deadline = time.monotonic() + START_TIMEOUT_SECONDS
    while len(ports) < 2 and time.monotonic() < deadline:
        line = process.stdout.readline()
        if not line:
            break
        log.write(line)
        log.flush()
        match = LISTENING.search(line)
        if match:
            ports[match.group(1)] = "%s:%s" % (match.group(2), match.group(3))

    def drain():
        for line in process.stdout:
            log.write(line)
            log.flush()

    threading.Thread(target=drain, daemon=True).start()
    if len(ports) < 2:
        process.kill()
        raise RuntimeError("Azurite did not start; see " + log_path)
    return process, ports["Table"], ports["Blob"]


def start_ftp(root, user, password):
    import logging

    from pyftpdlib.authorizers import DummyAuthorizer
    from pyftpdlib.handlers import FTPHandler
    from pyftpdlib.servers import FTPServer

    quiet = logging.getLogger("pyftpdlib")
    quiet.addHandler(logging.NullHandler())
    quiet.setLevel(logging.ERROR)
    quiet.propagate = False
    authorizer = DummyAuthorizer()
    authorizer.add_user(user, password, root, perm="elradfmw")

    class Handler(FTPHandler):
        pass

    Handler.authorizer = authorizer
    Handler.permit_foreign_addresses = False
    server = FTPServer(("127.0.0.1", 0), Handler)
    threading.Thread(target=server.serve_forever, kwargs={"timeout": 0.5, "blocking": True},
                     daemon=True).start()
    return server, server.socket.getsockname()[1]


def start_smtp(out):
    from aiosmtpd.smtp import SMTP
    import logging

    logging.getLogger("mail.log").setLevel(logging.CRITICAL)

    class Sink:
        count = 0

        async def handle_DATA(self, server, session, envelope):
            Sink.count += 1
            stamp = datetime.datetime.now().strftime("%Y%m%d-%H%M%S")
            path = os.path.join(out, "%s-%d.eml" % (stamp, Sink.count))
            with open(path + ".partial", "wb") as f:
                f.write(envelope.content)
            os.replace(path + ".partial", path)
            return "250 OK"

    loop = asyncio.new_event_loop()
    ready = threading.Event()
    port = []

    def run():
        asyncio.set_event_loop(loop)

        async def serve():
            server = await loop.create_server(lambda: SMTP(Sink(), hostname="localhost"), "127.0.0.1", 0)
            port.append(server.sockets[0].getsockname()[1])
            ready.set()

        loop.run_until_complete(serve())
        loop.run_forever()

    threading.Thread(target=run, daemon=True).start()
    if not ready.wait(30):
        raise RuntimeError("the SMTP sink did not start")
    return loop, port[0]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("folder")
    parser.add_argument("builder")
    parser.add_argument("azurite")
    parser.add_argument("--company", type=int, default=426)
    parser.add_argument("--lifetime", type=float, default=24 * 3600.0)
    args = parser.parse_args()

    folder = os.path.abspath(args.folder)
    run = private_folder(os.path.join(folder, "run"))
    clients = private_folder(os.path.join(run, "clients"))
    tls = private_folder(os.path.join(run, "tls"))
    storage = private_folder(os.path.join(folder, "storage"))
    mail = private_folder(os.path.join(folder, "mail"))
    ftp_root = private_folder(os.path.join(folder, "ftp"))
    company = os.path.join(folder, "company")
    maker = os.path.join(folder, "maker")
    ftp_config = os.path.join(company, "ftpserver.cfg")
    servers_file = os.path.join(run, "servers")
    remove(servers_file)

    azurite = None
    ftp = None
    smtp_loop = None
    stopping = threading.Event()

    def stop(*_):
        stopping.set()

    for signum in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(signum, stop)

    try:
        storage_key = base64.b64encode(secrets.token_bytes(64)).decode("ascii")
        ftp_password = secrets.token_urlsafe(18)
        cert, key = make_certificate(tls)
        azurite, table, blob = start_azurite(args.azurite, storage, cert, key, storage_key,
                                             os.path.join(run, "azurite.log"))
        os.makedirs(os.path.join(ftp_root, "master"), exist_ok=True)
        os.makedirs(os.path.join(ftp_root, "processed"), exist_ok=True)
        refill_master_folder(os.path.join(ftp_root, "master"), os.path.join(ftp_root, "processed"))
        ftp, ftp_port = start_ftp(ftp_root, "varnholt", ftp_password)
        smtp_loop, smtp_port = start_smtp(mail)

        environment = dict(os.environ, VARNHOLT_WS_STORAGE_ACCOUNT=ACCOUNT, VARNHOLT_WS_STORAGE_KEY=storage_key,
                           VARNHOLT_STORAGE_TABLE_ENDPOINT=table, VARNHOLT_STORAGE_BLOB_ENDPOINT=blob,
                           VARNHOLT_STORAGE_CA_FILE=cert)
        sender = "company%d@varnholt.example" % args.company
        subprocess.run([args.builder, "storage", str(args.company), "127.0.0.1:%d" % smtp_port, sender],
                       env=environment, check=True)
        for workstation in (company, maker):
            if os.path.isdir(workstation):
                subprocess.run([args.builder, "azure", workstation], env=environment, check=True)
        del environment
        # Only the line's position counts; reading stops at the first empty line, so every line has text.
        write_private(ftp_config, "\n".join([
            "host=127.0.0.1:%d" % ftp_port, "user=varnholt", "password=" + ftp_password,
            "port=", "passive=", "timeout=", "retries=", "log=", "spare=",
            "folder=/master", "processed=/processed"]) + "\n")
        ftp_password = storage_key = None

        write_private(servers_file, "TABLE=%s\nBLOB=%s\nCA=%s\nFTP=127.0.0.1:%d\nSMTP=127.0.0.1:%d\nPID=%d\n"
                      % (table, blob, cert, ftp_port, smtp_port, os.getpid()))

        started = time.monotonic()
        seen_client = False
        while not stopping.is_set():
            if azurite.poll() is not None:
                sys.stderr.write("Azurite has stopped; see %s\n" % os.path.join(run, "azurite.log"))
                break
            living = clients_alive(clients)
            seen_client = seen_client or bool(living)
            # The first client registers before the servers are asked for; give it a moment.
            if not living and (seen_client or time.monotonic() - started > 30):
                break
            if time.monotonic() - started > args.lifetime:
                break
            stopping.wait(POLL_SECONDS)
        return 0
    except Exception as error:  # reported, then everything started so far is stopped
        sys.stderr.write("workstation servers: %s\n" % error)
        return 1
    finally:
        remove(servers_file)
        remove(ftp_config)
        if ftp is not None:
            try:
                ftp.close_all()
            except Exception:  # the process ends anyway, and its sockets with it
                pass
        if smtp_loop is not None:
            smtp_loop.call_soon_threadsafe(smtp_loop.stop)
        if azurite is not None and azurite.poll() is None:
            azurite.terminate()
            try:
                azurite.wait(timeout=10)
            except subprocess.TimeoutExpired:
                azurite.kill()
                azurite.wait()
        shutil.rmtree(tls, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
