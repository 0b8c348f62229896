"""A TCP proxy on loopback that stops or slows the bytes between a client and a real server.

Listens on 127.0.0.1 at a free port, prints "PORT <n>" and forwards every connection to the
target. What it does to the bytes is read, for every chunk, from the control file (one word):
  pass       forward as they come (also when the file is missing or empty)
  stall      forward nothing more in either direction; connections stay open, as with a stopped peer
  drip:<n>   forward the server's bytes at n bytes a second, in pieces of a tenth of that (an HTTP
             answer's head at once)
  drip-up:<n> forward the client's bytes at n bytes a second, a tenth of that every tenth of a second
With --stall-after TEXT a connection stalls for good once the client has sent TEXT (the chunk
holding it is not forwarded). Stops by itself after its lifetime or when its parent ends.
"""
import argparse
import os
import select
import socket
import sys
import threading
import time


def mode(control):
    try:
        with open(control, encoding="ascii") as f:
            return f.read().strip() or "pass"
    except OSError:
        return "pass"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--target", required=True, help="host:port")
    parser.add_argument("--control", required=True)
    parser.add_argument("--stall-after", default="")
    parser.add_argument("--lifetime", type=float, default=240.0)
    args = parser.parse_args()
    host, port = args.target.rsplit(":", 1)
    trigger = args.stall_after.encode("utf-8").decode("unicode_escape").encode("latin-1")

    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(64)
    listener.settimeout(0.2)
    print("PORT %d" % listener.getsockname()[1], flush=True)

    def serve(client):
        try:
            server = socket.create_connection((host, int(port)))
        except OSError:
            client.close()
            return
        state = {"stalled": False, "sent": b""}

        def hold():
            while True:
                time.sleep(3600)

        def paced(rate):
            """The client's next bytes, at most a tenth of a second's worth, read over that tenth;
            None once the client has closed and nothing is left."""
            tick = time.monotonic() + 0.1
            data = b""
            closed = False
            while len(data) < max(1, rate // 10):
                left = tick - time.monotonic()
                if left <= 0:
                    break
                if not select.select([client], [], [], left)[0]:
                    break
                chunk = client.recv(max(1, rate // 10) - len(data))
                if not chunk:
                    closed = True
                    break
                data += chunk
            left = tick - time.monotonic()
            if left > 0 and not closed:
                time.sleep(left)
            return None if closed and not data else data

        def upstream():
            while True:
                current = mode(args.control)
                if current.startswith("drip-up:"):
                    data = paced(max(10, int(current[8:])))
                    if data == b"":
                        continue
                    data = data or b""
                else:
                    data = client.recv(65536)
                if not data:
                    break
                # The text is looked for in the whole chunk (a request's head comes with its body),
                # with the end of the chunks before it for a text that spans two.
                seen = state["sent"] + data
                if trigger and trigger in seen:
                    state["stalled"] = True
                state["sent"] = seen[-4096:]
                if state["stalled"] or mode(args.control) == "stall":
                    hold()
                server.sendall(data)
            server.shutdown(socket.SHUT_WR)

        def downstream():
            received = b""
            due = time.monotonic()
            while True:
                data = server.recv(65536)
                if not data:
                    break
                current = mode(args.control)
                if state["stalled"] or current == "stall":
                    hold()
                if current.startswith("drip:"):
                    # An HTTP answer's head goes at once, so that only its body drips.
                    head = len(data)
                    if b"\r\n\r\n" not in received:
                        end = (received + data).find(b"\r\n\r\n")
                        head = end + 4 - len(received) if end >= 0 and (received + data).startswith(b"HTTP/") else 0
                        head = max(0, min(head, len(data)))
                        client.sendall(data[:head])
                    else:
                        head = 0
                    received += data
                    rate = max(1, int(current[5:]))
                    piece = max(1, rate // 10)
                    for i in range(head, len(data), piece):
                        client.sendall(data[i:i + piece])
                        # Paced by the clock, across the server's chunks.
                        due = max(due, time.monotonic() - 1.0) + len(data[i:i + piece]) / rate
                        time.sleep(max(0.0, due - time.monotonic()))
                else:
                    received += data
                    client.sendall(data)
            client.shutdown(socket.SHUT_WR)

        for pump in (upstream, downstream):
            threading.Thread(target=lambda p=pump: _quietly(p), daemon=True).start()

    parent = os.getppid()
    deadline = time.monotonic() + args.lifetime
    while time.monotonic() < deadline and os.getppid() == parent:
        try:
            client, _ = listener.accept()
        except socket.timeout:
            continue
        serve(client)
    return 0


def _quietly(pump):
    try:
        pump()
    except OSError:
        pass


if __name__ == "__main__":
    sys.exit(main())
