"""Loopback SMTP server for the tests (aiosmtpd).

Listens on 127.0.0.1 at a free port, prints "PORT <n>" on standard output and writes each message
it accepts to <out>/msg-<n>.json: the envelope, the raw data, whether the session ran under TLS,
the user that logged in, and the headers and text as Python's email package decodes them. Every
login attempt adds a line to <out>/logins.txt ("tls" or "clear", then the user). Stops
by itself after its lifetime or as soon as its parent process ends.
"""
import argparse
import asyncio
import base64
import email
import email.policy
import json
import logging
import os
import ssl
import sys
import time

from aiosmtpd.smtp import SMTP, AuthResult


class Recorder:
    def __init__(self, out):
        self.out = out
        self.count = 0

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        message = email.message_from_bytes(envelope.content, policy=email.policy.default)
        headers = {}
        for name, value in message.items():
            headers.setdefault(name.lower(), []).append(str(value))
        body = message.get_content() if not message.is_multipart() else None
        if isinstance(body, str):
            body = body.replace("\r\n", "\n")
        record = {
            "mail_from": envelope.mail_from,
            "rcpt_tos": envelope.rcpt_tos,
            "data_base64": base64.b64encode(envelope.content).decode("ascii"),
            "tls": session.ssl is not None,
            "auth_user": session.auth_data,
            "headers": headers,
            "content_type": message.get_content_type(),
            "charset": message.get_content_charset(),
            "body": body,
        }
        path = os.path.join(self.out, "msg-%d.json" % self.count)
        with open(path + ".tmp", "w", encoding="utf-8") as f:
            json.dump(record, f, ensure_ascii=False)
        os.replace(path + ".tmp", path)
        return "250 OK"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--out", required=True)
    parser.add_argument("--lifetime", type=float, default=120.0)
    parser.add_argument("--cert", help="offer STARTTLS with this certificate")
    parser.add_argument("--key")
    parser.add_argument("--user", help="require a login with this user")
    parser.add_argument("--password")
    parser.add_argument("--refuse-starttls", action="store_true",
                        help="offer STARTTLS but answer it with 454")
    args = parser.parse_args()

    logging.getLogger("mail.log").setLevel(logging.CRITICAL)

    context = None
    if args.cert:
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(args.cert, args.key)

    def authenticator(server, session, envelope, mechanism, auth_data):
        with open(os.path.join(args.out, "logins.txt"), "a", encoding="utf-8") as f:
            f.write("%s %s\n" % ("tls" if session.ssl is not None else "clear",
                                  auth_data.login.decode("utf-8", "replace")))
        ok = (auth_data.login.decode("utf-8") == args.user
              and auth_data.password.decode("utf-8") == args.password)
        return AuthResult(success=ok, handled=False,
                          auth_data=auth_data.login.decode("utf-8") if ok else None)

    recorder = Recorder(args.out)

    class RefusingStartTls(SMTP):
        async def smtp_STARTTLS(self, arg):
            await self.push("454 4.7.0 TLS not available due to temporary reason")

    def factory():
        kwargs = {"hostname": "localhost"}
        if context is not None:
            kwargs["tls_context"] = context
        if args.user:
            kwargs["authenticator"] = authenticator
            kwargs["auth_required"] = True
            kwargs["auth_require_tls"] = context is not None and not args.refuse_starttls
        return (RefusingStartTls if args.refuse_starttls else SMTP)(recorder, **kwargs)

    async def run():
        loop = asyncio.get_running_loop()
        server = await loop.create_server(factory, "127.0.0.1", 0)
        print("PORT %d" % server.sockets[0].getsockname()[1], flush=True)
        parent = os.getppid()
        deadline = time.monotonic() + args.lifetime
        while time.monotonic() < deadline and os.getppid() == parent:
            await asyncio.sleep(0.2)
        server.close()

    asyncio.run(run())
    return 0


if __name__ == "__main__":
    sys.exit(main())
