"""Tests of the subcommand `receipt` as a whole, from outside.

Usage: receipt_command_test.py TOOL PROJECT [unittest options]

TOOL is the built command, PROJECT the folder that holds examples/. Receipts are made with the
functions of the script that made the examples, and with the command openssl.
"""

import base64
import gzip
import json
import os
import signal
import subprocess
import sys
import tempfile
import unittest

TOOL = sys.argv.pop(1)
PROJECT = sys.argv.pop(1)
RECEIPTS = os.path.join(PROJECT, "examples", "receipts")
sys.dont_write_bytecode = True
sys.path.insert(0, RECEIPTS)
import make_receipts as maker  # noqa: E402

PRODUCTION = os.path.join(RECEIPTS, "production.b64")
DEVELOPMENT = os.path.join(RECEIPTS, "development.der")
SERVICE = os.path.join(RECEIPTS, "service.json")
PRODUCTS = os.path.join(RECEIPTS, "products.csv")
CERTIFICATE = os.path.join(RECEIPTS, "ca.pem")
TIMEOUT = 120


def run(*arguments, data=b""):
    return subprocess.run(
        [TOOL, *arguments],
        input=data,
        stdout=subprocess.PIPE,
        stderr=subprocess.PIPE,
        timeout=TIMEOUT,
        check=False,
    )


def lines_of(process):
    return [json.loads(line) for line in process.stdout.decode("utf-8").split("\n")[:-1]]


def read(path):
    with open(path, "rb") as file:
        return file.read()


class ReceiptTest(unittest.TestCase):
    maxDiff = None

    def check(self, process, status, messages):
        """Compares the exit status and the lines of standard error."""
        self.assertEqual(process.stderr.decode().splitlines(), messages)
        self.assertEqual(process.returncode, status)

    def events_of(self, *arguments):
        """The results of `events` for the purchases of receipts."""
        purchases = run("receipt", "--purchases", *arguments)
        self.assertEqual(purchases.returncode, 0, purchases.stderr)
        events = run("events", data=purchases.stdout)
        self.assertEqual(events.returncode, 0, events.stderr)
        return lines_of(events)

    def in_file(self, content, name="receipt"):
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        path = os.path.join(folder.name, name)
        with open(path, "wb") as file:
            file.write(content)
        return path


