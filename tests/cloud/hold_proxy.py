"""A loopback TCP proxy that holds one chosen HTTP request until the test lets it go.

Usage: hold_proxy.py <port file> <target port> <method> <n> <held file> <release file>
Listens on a free 127.0.0.1 port, writes it to <port file> and forwards every connection to
127.0.0.1:<target port>. The n-th request (counted from 1) whose request line starts with
<method> is held before any of its bytes go on: the proxy creates <held file>, waits until
<release file> exists, then forwards it. Each request of the tool's storage client comes on a
connection of its own. Stops by itself when its parent process ends or after MAX_LIFETIME_SECONDS.
"""
import os
import socket
import sys
import threading
import time

MAX_LIFETIME_SECONDS = 300
# Longest a request is held; a test that never releases it fails instead of hanging.
MAX_HOLD_SECONDS = 60
POLL_SECONDS = 0.02


def pump(source, target):
    try:
        while True:
            data = source.recv(65536)
            if not data:
                break
            target.sendall(data)
    except OSError:
        pass
    finally:
        for s in (source, target):
            try:
                s.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass


class Counter:
    def __init__(self):
        self.lock = threading.Lock()
        self.seen = 0


def forward(client, target_port, method, nth, held_file, release_file, counter):
    try:
        client.settimeout(30)
        first = client.recv(65536)
        client.settimeout(None)
        if first.startswith(method.encode() + b" "):
            with counter.lock:
                counter.seen += 1
                hold = counter.seen == nth
            if hold:
                open(held_file, "w").close()
                deadline = time.time() + MAX_HOLD_SECONDS
                while not os.path.exists(release_file) and time.time() < deadline:
                    time.sleep(POLL_SECONDS)
        upstream = socket.create_connection(("127.0.0.1", target_port), timeout=30)
        upstream.settimeout(None)
        upstream.sendall(first)
    except OSError:
        client.close()
        return
    threading.Thread(target=pump, args=(client, upstream), daemon=True).start()
    threading.Thread(target=pump, args=(upstream, client), daemon=True).start()


def main():
    port_file, target, method, nth, held_file, release_file = sys.argv[1:7]
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", 0))
    listener.listen(64)
    counter = Counter()

    def serve():
        while True:
            try:
                client, _ = listener.accept()
            except OSError:
                return
            threading.Thread(target=forward, args=(client, int(target), method, int(nth), held_file,
                                                   release_file, counter), daemon=True).start()

    threading.Thread(target=serve, daemon=True).start()
    with open(port_file + ".tmp", "w") as out:
        out.write("%d\n" % listener.getsockname()[1])
    os.rename(port_file + ".tmp", port_file)
    parent = os.getppid()
    deadline = time.time() + MAX_LIFETIME_SECONDS
    while time.time() < deadline and os.getppid() == parent:
        time.sleep(0.5)


if __name__ == "__main__":
    main()
