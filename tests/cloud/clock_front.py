"""A loopback front of the storage emulator whose clock runs apart from this computer's, and which
refuses, as the storage service does, every request dated more than 15 minutes from its own time.

Usage: clock_front.py <port file> <target port> <offset seconds>
Listens on a free 127.0.0.1 port and writes it to <port file>. Each request's x-ms-date is
compared with the front's clock (this computer's plus the offset): too far off, the request gets
the service's refusal (403 AuthenticationFailed, with the front's time in its Date header);
otherwise it goes on to 127.0.0.1:<target port>. The emulator itself does not check the date.
Stops by itself when its parent ends or after MAX_LIFETIME_SECONDS.
"""
import email.utils
import json
import sys
import time

from loopback_relay import connect_upstream, listen_on_loopback, live_while_parent, publish_ports, read_head, relay, serve

MAX_LIFETIME_SECONDS = 300
TOLERANCE_SECONDS = 15 * 60


def request_date(head):
    for line in head.split(b"\r\n")[1:]:
        name, _, value = line.partition(b":")
        if name.strip().lower() == b"x-ms-date":
            parsed = email.utils.parsedate_to_datetime(value.strip().decode("latin-1"))
            return parsed.timestamp()
    return None


def handle(client, target_port, offset):
    try:
        head = read_head(client)
        now = time.time() + offset
        sent = request_date(head)
        if sent is None or abs(sent - now) > TOLERANCE_SECONDS:
            body = json.dumps({"odata.error": {"code": "AuthenticationFailed", "message": {
                "lang": "en-US",
                "value": "Server failed to authenticate the request. Request date header too old."}}}).encode()
            client.sendall(b"HTTP/1.1 403 Server failed to authenticate the request.\r\n"
                           b"Date: " + email.utils.formatdate(now, usegmt=True).encode() + b"\r\n"
                           b"x-ms-error-code: AuthenticationFailed\r\n"
                           b"Content-Type: application/json\r\n"
                           b"Content-Length: " + str(len(body)).encode() + b"\r\n"
                           b"Connection: close\r\n\r\n" + body)
            client.close()
            return
        upstream = connect_upstream(target_port)
        upstream.sendall(head)
    except (OSError, ValueError, TypeError):
        client.close()
        return
    relay(client, upstream)


def main():
    port_file, target, offset = sys.argv[1], int(sys.argv[2]), float(sys.argv[3])
    listener = listen_on_loopback()
    serve(listener, lambda client: handle(client, target, offset))
    publish_ports(port_file, [listener.getsockname()[1]])
    live_while_parent(MAX_LIFETIME_SECONDS)


if __name__ == "__main__":
    main()