class ReceiptLineTest(ReceiptTest):
    def test_a_receipt_is_one_line(self):
        process = run("receipt", PRODUCTION, DEVELOPMENT)
        self.check(process, 0, ["qel-purchase: 2 receipts read, 0 rejected"])
        production, development = lines_of(process)
        entries = production.pop("receipt")
        self.assertEqual(
            production,
            {
                "file": PRODUCTION,
                "signature": "not checked",
                "environment": "Production",
                "bundleIdentifier": "com.example.reader",
                "appVersion": "3.2.1",
                "originalAppVersion": "1.0",
                "creationDate": "2024-03-15T10:00:05Z",
            },
        )
        self.assertEqual(len(entries), 6)
        self.assertEqual(
            entries[2],
            {
                "productID": "com.example.reader.monthly",
                "purchaseDateIA5String": "2024-01-05T08:00:00Z",
                "purchaseType": 3,
                "webOrderLineItemID": 540000091200041,
                "transactionID": "540000712300101",
                "originalTransactionID": "540000712300101",
                "isFreeTrial": True,
                "isIntroductoryOffer": False,
                "quantity": 1,
                "originalPurchaseDate": "2024-01-05T08:00:00Z",
                "expirationDate": "2024-01-12T08:00:00Z",
            },
        )
        self.assertEqual(
            development["receipt"],
            [
                {
                    "productID": "com.example.reader.coins",
                    "purchaseDateIA5String": "2024-04-15T17:52:22Z",
                    "transactionID": "0",
                    "isFreeTrial": False,
                    "isIntroductoryOffer": False,
                    "quantity": 1,
                    "originalPurchaseDate": "2024-04-15T17:52:22Z",
                }
            ],
        )

    def test_standard_input_is_the_default(self):
        encoded = read(PRODUCTION)
        decoded = base64.b64decode(encoded)
        expected = lines_of(run("receipt", PRODUCTION))[0]
        expected["file"] = "-"
        for data in [
            encoded,
            decoded,
            encoded.replace(b"\n", b""),
            encoded.replace(b"\n", b"\r\n"),
            b"\xef\xbb\xbf" + encoded,
            gzip.compress(decoded),
        ]:
            for arguments in [[], ["-"]]:
                process = run("receipt", *arguments, data=data)
                self.check(process, 0, ["qel-purchase: 1 receipt read, 0 rejected"])
                self.assertEqual(lines_of(process), [expected])

    def test_the_answer_of_the_service_is_a_receipt(self):
        process = run("receipt", SERVICE)
        self.check(process, 0, ["qel-purchase: 1 receipt read, 0 rejected"])
        (receipt,) = lines_of(process)
        self.assertEqual(receipt["bundleIdentifier"], "com.example.reader")
        dates = [entry["purchaseDateIA5String"] for entry in receipt["receipt"]]
        self.assertEqual(dates, ["2024-01-05T08:00:00Z", "2024-01-12T08:00:00Z", "2024-02-12T08:00:00Z"])

    def test_dates_of_unknown_form_are_counted(self):
        entry = [(maker.PURCHASE_DATE, "2024-04-15T18:52:22"), (maker.CANCELLATION_DATE, "never")]
        with tempfile.TemporaryDirectory() as folder:
            receipt = maker.Signer(folder).sign(maker.receipt([], [entry]))
        process = run("receipt", data=receipt)
        self.check(
            process,
            0,
            [
                "qel-purchase: 2 dates of unknown form, unchanged; the first: 2024-04-15T18:52:22 in standard input",
                "qel-purchase: 1 receipt read, 0 rejected",
            ],
        )
        (entry,) = lines_of(process)[0]["receipt"]
        self.assertEqual(entry["purchaseDateIA5String"], "2024-04-15T18:52:22")
        self.assertEqual(entry["cancellationDate"], "never")
        process = run("receipt", "--purchases", data=receipt)
        self.assertIn(b"1 purchase without a date that can be read; the first: standard input, the entry with index 0\n", process.stderr)
        self.assertNotIn("transactionDate", lines_of(process)[0]["transaction"])
        self.assertEqual(run("events", data=process.stdout).returncode, 0)

    def test_a_signal_ends_the_run_and_the_receipts_before_it_are_written(self):
        process = subprocess.Popen(
            [TOOL, "receipt", PRODUCTION, "-"],
            stdin=subprocess.PIPE,
            stdout=subprocess.PIPE,
            stderr=subprocess.PIPE,
        )
        line = process.stdout.readline()
        self.assertEqual(json.loads(line)["file"], PRODUCTION)
        process.send_signal(signal.SIGTERM)
        process.wait(TIMEOUT)
        output, messages = process.communicate()
        self.assertEqual((process.returncode, output), (128 + signal.SIGTERM, b""))
        self.assertEqual(
            messages,
            b"qel-purchase: interrupted: 1 of 2 inputs finished\n"
            b"qel-purchase: 1 receipt read, 0 rejected\n",
        )


