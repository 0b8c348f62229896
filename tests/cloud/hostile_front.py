"""A loopback front of the storage emulator that answers one kind of request as a storage gone
wrong would, and forwards every other request to the emulator.

Usage: hostile_front.py <port file> <target port> <request start> <answer>
Listens on a free 127.0.0.1 port, writes it to <port file> and forwards each connection to
127.0.0.1:<target port>, unless its request line starts with <request start> (e.g.
"GET /devstoreaccount1/SCAMBIODB()"); such a request gets <answer> instead:
  deep:<n>   200 with a table listing whose value nests <n> arrays deep
  flood      200 with a chunked body of FLOOD_BYTES, more than any bound the tests set
  announced  200 announcing a terabyte in Content-Length, then sending FLOOD_BYTES of it
  flood404   404 BlobNotFound with a chunked body of FLOOD_BYTES
  pages      200 with an empty listing padded to a mebibyte and a continuation, so that the
             client asks again and again
After each such answer, the bytes of its body that the client took (before it closed the
connection, or all) are appended to <port file>.sent, one number a line.
Stops by itself when its parent process ends or after MAX_LIFETIME_SECONDS.
"""
import sys

from loopback_relay import connect_upstream, listen_on_loopback, live_while_parent, publish_ports, read_head, relay, serve

MAX_LIFETIME_SECONDS = 300
# The flood ends by itself, so that a client without a bound gets an answer, not a full disk.
FLOOD_BYTES = 64 << 20
CHUNK = b"0123456789abcdef" * 4096


def send_head(client, status, headers):
    lines = [b"HTTP/1.1 " + status] + [name + b": " + value for name, value in headers]
    client.sendall(b"\r\n".join(lines) + b"\r\n\r\n")


def send_flood(client, chunked):
    """Sends FLOOD_BYTES of body; returns how many the client took before it closed."""
    sent = 0
    try:
        while sent < FLOOD_BYTES:
            if chunked:
                client.sendall(b"%x\r\n" % len(CHUNK) + CHUNK + b"\r\n")
            else:
                client.sendall(CHUNK)
            sent += len(CHUNK)
        if chunked:
            client.sendall(b"0\r\n\r\n")
    except OSError:
        pass
    return sent


def answer(client, kind):
    json_type = (b"Content-Type", b"application/json;odata=minimalmetadata")
    if kind.startswith("deep:"):
        depth = int(kind.split(":", 1)[1])
        body = b'{"value":[' + b"[" * depth + b"]" * depth + b"]}"
        send_head(client, b"200 OK", [json_type, (b"Content-Length", b"%d" % len(body)), (b"Connection", b"close")])
        client.sendall(body)
        return len(body)
    if kind == "pages":
        body = b'{"value":[' + b" " * (1 << 20) + b"]}"
        send_head(client, b"200 OK", [json_type, (b"Content-Length", b"%d" % len(body)),
                                      (b"x-ms-continuation-NextPartitionKey", b"1!8!MDA0MjY-"),
                                      (b"x-ms-continuation-NextRowKey", b"1!8!MDA0MjY-"), (b"Connection", b"close")])
        client.sendall(body)
        return len(body)
    chunked = (b"Transfer-Encoding", b"chunked")
    if kind == "flood":
        send_head(client, b"200 OK", [(b"Content-Type", b"application/octet-stream"), chunked])
        return send_flood(client, True)
    if kind == "announced":
        send_head(client, b"200 OK", [(b"Content-Type", b"application/octet-stream"),
                                      (b"Content-Length", b"%d" % (1 << 40))])
        return send_flood(client, False)
    if kind == "flood404":
        send_head(client, b"404 The specified blob does not exist.",
                  [(b"x-ms-error-code", b"BlobNotFound"), (b"Content-Type", b"application/xml"), chunked])
        return send_flood(client, True)
    raise ValueError("unknown answer " + kind)


def handle(client, target_port, request_start, kind, sent_file):
    try:
        head = read_head(client)
        if head.startswith(request_start):
            sent = answer(client, kind)
            with open(sent_file, "a") as out:
                out.write("%d\n" % sent)
            client.close()
            return
        upstream = connect_upstream(target_port)
        upstream.sendall(head)
    except (OSError, ValueError):
        client.close()
        return
    relay(client, upstream)


def main():
    port_file, target, request_start, kind = sys.argv[1], int(sys.argv[2]), sys.argv[3].encode(), sys.argv[4]
    listener = listen_on_loopback()
    serve(listener, lambda client: handle(client, target, request_start, kind, port_file + ".sent"))
    publish_ports(port_file, [listener.getsockname()[1]])
    live_while_parent(MAX_LIFETIME_SECONDS)


if __name__ == "__main__":
    main()
