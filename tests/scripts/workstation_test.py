"""The demo workstations of scripts/run.sh, checked from outside the tool.

Usage: workstation_test.py <source dir> <build dir> [unittest names...]

The databases are read with the sqlcipher shell, the settings files are decrypted with an RC4 of
this file's own, the servers are asked through Python's FTP, SMTP and HTTPS clients.
"""
import base64
import datetime
import ftplib
import hashlib
import hmac
import json
import os
import signal
import smtplib
import socket
import ssl
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.error
import urllib.request

SOURCE = BUILD = None
PREZZI_PASSWORD = "PzWs7rTq2mXv9LkE4nHc"
MACCHINE_PASSWORD = "McWs3hJd8sQw1ZpB6yUf"
CONFIG_PASSPHRASE = "workstation-test-config-phrase"
AZURE_PASSPHRASE = "workstation-test-azure-phrase"
PRICE_TABLES = ["PREZZI", "COMPONENTI STRUTTURA", "PREZZI CAMERA DI MISCELA", "CATEGORIA1", "CATEGORIA2",
                "CATEGORIA3", "VERSIONE", "VERSIONI TABELLE"]
MACHINE_TABLES = ["LAMIERATI", "FORI PER LAMIERE", "INFO LEN SEZIONI", "PERDITE DI CARICO VAR", "ATTENUAZIONI_SEZ",
                  "CARATTERISTICHE_STRUTTURALI", "VERSIONE", "VERSIONI TABELLE"]
SERVERS_TIMEOUT = 180


def rc4(key, data):
    state = list(range(256))
    j = 0
    for i in range(256):
        j = (j + state[i] + key[i % len(key)]) % 256
        state[i], state[j] = state[j], state[i]
    out = bytearray()
    i = j = 0
    for byte in data:
        i = (i + 1) % 256
        j = (j + state[i]) % 256
        state[i], state[j] = state[j], state[i]
        out.append(byte ^ state[(state[i] + state[j]) % 256])
    return bytes(out)


def decrypt_settings(path, pass_phrase):
    with open(path, "rb") as f:
        return rc4(hashlib.md5(pass_phrase.encode()).digest(), f.read()).decode("utf-8")


def sqlcipher(path, key, sql):
    """Runs SQL through the sqlcipher shell; the key goes in on standard input, not the command line."""
    script = ""
    if key:
        script = "PRAGMA key = '%s';\nPRAGMA cipher_page_size = 4096;\n" % key
    result = subprocess.run(["sqlcipher", "-batch", "-noheader", path], input=script + sql + "\n",
                            capture_output=True, text=True, timeout=60)
    return result.returncode, result.stdout.replace("ok\n", "", 1) if key else result.stdout, result.stderr


def query(path, key, sql):
    code, out, err = sqlcipher(path, key, sql)
    if code != 0 or "Error" in err:
        raise AssertionError("%s on %s failed: %s" % (sql, path, err))
    return [line for line in out.splitlines() if line]


def environment(**extra):
    env = dict(os.environ, BUILD_DIR=BUILD, VARNHOLT_CONFIG_PASSPHRASE=CONFIG_PASSPHRASE,
               VARNHOLT_AZURE_PASSPHRASE=AZURE_PASSPHRASE, VARNHOLT_WS_PREZZI_PASSWORD=PREZZI_PASSWORD,
               VARNHOLT_WS_MACCHINE_PASSWORD=MACCHINE_PASSWORD, NO_AT_BRIDGE="1")
    env.update(extra)
    return env


def make_workstation(folder):
    subprocess.run(["bash", os.path.join(SOURCE, "scripts", "make-workstation.sh"), folder], env=environment(),
                   check=True, capture_output=True, timeout=120)


def run_command(folder, *options):
    command = ["bash", os.path.join(SOURCE, "scripts", "run.sh"), "--no-build", "--folder", folder] + list(options)
    if not os.environ.get("DISPLAY"):
        command = ["xvfb-run", "-a", "-s", "-screen 0 1280x1024x24"] + command
    return command