class ReceiptErrorTest(ReceiptTest):
    def test_an_input_that_is_no_receipt_has_a_line_with_its_error(self):
        path = self.in_file(b"MIIT*")
        process = run("receipt", path, PRODUCTION)
        self.check(process, 1, ["qel-purchase: 1 receipt read, 1 rejected"])
        rejected, accepted = lines_of(process)
        self.assertEqual(
            rejected,
            {
                "file": path,
                "error": {
                    "path": "",
                    "offset": 4,
                    "message": "expected a receipt in DER, BER or base64, found *, which is "
                    "not of base64",
                },
            },
        )
        self.assertEqual(accepted["file"], PRODUCTION)

    def test_other_texts_are_errors_that_say_what_they_are(self):
        answer = json.loads(read(SERVICE))
        for data, message in [
            (read(PRODUCTION).decode().encode("utf-16"), "expected a receipt, but it is UTF-16 or UTF-32 text; "),
            (json.dumps(answer).encode("utf-16"), "expected a receipt, but it is UTF-16 or UTF-32 text; "),
            (json.dumps([answer]).encode(), "; found a JSON array"),
            (read(os.path.join(PROJECT, "examples", "purchases.jsonl")), "found purchases, which qel-purchase events reads"),
            (read(CERTIFICATE), "expected a receipt, found a certificate in PEM"),
            (b"-----BEGIN RSA PRIVATE KEY-----\nMIIE\n-----END RSA PRIVATE KEY-----", "found a key in PEM"),
            (b"hello", "expected a receipt in DER, BER or base64, found a text that ends "),
            (read(PRODUCTION) * 2, "expected one receipt, found a digit behind the = at its end"),
            (base64.b64decode(read(PRODUCTION)) * 2, "expected the end, found "),
            (json.dumps(answer).encode() * 2, "expected nothing after the object, found {"),
        ]:
            process = run("receipt", data=data)
            self.check(process, 1, ["qel-purchase: 0 receipts read, 1 rejected"])
            self.assertIn(message, lines_of(process)[0]["error"]["message"])

    def test_with_purchases_errors_go_to_standard_error(self):
        process = run("receipt", "--purchases", data=b"")
        self.check(
            process,
            1,
            [
                "qel-purchase: standard input: byte 0: expected a receipt, found nothing",
                "qel-purchase: 0 receipts read, 1 rejected",
            ],
        )
        self.assertEqual(process.stdout, b"")

    def test_events_and_explain_advise_to_read_receipts_with_receipt(self):
        answer = json.loads(read(SERVICE))
        inputs = [
            read(PRODUCTION),
            base64.b64decode(read(PRODUCTION)),
            b"-----BEGIN PKCS7-----\n" + read(PRODUCTION) + b"-----END PKCS7-----\n",
            json.dumps(answer).encode(),
            json.dumps({"receipt": answer["receipt"]}).encode(),
            json.dumps(answer, indent=2).encode(),
        ]
        for data in inputs:
            for subcommand in ["events", "explain"]:
                process = run(subcommand, data=data)
                self.assertNotEqual(process.returncode, 0, data[:80])
                self.assertIn(b"qel-purchase receipt --purchases", process.stdout + process.stderr)
        process = run("events", data=run("receipt", PRODUCTION).stdout)
        self.assertIn(b"qel-purchase receipt writes purchases with --purchases only\n", process.stderr)

    def test_errors_of_the_service_have_a_pointer(self):
        process = run("receipt", data=b'{"receipt":{"in_app":[{"quantity":"x"}]}}')
        self.check(process, 1, ["qel-purchase: 0 receipts read, 1 rejected"])
        self.assertEqual(lines_of(process)[0]["error"]["path"], "/receipt/in_app/0/quantity")

    def test_a_truncated_receipt_is_rejected(self):
        whole = read(DEVELOPMENT)
        process = run("receipt", data=whole[:-1])
        self.assertEqual(process.returncode, 1)
        self.assertIn("bytes where", lines_of(process)[0]["error"]["message"])

    def test_names_that_are_not_utf8_are_written_as_utf8(self):
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        path = os.path.join(os.fsencode(folder.name), b"\xff.b64")
        with open(path, "wb") as file:
            file.write(read(PRODUCTION))
        process = run(b"receipt", path)
        self.assertTrue(lines_of(process)[0]["file"].endswith("/\ufffd.b64"))

    def test_files_that_cannot_be_read_are_reported_and_the_others_read(self):
        process = run("receipt", "/missing", PRODUCTION)
        self.check(
            process,
            2,
            [
                "qel-purchase: cannot open /missing: No such file or directory",
                "qel-purchase: 1 receipt read, 0 rejected",
            ],
        )
        self.assertEqual(len(lines_of(process)), 1)

    def test_a_full_disk_is_an_error(self):
        with open("/dev/full", "wb") as full:
            process = subprocess.run(
                [TOOL, "receipt", PRODUCTION], stdout=full, stderr=subprocess.PIPE, check=False, timeout=TIMEOUT
            )
        self.assertEqual(process.returncode, 2)
        self.assertIn(b"cannot write standard output: No space left on device", process.stderr)

    def test_output_goes_to_a_file_when_it_is_whole(self):
        expected = run("receipt", PRODUCTION).stdout
        path = self.in_file(b"before", "out.jsonl")
        self.check(run("receipt", "-o", path, PRODUCTION), 0, ["qel-purchase: 1 receipt read, 0 rejected"])
        self.assertEqual(read(path), expected)
        process = run("receipt", "-o", path, DEVELOPMENT, "/missing")
        self.assertEqual(process.returncode, 2)
        self.assertIn(path + " is not written\n", process.stderr.decode())
        self.assertEqual(read(path), expected)
        receipt = self.in_file(read(PRODUCTION), "in.b64")
        self.assertEqual(run("receipt", "-o", receipt, receipt).returncode, 2)
        self.assertEqual(read(receipt), read(PRODUCTION))

    def test_options_of_purchases_need_purchases(self):
        for arguments in [["--products", PRODUCTS], ["--as-of", "purchase"], ["--all-entries"]]:
            process = run("receipt", *arguments, PRODUCTION)
            self.assertEqual(process.returncode, 2)
            self.assertIn(b"--purchases", process.stderr)
            self.assertEqual(process.stdout, b"")
        self.assertEqual(run("receipt", "--purchases", "--as-of", "today", PRODUCTION).returncode, 2)

    def test_broken_catalogues_and_certificates_are_errors(self):
        catalogue = self.in_file(b"identifier,price,currency\na,cheap,EUR\n", "products.csv")
        process = run("receipt", "--purchases", "--products", catalogue, PRODUCTION)
        self.check(
            process,
            2,
            ["qel-purchase: " + catalogue + ": line 2, price: expected a price such as 4.99, found cheap"],
        )
        process = run("receipt", "--verify", "/missing", PRODUCTION)
        self.check(process, 2, ["qel-purchase: cannot open /missing: No such file or directory"])
        for option in ["--verify", "--products"]:
            process = run("receipt", "--purchases", option, "", PRODUCTION)
            self.check(process, 2, ['qel-purchase: cannot open "": No such file or directory'])
            self.assertEqual(process.stdout, b"")
        for content in [b"", b"no certificate"]:
            path = self.in_file(content, "root.pem")
            process = run("receipt", "--verify", path, PRODUCTION, DEVELOPMENT)
            self.check(
                process,
                2,
                ["qel-purchase: " + path + ": expected at least one certificate in PEM, or one in DER, found none"],
            )
            self.assertEqual(process.stdout, b"")

    def test_bash_completes_the_value_of_as_of(self):
        script = run("completion", "bash").stdout.decode() + (
            "COMP_WORDS=(qel-purchase receipt --as-of '')\nCOMP_CWORD=3\n_qel_purchase\n"
            'printf "%s\\n" "${COMPREPLY[@]}"\n'
        )
        completed = subprocess.run(["bash", "-c", script], stdout=subprocess.PIPE, check=True)
        self.assertEqual(completed.stdout, b"purchase\n")


