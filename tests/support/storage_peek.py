"""Reads and writes Azurite's storage with requests signed here, independently of the tool's client.

Usage: storage_peek.py <table endpoint> <blob endpoint> <account> <command> [args...]
The account key comes from the environment variable VARNHOLT_PEEK_ACCOUNT_KEY.

Commands (answers on stdout; exit 0 when the service answered with success, 3 on HTTP 404):
  tables                         JSON list of table names
  entity <table> <pk> <rk>       the entity as JSON with full metadata
  query <table> <filter>         JSON list of entities with full metadata
  insert <table> <json>          inserts an entity given as JSON (with @odata.type annotations)
  merge <table> <json>           merges the given properties into the entity of its keys (If-Match: *)
  delete <table> <pk> <rk>       deletes an entity (If-Match: *)
  blob <container> <blob> <file> writes the blob's bytes into <file>
"""
import base64
import datetime
import hashlib
import hmac
import json
import os
import sys
import urllib.error
import urllib.parse
import urllib.request


def sign(key, text):
    digest = hmac.new(base64.b64decode(key), text.encode("utf-8"), hashlib.sha256).digest()
    return base64.b64encode(digest).decode()


def now():
    return datetime.datetime.now(datetime.timezone.utc).strftime("%a, %d %b %Y %H:%M:%S GMT")


def table_request(endpoint, account, key, method, path, query="", body=None, extra_headers=None):
    url = "http://%s/%s%s" % (endpoint, account, path) + ("?" + query if query else "")
    date = now()
    content_type = "application/json" if body is not None else ""
    resource = "/%s/%s%s" % (account, account, path)
    text = "\n".join([method, "", content_type, date, resource])
    headers = {"x-ms-date": date, "x-ms-version": "2019-02-02", "Accept": "application/json;odata=fullmetadata",
               "Authorization": "SharedKey %s:%s" % (account, sign(key, text))}
    headers.update(extra_headers or {})
    data = None
    if body is not None:
        headers["Content-Type"] = content_type
        data = body.encode("utf-8")
    return urllib.request.urlopen(urllib.request.Request(url, data=data, method=method, headers=headers), timeout=30)


def blob_get(endpoint, account, key, container, blob):
    path = "/%s/%s/%s" % (account, container, urllib.parse.quote(blob, safe="/"))
    date = now()
    headers = {"x-ms-date": date, "x-ms-version": "2021-08-06"}
    canonical_headers = "".join("%s:%s\n" % (k, headers[k]) for k in sorted(headers))
    text = "GET\n" + "\n" * 11 + canonical_headers + "/" + account + path
    headers["Authorization"] = "SharedKey %s:%s" % (account, sign(key, text))
    url = "http://%s%s" % (endpoint, path)
    return urllib.request.urlopen(urllib.request.Request(url, method="GET", headers=headers), timeout=30)


def entity_path(table, pk, rk):
    quote = lambda k: urllib.parse.quote(k.replace("'", "''"), safe="")
    return "/%s(PartitionKey='%s',RowKey='%s')" % (table, quote(pk), quote(rk))


def main():
    table_endpoint, blob_endpoint, account, command = sys.argv[1:5]
    args = sys.argv[5:]
    key = os.environ["VARNHOLT_PEEK_ACCOUNT_KEY"]
    try:
        if command == "tables":
            with table_request(table_endpoint, account, key, "GET", "/Tables") as response:
                print(json.dumps([t["TableName"] for t in json.load(response)["value"]]))
        elif command == "entity":
            table, pk, rk = args
            with table_request(table_endpoint, account, key, "GET", entity_path(table, pk, rk)) as response:
                print(json.dumps(json.load(response)))
        elif command == "query":
            table, odata_filter = args
            query = "$filter=" + urllib.parse.quote(odata_filter, safe="'()")
            with table_request(table_endpoint, account, key, "GET", "/%s()" % table, query) as response:
                print(json.dumps(json.load(response)["value"]))
        elif command == "insert":
            table, body = args
            with table_request(table_endpoint, account, key, "POST", "/" + table, body=body) as response:
                response.read()
        elif command == "merge":
            table, body = args
            entity = json.loads(body)
            path = entity_path(table, entity["PartitionKey"], entity["RowKey"])
            with table_request(table_endpoint, account, key, "MERGE", path, body=body,
                               extra_headers={"If-Match": "*"}) as response:
                response.read()
        elif command == "delete":
            table, pk, rk = args
            with table_request(table_endpoint, account, key, "DELETE", entity_path(table, pk, rk),
                               extra_headers={"If-Match": "*"}) as response:
                response.read()
        elif command == "blob":
            container, blob, target = args
            with blob_get(blob_endpoint, account, key, container, blob) as response:
                with open(target, "wb") as f:
                    f.write(response.read())
        else:
            sys.exit(__doc__)
    except urllib.error.HTTPError as error:
        sys.stderr.write("HTTP %d %s\n" % (error.code, error.read()[:300]))
        sys.exit(3 if error.code == 404 else 2)


if __name__ == "__main__":
    main()