def read_servers(folder, deadline):
    path = os.path.join(folder, "run", "servers")
    while time.monotonic() < deadline:
        if os.path.exists(path):
            with open(path) as f:
                values = dict(line.strip().split("=", 1) for line in f if "=" in line)
            if "PID" in values:
                return values
        time.sleep(0.2)
    raise AssertionError("the servers did not report their endpoints")


def alive(pid):
    try:
        os.kill(pid, 0)
        return True
    except ProcessLookupError:
        return False


def wait_gone(pid, seconds):
    deadline = time.monotonic() + seconds
    while alive(pid) and time.monotonic() < deadline:
        time.sleep(0.1)
    return not alive(pid)


def port_open(endpoint):
    host, port = endpoint.rsplit(":", 1)
    try:
        socket.create_connection((host, int(port)), timeout=2).close()
        return True
    except OSError:
        return False


def table_get(servers, account, key, path):
    date = datetime.datetime.now(datetime.timezone.utc).strftime("%a, %d %b %Y %H:%M:%S GMT")
    resource = "/%s/%s%s" % (account, account, path)
    signature = base64.b64encode(hmac.new(base64.b64decode(key), "\n".join(["GET", "", "", date, resource]).encode(),
                                          hashlib.sha256).digest()).decode()
    request = urllib.request.Request(
        "https://%s/%s%s" % (servers["TABLE"], account, path),
        headers={"x-ms-date": date, "x-ms-version": "2019-02-02", "Accept": "application/json;odata=nometadata",
                 "Authorization": "SharedKey %s:%s" % (account, signature)})
    context = ssl.create_default_context(cafile=servers["CA"])
    with urllib.request.urlopen(request, timeout=30, context=context) as response:
        return json.load(response)


def files_holding(folder, secrets, skip=()):
    """Paths below folder whose bytes hold any of the secrets."""
    found = []
    for root, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(root, name)
            if os.path.relpath(path, folder) in skip:
                continue
            try:
                with open(path, "rb") as f:
                    data = f.read()
            except OSError:
                continue
            found += [(os.path.relpath(path, folder), s[:3] + "...") for s in secrets if s.encode() in data]
    return found