class ReceiptSignatureTest(ReceiptTest):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        cls.addClassCleanup(cls.folder.cleanup)
        cls.signer = maker.Signer(cls.folder.name)

    def signature_of(self, receipt, certificate=None):
        process = run("receipt", "--verify", certificate or self.signer.path("root.pem"), data=receipt)
        (line,) = lines_of(process)
        self.assertEqual(process.returncode, 0 if line["signature"] == "verified" else 1)
        return line["signature"]

    def test_the_examples_are_verified(self):
        process = run("receipt", "--verify", CERTIFICATE, PRODUCTION, DEVELOPMENT)
        self.check(process, 0, ["qel-purchase: 2 receipts read, 0 rejected"])
        self.assertEqual([line["signature"] for line in lines_of(process)], ["verified"] * 2)

    def test_all_forms_are_verified(self):
        content = maker.production_receipt()
        for digest in ["sha1", "sha256"]:
            for options in [[], ["-stream"], ["-noattr"]]:
                receipt = self.signer.sign(content, "-md", digest, *options)
                self.assertEqual(self.signature_of(receipt), "verified")
                self.assertEqual(self.signature_of(base64.encodebytes(receipt)), "verified")

    def test_a_changed_receipt_is_not_verified(self):
        receipt = self.signer.sign(maker.production_receipt())
        changed = receipt.replace(b"2024-01-12T08:00:00Z", b"2024-01-13T08:00:00Z")
        self.assertNotEqual(receipt, changed)
        self.assertEqual(self.signature_of(changed), "content verify error")

    def test_another_authority_does_not_verify(self):
        receipt = self.signer.sign(maker.production_receipt())
        self.assertIn("certificate verify error", self.signature_of(receipt, CERTIFICATE))

    def test_a_receipt_that_is_not_verified_has_no_purchases(self):
        receipt = self.in_file(self.signer.sign(maker.production_receipt()))
        process = run("receipt", "--purchases", "--verify", CERTIFICATE, receipt)
        self.assertEqual(process.returncode, 1)
        self.assertEqual(process.stdout, b"")
        self.assertIn(b": no purchases written, because the signature is not verified: ", process.stderr)

    def test_an_answer_of_the_service_has_no_signature(self):
        process = run("receipt", "--verify", CERTIFICATE, SERVICE)
        self.check(
            process, 1, ["qel-purchase: 1 signature not verified", "qel-purchase: 1 receipt read, 0 rejected"]
        )
        self.assertEqual(
            lines_of(process)[0]["signature"], "an answer of the validation service has no signature"
        )


