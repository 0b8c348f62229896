"""Starts and stops the one Azurite storage emulator of a ctest run.

start <source dir> <build dir>: finds Azurite (tools/node of the checkout, else of the build; when
    neither has it, installs it into the build's tools/node with npm), starts it on loopback on
    free ports under a supervisor, and writes the endpoints to <build dir>/azurite/endpoints.
stop <build dir>: stops the supervisor, which stops Azurite.

The supervisor ends Azurite by itself when ctest (the parent of "start") is gone or after
MAX_LIFETIME_SECONDS, so an interrupted run leaves nothing behind.
"""
import os
import re
import signal
import subprocess
import sys
import time

# Longest a run may keep the emulator; a whole test run takes a few minutes.
MAX_LIFETIME_SECONDS = 3600
# How long "start" waits for Azurite to report its ports.
START_TIMEOUT_SECONDS = 120
# How often the supervisor checks on ctest and Azurite.
POLL_SECONDS = 1

LISTENING = re.compile(r"Azurite (Blob|Table) service is successfully listening at https?://([0-9.]+):(\d+)")


def state_dir(build):
    return os.path.join(build, "azurite")


def find_azurite(source, build):
    for root in (source, build):
        candidate = os.path.join(root, "tools", "node", "node_modules", ".bin", "azurite")
        if os.access(candidate, os.X_OK):
            return candidate
    target = os.path.join(build, "tools", "node")
    os.makedirs(target, exist_ok=True)
    print("Azurite is missing; installing it into " + target, flush=True)
    subprocess.run(["npm", "install", "--prefix", target, "--no-audit", "--no-fund", "--silent", "azurite@3"],
                   check=True, stdout=subprocess.DEVNULL)
    candidate = os.path.join(target, "node_modules", ".bin", "azurite")
    if not os.access(candidate, os.X_OK):
        sys.exit("npm did not install Azurite into " + target)
    return candidate


def alive(pid):
    try:
        os.kill(pid, 0)
        return True
    except ProcessLookupError:
        return False
    except PermissionError:
        return True


def stop_previous(directory):
    pid_file = os.path.join(directory, "supervisor.pid")
    try:
        with open(pid_file) as f:
            pid = int(f.read().strip())
    except (OSError, ValueError):
        return
    if alive(pid):
        os.kill(pid, signal.SIGTERM)
        for _ in range(50):
            if not alive(pid):
                break
            time.sleep(0.1)
    try:
        os.remove(pid_file)
    except OSError:
        pass


def supervise(azurite, directory, watched_pid):
    """Runs in its own session: starts Azurite, publishes its ports, ends it when due."""
    log = open(os.path.join(directory, "azurite.log"), "w")
    process = subprocess.Popen(
        [azurite, "--inMemoryPersistence", "--disableTelemetry", "--skipApiVersionCheck",
         "--blobHost", "127.0.0.1", "--blobPort", "0", "--queueHost", "127.0.0.1", "--queuePort", "0",
         "--tableHost", "127.0.0.1", "--tablePort", "0"],
        cwd=directory, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
        start_new_session=True, text=True)

    def finish(*_):
        try:
            os.killpg(process.pid, signal.SIGTERM)
            process.wait(timeout=10)
        except (ProcessLookupError, subprocess.TimeoutExpired):
            try:
                os.killpg(process.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        try:
            os.remove(os.path.join(directory, "endpoints"))
        except OSError:
            pass
        sys.exit(0)

    signal.signal(signal.SIGTERM, finish)
    signal.signal(signal.SIGINT, finish)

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
            ports[match.group(1)] = match.group(2) + ":" + match.group(3)
    if len(ports) < 2:
        finish()
    temporary = os.path.join(directory, "endpoints.tmp")
    with open(temporary, "w") as f:
        f.write("TABLE=%s\nBLOB=%s\n" % (ports["Table"], ports["Blob"]))
    os.replace(temporary, os.path.join(directory, "endpoints"))

    # Keep draining Azurite's output so it never blocks on a full pipe.
    import threading

    def drain():
        for line in process.stdout:
            log.write(line)
            log.flush()

    threading.Thread(target=drain, daemon=True).start()
    started = time.monotonic()
    while process.poll() is None:
        if not alive(watched_pid) or time.monotonic() - started > MAX_LIFETIME_SECONDS:
            finish()
        time.sleep(POLL_SECONDS)
    finish()


def start(source, build):
    directory = state_dir(build)
    os.makedirs(directory, exist_ok=True)
    stop_previous(directory)
    endpoints = os.path.join(directory, "endpoints")
    try:
        os.remove(endpoints)
    except OSError:
        pass
    azurite = find_azurite(source, build)
    supervisor = subprocess.Popen(
        [sys.executable, os.path.abspath(__file__), "supervise", azurite, directory, str(os.getppid())],
        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
        stderr=open(os.path.join(directory, "supervisor.log"), "w"), start_new_session=True)
    with open(os.path.join(directory, "supervisor.pid"), "w") as f:
        f.write(str(supervisor.pid))
    deadline = time.monotonic() + START_TIMEOUT_SECONDS
    while time.monotonic() < deadline:
        if os.path.exists(endpoints):
            with open(endpoints) as f:
                print("Azurite started: " + f.read().replace("\n", " "), flush=True)
            return
        if supervisor.poll() is not None:
            break
        time.sleep(0.2)
    with open(os.path.join(directory, "azurite.log")) as f:
        sys.stderr.write(f.read())
    sys.exit("Azurite did not start")


def main():
    command = sys.argv[1] if len(sys.argv) > 1 else ""
    if command == "start" and len(sys.argv) == 4:
        start(os.path.abspath(sys.argv[2]), os.path.abspath(sys.argv[3]))
    elif command == "stop" and len(sys.argv) == 3:
        stop_previous(state_dir(os.path.abspath(sys.argv[2])))
    elif command == "supervise" and len(sys.argv) == 5:
        supervise(sys.argv[2], sys.argv[3], int(sys.argv[4]))
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