class WorkstationFolderTest(unittest.TestCase):
    """What make-workstation.sh leaves: databases, settings files, master cost file."""

    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.TemporaryDirectory(prefix="vh-ws-")
        cls.folder = os.path.join(cls.scratch.name, "ws")
        make_workstation(cls.folder)

    @classmethod
    def tearDownClass(cls):
        cls.scratch.cleanup()

    def test_databases_are_keyed_and_hold_data_in_every_table(self):
        for side in ("company", "maker"):
            for name, key, tables in (("Prezzi.mdb", PREZZI_PASSWORD, PRICE_TABLES),
                                      ("Macchine.mdb", MACCHINE_PASSWORD, MACHINE_TABLES)):
                path = os.path.join(self.folder, side, name)
                with self.subTest(side=side, database=name):
                    code, out, err = sqlcipher(path, "", "SELECT count(*) FROM sqlite_master;")
                    self.assertTrue(code != 0 or "not a database" in err, "opens without its key")
                    self.assertEqual(query(path, key, "PRAGMA cipher_page_size;"), ["4096"])
                    for table in tables:
                        count = int(query(path, key, "SELECT count(*) FROM [%s];" % table)[0])
                        self.assertGreater(count, 0, table)
        prices = os.path.join(self.folder, "company", "Prezzi.mdb")
        self.assertGreaterEqual(int(query(prices, PREZZI_PASSWORD, "SELECT count(*) FROM PREZZI;")[0]), 200)

    def test_every_price_row_sits_in_the_category_tree_the_dialog_browses(self):
        prices = os.path.join(self.folder, "company", "Prezzi.mdb")
        orphans = query(prices, PREZZI_PASSWORD, """
            SELECT count(*) FROM PREZZI p WHERE NOT EXISTS (
              SELECT 1 FROM CATEGORIA1 c1 JOIN CATEGORIA2 c2 ON c2.IDCat = c1.IDCAT
                JOIN CATEGORIA3 c3 ON c3.IDcat2 = c2.IDSottoCat
              WHERE c1.IDCAT = p.CATEGORIA1 AND c2.IDSottoCat = p.CATEGORIA2 AND c3.ID = p.CATEGORIA3);""")
        self.assertEqual(orphans, ["0"])
        # Components are reached through category 101 and subcategory 1000 + type; mixing boxes through
        # 102, 2000 + price list and 1000 * list + 999 + material.
        self.assertEqual(query(prices, PREZZI_PASSWORD, """
            SELECT count(*) FROM [COMPONENTI STRUTTURA] c WHERE NOT EXISTS (
              SELECT 1 FROM CATEGORIA2 WHERE IDCat = 101 AND IDSottoCat = 1000 + c.TIPOCOMP);"""), ["0"])
        self.assertEqual(query(prices, PREZZI_PASSWORD, """
            SELECT count(*) FROM [PREZZI CAMERA DI MISCELA] m WHERE NOT EXISTS (
              SELECT 1 FROM CATEGORIA2 c2 JOIN CATEGORIA3 c3 ON c3.IDcat2 = c2.IDSottoCat
              WHERE c2.IDCat = 102 AND c2.IDSottoCat = 2000 + m.IDLISTINO
                AND c3.ID = 1000 * m.IDLISTINO + 999 + m.MAT);"""), ["0"])
        self.assertEqual(query(prices, PREZZI_PASSWORD, "SELECT count(*) FROM CATEGORIA1 WHERE IDCAT IN (101, 102);"),
                         ["2"])

    def test_config_cfg_decrypts_to_the_passwords_and_company_426(self):
        path = os.path.join(self.folder, "company", "config.cfg")
        with open(path, "rb") as f:
            raw = f.read()
        for secret in (PREZZI_PASSWORD, MACCHINE_PASSWORD):
            self.assertNotIn(secret.encode(), raw)
        lines = {}
        for line in decrypt_settings(path, CONFIG_PASSPHRASE).splitlines():
            key, _, value = line.partition("=")
            lines[key.strip()] = value.strip()
        self.assertEqual(lines["PREZZI"], PREZZI_PASSWORD)
        self.assertEqual(lines["MACCHINE"], MACCHINE_PASSWORD)
        self.assertEqual(lines["COMPANY"], "426")
        self.assertTrue(lines["COMPANYNAME"])
        self.assertFalse(os.path.exists(os.path.join(self.folder, "company", "config.txt")))

    def test_maker_product_database_opens_without_key_and_gives_the_company_passwords(self):
        product = os.path.join(self.folder, "maker", "Archivi", "VOVODIDO.mdb")
        rows = query(product, "", "SELECT COMPANY, PREZZIPWD, MACCHINEPWD FROM DBPASSWD ORDER BY COMPANY;")
        self.assertGreaterEqual(len(rows), 3)
        self.assertIn("426|%s|%s" % (PREZZI_PASSWORD, MACCHINE_PASSWORD), rows)
        self.assertFalse(os.path.exists(os.path.join(self.folder, "maker", "config.cfg")))

    def test_master_cost_file_names_articles_of_the_company_database(self):
        master = os.path.join(self.folder, "ftp", "master")
        names = os.listdir(master)
        self.assertEqual(len(names), 1)
        self.assertTrue(names[0].startswith("AHU_MAT_SAPTOBRENVIK") and names[0].endswith(".csv"))
        with open(os.path.join(master, names[0]), encoding="latin-1") as f:
            records = f.read().splitlines()[1:]
        self.assertGreater(len(records), 0)
        prices = os.path.join(self.folder, "company", "Prezzi.mdb")
        for record in records:
            fields = record.split(";")
            self.assertEqual(query(prices, PREZZI_PASSWORD, "SELECT count(*) FROM PREZZI WHERE CODART = '%s';"
                                   % fields[4]), ["1"], record)
            float(fields[3].replace(",", "."))

    def test_templates_are_in_both_workstations(self):
        for side in ("company", "maker"):
            self.assertEqual(sorted(os.listdir(os.path.join(self.folder, side, "Excel"))),
                             sorted(os.listdir(os.path.join(SOURCE, "Excel"))))