class ReceiptPurchasesTest(ReceiptTest):
    def test_a_purchase_is_as_the_store_reports_it(self):
        process = run("receipt", "--purchases", "--products", PRODUCTS, PRODUCTION)
        self.check(process, 0, ["qel-purchase: 1 receipt read, 0 rejected"])
        purchases = {line["id"]: line for line in lines_of(process)}
        self.assertEqual(len(purchases), 6)
        conversion = purchases["540000712300140"]
        self.assertEqual(
            conversion["product"],
            {
                "productIdentifier": "com.example.reader.monthly",
                "price": "4.99",
                "priceLocale": {"currencyCode": "EUR"},
                "localizedTitle": "Monthly",
                "introductoryPrice": {"price": "0", "paymentMode": 2},
            },
        )
        self.assertEqual(
            conversion["transaction"],
            {
                "transactionIdentifier": "540000712300140",
                "originalTransaction": {"transactionIdentifier": "540000712300101"},
                "transactionDate": "2024-01-12T08:00:00Z",
                "payment": {"quantity": 1},
            },
        )
        coins = purchases["540000712300177"]
        self.assertNotIn("originalTransaction", coins["transaction"])
        self.assertEqual(coins["transaction"]["payment"], {"quantity": 3})
        self.assertIsNone(coins["product"]["introductoryPrice"])

    def test_the_pipeline_computes_the_events(self):
        events = {line["id"]: line for line in self.events_of("--products", PRODUCTS, PRODUCTION)}
        keys = {
            "540000712300101": {"subscription", "free_trial", "price_is_discounted"},
            "540000712300140": {"sub_convert"},
            "540000712300203": {"sub_renew"},
            "540000712300311": {"sub_renew"},
            "540000712300177": set(),
            "540000712300322": {"invalid"},
        }
        flags = {"subscription", "free_trial", "price_is_discounted", "sub_convert", "sub_renew", "invalid"}
        self.assertEqual({id: flags & set(line["event"]) for id, line in events.items()}, keys)
        self.assertEqual(events["540000712300177"]["event"]["value"], 2970000)
        self.assertEqual(events["540000712300101"]["event"]["price"], 0)

    def test_events_are_the_same_with_all_entries(self):
        for options in [[], ["--as-of", "purchase"]]:
            few = self.events_of("--products", PRODUCTS, *options, PRODUCTION)
            every = self.events_of("--products", PRODUCTS, *options, "--all-entries", PRODUCTION)
            self.assertEqual(few, every)

    def test_all_entries_are_those_of_the_receipt(self):
        receipt = lines_of(run("receipt", PRODUCTION))[0]
        more = ["quantity", "originalPurchaseDate", "expirationDate", "cancellationDate"]
        entries = [{k: v for k, v in entry.items() if k not in more} for entry in receipt["receipt"]]
        for line in lines_of(run("receipt", "--purchases", "--all-entries", PRODUCTION)):
            self.assertEqual(line["receipt"], entries)
        earlier = run("receipt", "--purchases", "--all-entries", "--as-of", "purchase", PRODUCTION)
        for line in lines_of(earlier):
            date = line["transaction"]["transactionDate"]
            self.assertEqual(
                line["receipt"], [e for e in entries if e["purchaseDateIA5String"] <= date]
            )

    def test_purchases_without_a_type_that_become_invalid_are_counted(self):
        process = run("receipt", "--purchases", "--products", PRODUCTS, PRODUCTION, SERVICE)
        self.check(
            process,
            0,
            [
                "qel-purchase: 2 purchases without a type whose original transaction is another one, "
                "which events reports as invalid (code 40005); the first: "
                + SERVICE
                + ", transaction 540000712300140",
                "qel-purchase: 2 receipts read, 0 rejected",
            ],
        )
        events = lines_of(run("events", data=process.stdout))[6:]
        codes = [[entry["code"] for entry in line["diagnostics"]] for line in events]
        self.assertEqual([40005 in list for list in codes], [False, True, True])
        # With their types they are valid.
        purchases = lines_of(process)[6:]
        for purchase in purchases:
            for entry in purchase["receipt"]:
                entry["purchaseType"] = 3
        typed = run("events", data="\n".join(map(json.dumps, purchases)).encode())
        for line in lines_of(typed):
            self.assertNotIn("invalid", line["event"])

    def test_products_that_the_catalogue_lacks_are_counted(self):
        catalogue = self.in_file(b'[{"identifier":"com.example.reader.pro","price":"9.99","currency":"EUR"}]')
        process = run("receipt", "--purchases", "--products", catalogue, PRODUCTION)
        self.check(
            process,
            0,
            [
                "qel-purchase: 5 purchases of 2 products that "
                + catalogue
                + " lacks, such as com.example.reader.coins",
                "qel-purchase: 1 receipt read, 0 rejected",
            ],
        )
        products = [line["product"] for line in lines_of(process)]
        self.assertEqual(products[0], {"productIdentifier": "com.example.reader.coins"})
        self.assertEqual(products[5]["price"], "9.99")

    def test_output_is_proportional_to_the_receipt(self):
        def size_of(entries):
            values = [
                maker.monthly(str(i), "20%02d-01-01T00:00:%02dZ" % (i // 60, i % 60), "", i + 1)
                for i in range(entries)
            ]
            with tempfile.TemporaryDirectory() as folder:
                receipt = maker.Signer(folder).sign(maker.receipt([], values))
            process = run("receipt", "--purchases", data=receipt)
            self.assertEqual(process.returncode, 0)
            self.assertEqual(process.stdout.count(b"\n"), entries)
            return len(process.stdout)

        self.assertLess(size_of(2000), 11 * size_of(200))


if __name__ == "__main__":
    unittest.main()