class RunTest(unittest.TestCase):
    """scripts/run.sh: servers, a timed start of the tool, and the stop of everything."""

    def setUp(self):
        self.scratch = tempfile.TemporaryDirectory(prefix="vh-run-")
        self.folder = os.path.join(self.scratch.name, "ws")
        make_workstation(self.folder)

    def tearDown(self):
        self.scratch.cleanup()

    def start(self, *options):
        self.trace = os.path.join(self.scratch.name, "storage-trace.log")
        return subprocess.Popen(run_command(self.folder, *options), env=environment(VARNHOLT_WS_STORAGE_TRACE=self.trace),
                                stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, text=True, start_new_session=True)

    def storage_credentials(self, side):
        account, key = decrypt_settings(os.path.join(self.folder, side, "azure.cfg"), AZURE_PASSPHRASE).split()[:2]
        return account, key

    def test_servers_answer_while_the_tools_run_and_stop_with_the_last(self):
        process = self.start("--close-after", "25")
        try:
            servers = read_servers(self.folder, time.monotonic() + SERVERS_TIMEOUT)
            # FTP: the company's settings file logs on and finds the sample master cost file.
            ftp_cfg = os.path.join(self.folder, "company", "ftpserver.cfg")
            self.assertEqual(os.stat(ftp_cfg).st_mode & 0o777, 0o600)
            with open(ftp_cfg) as f:
                lines = [line.split("=", 1)[1].strip() for line in f.read().splitlines()]
            host, port = lines[0].rsplit(":", 1)
            ftp = ftplib.FTP()
            ftp.connect(host, int(port), timeout=10)
            ftp.login(lines[1], lines[2])
            self.assertTrue(any(n.startswith("AHU_MAT_SAPTOBRENVIK") for n in ftp.nlst(lines[9])))
            ftp.quit()
            # Storage: azure.cfg of both sides holds one account and key, which reach the emulator over
            # verified HTTPS, where the company's mail settings point at the sink.
            account, key = self.storage_credentials("company")
            self.assertEqual(self.storage_credentials("maker"), (account, key))
            tables = [t["TableName"] for t in table_get(servers, account, key, "/Tables")["value"]]
            for table in ("SCAMBIODB", "VERSIONIDB", "STATUSIDREMOTEOFFER", "REMOTEOFFERKRV", "MAILCONFIG"):
                self.assertIn(table, tables)
            mail = table_get(servers, account, key, "/MAILCONFIG(PartitionKey='00426',RowKey='00001')")
            self.assertEqual(mail["server"], servers["SMTP"])
            self.assertNotIn("password", mail)
            # Mail: what the sink receives lands in the folder.
            host, port = servers["SMTP"].rsplit(":", 1)
            with smtplib.SMTP(host, int(port), timeout=10) as smtp:
                smtp.sendmail(mail["from"], ["support@varnholt.example"],
                              "Subject: workstation test\r\n\r\nhello from the test\r\n")
            mails = os.listdir(os.path.join(self.folder, "mail"))
            self.assertEqual(len(mails), 1)
            with open(os.path.join(self.folder, "mail", mails[0]), "rb") as f:
                self.assertIn(b"hello from the test", f.read())
            # The maker's workstation joins the running servers, which outlive the company's.
            maker = self.start("--maker", "--close-after", "40")
            output, _ = process.communicate(timeout=120)
            self.assertTrue(alive(int(servers["PID"])), "the servers stopped under the maker's workstation")
            self.assertTrue(port_open(servers["TABLE"]))
            maker_output, _ = maker.communicate(timeout=120)
        finally:
            for started in (process, locals().get("maker")):
                if started is not None and started.poll() is None:
                    os.killpg(started.pid, signal.SIGKILL)
                    started.communicate()
        self.assertEqual(maker.returncode, 0, maker_output)
        self.assertNotIn("Starting the local servers", maker_output)
        self.assertEqual(process.returncode, 0, output)
        self.assertIn("closed the tool after 25 seconds", output)
        # Both windows (the main dialog, the maker's company choice) opened without a word from GTK.
        self.assertNotIn("Gtk-", output)
        self.assertNotIn("Gtk-", maker_output)
        # The tool itself reached the storage: its start-up asked, for company 426 of "config.cfg", over
        # the HTTPS of "azure.cfg", whether a whole version waits (a listing of each database's exchange
        # slots, made only once the probe succeeded).
        with open(self.trace, encoding="utf-8", errors="replace") as f:
            trace = f.read()
        self.assertIn("SCAMBIODB()?$filter=PartitionKey%20eq%20'00426'%20and%20NomeDB%20eq%20'Prezzi.mdb'", trace)
        self.assertNotIn(key, trace)
        # Everything stopped, and the session's FTP password went with the servers.
        self.assertTrue(wait_gone(int(servers["PID"]), 5), "the servers outlived run.sh")
        for name in ("TABLE", "BLOB", "FTP", "SMTP"):
            self.assertFalse(port_open(servers[name]), name)
        self.assertFalse(os.path.exists(os.path.join(self.folder, "company", "ftpserver.cfg")))
        self.assertFalse(os.path.exists(os.path.join(self.folder, "run", "servers")))
        self.assertFalse(os.path.exists(os.path.join(self.folder, "company", "config.txt")))
        # No secret in the output, nor in a file left behind (the maker's product database is a plain
        # file by design: the tool opens it without a password to tell the maker's workstation apart).
        secrets = [PREZZI_PASSWORD, MACCHINE_PASSWORD, key, lines[2]]
        for secret in secrets:
            self.assertNotIn(secret, output)
            self.assertNotIn(secret, maker_output)
        self.assertEqual(files_holding(self.folder, secrets, skip={"maker/Archivi/VOVODIDO.mdb"}), [])

        # A second start keeps the databases and the storage's data; the key is new for the session.
        with open(os.path.join(self.folder, "company", "Prezzi.mdb"), "rb") as f:
            prices = hashlib.sha256(f.read()).hexdigest()
        process = self.start("--maker", "--close-after", "3")
        try:
            servers = read_servers(self.folder, time.monotonic() + SERVERS_TIMEOUT)
            account, new_key = self.storage_credentials("maker")
            self.assertNotEqual(new_key, key)
            mail = table_get(servers, account, new_key, "/MAILCONFIG(PartitionKey='00426',RowKey='00001')")
            self.assertEqual(mail["server"], servers["SMTP"])
            output, _ = process.communicate(timeout=120)
        finally:
            if process.poll() is None:
                os.killpg(process.pid, signal.SIGKILL)
                process.communicate()
        self.assertEqual(process.returncode, 0, output)
        with open(os.path.join(self.folder, "company", "Prezzi.mdb"), "rb") as f:
            self.assertEqual(hashlib.sha256(f.read()).hexdigest(), prices)
        self.assertTrue(wait_gone(int(servers["PID"]), 5))

    def slot_states(self, servers, key):
        """bloccato of the company's nine exchange slots, read straight from the emulator."""
        states = {}
        for slot in range(1, 10):
            entity = table_get(servers, self.storage_credentials("company")[0], key,
                               "/SCAMBIODB(PartitionKey='00426',RowKey='00426%03d')" % slot)
            self.assertEqual(entity["TipoTabella"], slot)
            self.assertEqual(entity["NomeDB"], "Prezzi.mdb" if slot <= 3 else "Macchine.mdb")
            self.assertTrue(entity["Tabella"] and entity["nomefile"] and entity["versione"])
            states[slot] = entity["bloccato"]
        return states

    def release(self, database):
        return subprocess.run(["bash", os.path.join(SOURCE, "scripts", "release-tables.sh"), "--folder", self.folder,
                               database], env=environment(), capture_output=True, text=True, timeout=60)

    def test_exchange_starts_in_use_and_the_release_script_frees_one_database(self):
        process = self.start("--close-after", "20")
        try:
            servers = read_servers(self.folder, time.monotonic() + SERVERS_TIMEOUT)
            _, key = self.storage_credentials("company")
            self.assertEqual(self.slot_states(servers, key), {slot: 3 for slot in range(1, 10)})
            released = self.release("prices")
            self.assertEqual(released.returncode, 0, released.stderr)
            self.assertNotIn(key, released.stdout + released.stderr)
            expected = {slot: 0 if slot <= 3 else 3 for slot in range(1, 10)}
            self.assertEqual(self.slot_states(servers, key), expected)
            self.assertNotEqual(self.release("furniture").returncode, 0)
            output, _ = process.communicate(timeout=120)
        finally:
            if process.poll() is None:
                os.killpg(process.pid, signal.SIGKILL)
                process.communicate()
        self.assertEqual(process.returncode, 0, output)
        self.assertTrue(wait_gone(int(servers["PID"]), 5))
        # Without servers the script says so; a later session keeps the slots as the exchange left them.
        self.assertIn("do not run", self.release("machines").stderr)
        process = self.start("--close-after", "3")
        try:
            servers = read_servers(self.folder, time.monotonic() + SERVERS_TIMEOUT)
            _, key = self.storage_credentials("company")
            self.assertEqual(self.slot_states(servers, key), expected)
            output, _ = process.communicate(timeout=120)
        finally:
            if process.poll() is None:
                os.killpg(process.pid, signal.SIGKILL)
                process.communicate()
        self.assertEqual(process.returncode, 0, output)
        self.assertTrue(wait_gone(int(servers["PID"]), 5))

    def test_servers_stop_by_themselves_when_run_sh_is_killed(self):
        process = self.start("--close-after", "300")
        try:
            servers = read_servers(self.folder, time.monotonic() + SERVERS_TIMEOUT)
            self.assertTrue(port_open(servers["TABLE"]))
        finally:
            os.killpg(process.pid, signal.SIGKILL)
            process.communicate()
        self.assertTrue(wait_gone(int(servers["PID"]), 20), "the servers outlived a killed run.sh")
        for name in ("TABLE", "BLOB", "FTP", "SMTP"):
            self.assertFalse(port_open(servers[name]), name)
        self.assertFalse(os.path.exists(os.path.join(self.folder, "company", "ftpserver.cfg")))

    def test_without_a_display_it_says_so_and_exits(self):
        env = environment()
        env.pop("DISPLAY", None)
        env.pop("WAYLAND_DISPLAY", None)
        started = time.monotonic()
        result = subprocess.run(["bash", os.path.join(SOURCE, "scripts", "run.sh"), "--no-build", "--folder",
                                 self.folder], env=env, capture_output=True, text=True, timeout=60)
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("No display", result.stderr)
        self.assertLess(time.monotonic() - started, 30)
        self.assertFalse(os.path.exists(os.path.join(self.folder, "run", "servers")))


if __name__ == "__main__":
    SOURCE, BUILD = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    unittest.main(argv=[sys.argv[0]] + sys.argv[3:], verbosity=2)
