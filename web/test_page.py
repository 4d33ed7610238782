#!/usr/bin/env python3
"""ipconv.html driven in a real headless Chromium, every answer compared
with the native ipconv's for the same value.

Usage: test_page.py BUILD/ipconv.html BUILD/console/ipconv

Screenshots go beside the page (ipconv-360-light.png, ...). The last line
says how many tests passed and failed.
"""
import ipaddress
import json
import os
import random
import re
import subprocess
import sys
import tempfile
import time
import unittest

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import Select, WebDriverWait

PAGE = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else ""
IPCONV = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else ""
URL = "file://" + PAGE
# MaxMind's test databases, from the libmaxminddb source the page's build
# compiled (a test chooses them in the page's file input).
MMDB_TEST_DATA = os.path.join(os.path.dirname(PAGE), "_deps", "libmaxminddb", "source", "t",
                              "maxmind-db", "test-data")


def ipconv(*args, stdin=""):
    run = subprocess.run([IPCONV, *args], input=stdin, capture_output=True, text=True,
                         check=False)
    return run.stdout, run.stderr, run.returncode


def start_browser():
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    # As root, and on a machine with no network: nothing may try to reach out.
    for flag in ("--headless", "--no-sandbox", "--disable-gpu", "--disable-quic",
                 "--no-first-run", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync",
                 "--disable-dev-shm-usage", "--window-size=1280,900"):
        options.add_argument(flag)
    options.add_argument("--user-data-dir=" + tempfile.mkdtemp(prefix="ipconv-chromium-"))
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)


# Values of every kind that show reads, and refusals; each is typed into
# the page and compared with `ipconv show` and `ipconv show --json`.
SHOW_VALUES = [
    # IPv4 addresses of many registry blocks
    "0.0.0.0", "1.2.3.4", "8.8.8.8", "10.0.0.1", "010.001.000.001", "100.64.0.1",
    "127.0.0.1", "169.254.10.20", "172.16.5.4", "192.0.0.9", "192.0.2.45", "192.88.99.1",
    "192.168.1.1", "198.18.0.1", "203.0.113.255", "224.0.0.251", "240.0.0.1",
    "255.255.255.255",
    # IPv4 prefixes, /0 to /32, host bits set
    "0.0.0.0/0", "10.0.0.0/8", "192.168.1.77/24", "172.16.0.0/12", "192.0.2.0/30",
    "198.51.100.6/31", "203.0.113.9/32", "100.64.0.0/9",
    # IPv6 in every spelling, and what it carries
    "::", "::1", "2001:db8::1", "2001:DB8:0:0:0:0:0:1", "2001:0db8:0000:0000:0000:ff00:0042:8329",
    "fe80::1", "fe80::1%eth0", "ff02::1", "fd00::abcd", "::ffff:192.168.1.1",
    "::ffff:c0a8:101", "2002:c0a8:101::", "64:ff9b::192.0.2.33", "64:ff9b:1::a00:1",
    "2001:0:4136:e378:8000:63bf:3fff:fdd2", "fe80::5efe:10.0.0.1", "::10.0.0.1",
    "2600::", "ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff",
    # IPv6 prefixes
    "::/0", "2001:db8::/32", "2001:db8:1:2::77/64", "fe80::1%eth0/64", "2001:db8::/127",
    "2001:db8::1/128", "2000::/3",
    # Blanks around a value, as the command line trims them
    "  192.168.1.1 ",
    # Refusals
    "1.2.3.256", "1.2.3", "::g", "1::2::3", "10.0.0.0/33", "10.0.0.0/024", "2001:db8::/129",
    "192.168.1.1%eth0", "fe80::1%", "hello", "1.2.3.4.5", "é1.2.3.4",
]


def show_lines(value):
    """`ipconv show`'s text lines as (label, text) pairs, or None when
    refused, with the refusal's words."""
    out, err, status = ipconv("show", value)
    if status != 0:
        return None, err.split("': ", 1)[1].rstrip("\n")
    return [tuple(re.match(r"([^:]+):\s+(.*)$", line).groups())
            for line in out.splitlines()], None


# ---- The list's set operations against sets held in Python: every
# address of small windows at both ends of each space and inside it, as a
# set of (family, integer) pairs, turned into prefixes by ipaddress.

SET_WINDOWS = [(4, 0), (4, 0x0A000000), (4, 0xFFFFFF00),
               (6, 0), (6, 0x20010DB8 << 96), (6, (1 << 128) - 256)]


def ip_of(family, value):
    return ipaddress.IPv4Address(value) if family == 4 else ipaddress.IPv6Address(value)


def random_list(rng, lines, families=(4, 6)):
    """(text, entries): a list of addresses, prefixes and ranges in the
    windows, with blanks around some values and blank lines between, and
    each entry as (line number, value as written, family, first, last)."""
    windows = [w for w in SET_WINDOWS if w[0] in families]
    text, entries = [], []
    for number in range(1, lines + 1):
        family, base = rng.choice(windows)
        kind = rng.randrange(4)
        if kind == 0 and entries and rng.randrange(3) == 0:  # a line written again
            _, value, family, first, last = rng.choice(entries)
        elif kind == 0:
            length = rng.randrange(24 if family == 4 else 120, 33 if family == 4 else 129)
            size = 1 << ((32 if family == 4 else 128) - length)
            first = base + rng.randrange(256 // size) * size
            last = first + size - 1
            value = f"{ip_of(family, first)}/{length}"
        elif kind == 1:
            first = base + rng.randrange(256)
            last = min(base + 255, first + rng.randrange(40))
            value = f"{ip_of(family, first)}-{ip_of(family, last)}"
        elif kind == 2:
            first = last = base + rng.randrange(256)
            value = str(ip_of(family, first))
        else:
            text.append(rng.choice(["", "  "]))
            continue
        entries.append((number, value, family, first, last))
        text.append(rng.choice(["", " ", "\t"]) + value + rng.choice(["", "  "]))
    return "\n".join(text) + "\n", entries


def addresses_of(entries):
    return {(family, value) for _, _, family, first, last in entries
            for value in range(first, last + 1)}


def runs_of(addresses):
    """The set as maximal runs (family, first, last), IPv4 first."""
    runs = []
    for family, value in sorted(addresses):
        if runs and runs[-1][0] == family and runs[-1][2] == value - 1:
            runs[-1][2] = value
        else:
            runs.append([family, value, value])
    return [tuple(run) for run in runs]


def complement_runs(runs):
    """The gaps of the runs in the whole space of each family they hold."""
    gaps = []
    for family in (4, 6):
        top = (1 << (32 if family == 4 else 128)) - 1
        mine = [(first, last) for f, first, last in runs if f == family]
        if not mine:
            continue
        start = 0
        for first, last in mine:
            if first > start:
                gaps.append((family, start, first - 1))
            start = last + 1
        if start <= top:
            gaps.append((family, start, top))
    return gaps


def prefixes_of(runs):
    return [network for family, first, last in runs for network in
            ipaddress.summarize_address_range(ip_of(family, first), ip_of(family, last))]


def relation(first, second):
    """How two overlapping entries lie, in the page's words."""
    (_, _, _, a, b), (_, _, _, c, d) = first, second
    if (a, b) == (c, d):
        return "equals"
    if a <= c and d <= b:
        return "holds"
    if c <= a and b <= d:
        return "inside"
    return "overlaps"


class PageTest(unittest.TestCase):
    driver = None

    @classmethod
    def setUpClass(cls):
        cls.driver = start_browser()

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()

    def open(self, fragment=""):
        self.driver.get("about:blank")
        self.driver.get(URL + fragment)
        WebDriverWait(self.driver, 10).until(
            lambda d: d.execute_script("return document.documentElement.dataset.ready"))

    def by_id(self, element_id):
        return self.driver.find_element(By.ID, element_id)

    def type_into(self, element_id, text, leave=False):
        """Types `text` in place of the box's, key by key; `leave` then
        leaves the box, as a refusal of incomplete text waits for that."""
        field = self.by_id(element_id)
        field.send_keys(Keys.CONTROL, "a")
        field.send_keys(Keys.DELETE)
        field.send_keys(text)
        if leave:
            self.driver.execute_script("arguments[0].blur()", field)

    def copied_by(self, button_id):  # an id or the button itself
        """What a Copy button puts on the clipboard, caught on its way."""
        self.driver.execute_script("""
            window.caught = null;
            navigator.clipboard.writeText = (text) => { window.caught = text; return Promise.resolve(); };
        """)
        button = self.by_id(button_id) if isinstance(button_id, str) else button_id
        button.click()
        return self.driver.execute_script("return window.caught")

    def page_fields(self):
        return self.driver.execute_script("""
            return [...document.querySelectorAll('#fields tbody tr')].map(row =>
                [row.dataset.label, row.dataset.key || '', row.querySelector('code').textContent]);
        """)

    def refusal(self, box_id):
        """The refusal shown in a box: its message, and the text of the
        value with the marked character's index, or None when none is."""
        return self.driver.execute_script("""
            const box = document.getElementById(arguments[0]);
            if (box.hidden) return null;
            const code = box.querySelector('.marked code');
            const mark = code.querySelector('mark');
            let before = '';
            for (const node of code.childNodes) { if (node === mark) break; before += node.textContent; }
            return {message: box.querySelector('.message').textContent,
                    marked: mark ? before.length : null,
                    markedText: mark ? mark.textContent : null};
        """, box_id)

    def test_show_fields_match_the_command_line(self):
        self.open()
        for value in SHOW_VALUES:
            with self.subTest(value=value):
                self.type_into("input", value, leave=True)
                lines, error = show_lines(value)
                json_out, _, _ = ipconv("show", "--json", value)
                members = json.loads(json_out)
                if lines is None:
                    self.assertEqual(self.page_fields(), [])
                    self.assertEqual(self.refusal("input-error")["message"], error)
                    self.assertEqual(members["error"], error)
                    continue
                self.assertIsNone(self.refusal("input-error"))
                fields = self.page_fields()
                # Each Copy button copies its own row's text.
                label, _, text = fields[-3]
                button = self.driver.find_element(
                    By.CSS_SELECTOR, f'#fields tr[data-label="{label}"] button')
                self.assertEqual(self.copied_by(button), text)
                self.assertEqual([(label, text) for label, _, text in fields], lines)
                for label, key, text in fields:
                    if key:
                        self.assertEqual(members[key], text, key)
                    else:  # the type, whose name and RFC JSON gives apart
                        prefix = "ipv4_" if label.startswith("IPv4") else ""
                        rfc = members.get(prefix + "rfc")
                        self.assertEqual(text.removeprefix("Multicast, "),
                                         members[prefix + "type"] + (f" ({rfc})" if rfc else ""))

    def test_the_cases_both_faces_share(self):
        """tests/cases/both_faces.json, which the command line's tests run
        against ipconv too."""
        cases = json.loads(open(os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                             "..", "tests", "cases", "both_faces.json")).read())
        self.open()
        for case in cases["show"]:
            with self.subTest(show=case["value"]):
                self.type_into("input", case["value"], leave=True)
                refusal = self.refusal("input-error")
                if "refused" in case:
                    self.assertEqual(refusal and refusal["message"], case["refused"])
                    continue
                self.assertIsNone(refusal)
                fields = {label: text for label, _, text in self.page_fields()}
                for label, text in case["fields"].items():
                    self.assertEqual(fields.get(label), text, label)
                for label in case.get("absent", []):
                    self.assertNotIn(label, fields)
        operations = {o.text.split(":")[0]: o.get_attribute("value") for o in
                      self.driver.find_elements(By.CSS_SELECTOR, "#list-operation option")}
        for case in cases["list"]:
            with self.subTest(operation=case["operation"], list=case["list"]):
                Select(self.by_id("list-operation")).select_by_value(operations[case["operation"]])
                self.driver.execute_script(
                    "document.getElementById('list').value = arguments[0];"
                    "document.getElementById('list-second').value = arguments[1];",
                    case["list"], case.get("second", ""))
                self.by_id("list-run").click()
                result = self.driver.execute_script(
                    "return document.getElementById('list-result').textContent")
                refused = len(self.driver.find_elements(By.CSS_SELECTOR, "#list-errors li"))
                self.assertEqual((result, refused), (case["output"], case["refused"]))
        self.type_into("input", "10.0.0.0/24")
        for case in cases["split"]:
            mode = next(m for m in ("length", "parts", "hosts") if m in case)
            with self.subTest(split=case["prefix"], mode=mode, value=case[mode]):
                self.type_into("input", case["prefix"])
                Select(self.by_id("split-mode")).select_by_value(mode)
                self.driver.execute_script(
                    "const v = document.getElementById('split-value'); v.type = 'text';"
                    "v.value = arguments[0]; v.dispatchEvent(new Event('input'));", case[mode])
                rows = self.driver.execute_script("""
                    return [...document.querySelectorAll('#split-table tbody tr')].map(r =>
                        [...r.cells].map(c => c.textContent));""")
                if "refused" in case:
                    self.assertEqual(rows, [])
                    self.assertEqual(self.by_id("split-summary").text, case["refused"])
                elif mode == "hosts":
                    self.assertEqual([f"{r[0]} {r[7]}" for r in rows], case["output"])
                else:
                    self.assertEqual([r[0] for r in rows], case["output"])

    def test_a_refusal_marks_the_refused_character(self):
        self.open()
        # value, the 0-based index of the marked character in the value as
        # typed, and the character marked (a blank past the end)
        cases = [
            ("1.2.3.256", 6, "2"),
            ("::g", 2, "g"),
            ("1.2.3", 5, " "),
            ("10.0.0.0/33", 9, "3"),
            ("  1.2.3.256", 8, "2"),  # counted from the value as typed
            ("é1.2.3.4", 0, "é"),  # two bytes in UTF-8, one character here
            ("1.2.é.4", 4, "é"),
            ("𝟏.2.3.4", 0, "𝟏"),  # outside the BMP: two UTF-16 units
        ]
        for value, index, marked in cases:
            with self.subTest(value=value):
                self.type_into("input", value, leave=True)
                refusal = self.refusal("input-error")
                self.assertEqual((refusal["marked"], refusal["markedText"]), (index, marked))
                self.assertEqual(self.by_id("input").get_attribute("aria-invalid"), "true")
        self.type_into("input", "1.2.3.4")
        self.assertIsNone(self.refusal("input-error"))
        self.assertIsNone(self.by_id("input").get_attribute("aria-invalid"))

    def test_conversions_match_the_command_line(self):
        self.open()
        values = {
            "ipv4-to-ipv6": "192.168.1.1", "ipv6-to-ipv4": "::ffff:c0a8:101",
            "ipv4-to-6to4": "10.0.0.1", "6to4-to-ipv4": "2002:c0a8:101::",
            "ipv4-to-decimal": "255.255.255.255", "decimal-to-ipv4": "0x7f000001",
            "ipv6-to-decimal": "2001:db8::1", "decimal-to-ipv6": "12345678901234567890",
            "ipv4-to-binary": "1.2.3.4", "binary-to-ipv4": "1" * 32,
            "ipv6-to-binary": "::1", "binary-to-ipv6": "01" * 64,
            "cidr-to-range": "10.0.0.0/8", "range-to-cidr": "10.0.0.1-10.0.0.6",
            "prefix-to-netmask": "24", "netmask-to-prefix": "255.255.255.0",
            "ip-to-ptr": "2001:db8::/32", "ptr-to-ip": "1.1.168.192.in-addr.arpa.",
            "ipv4-to-hex": "192.168.1.1", "hex-to-ipv4": "0xc0a80101",
            "mac-to-ipv6": "00-11-22-33-44-55", "ipv6-to-mac": "fe80::211:22ff:fe33:4455",
        }
        options = Select(self.by_id("conversion")).options
        commands = [option.text.split(": ")[0].split(". ")[-1] for option in options]
        self.assertEqual(sorted(commands), sorted(values))
        for index, command in enumerate(commands):
            for value in (values[command], "1.2.3.256x"):
                with self.subTest(command=command, value=value):
                    Select(self.by_id("conversion")).select_by_index(index)
                    self.type_into("convert-input", value, leave=True)
                    out, err, status = ipconv(command, value)
                    refusal = self.refusal("convert-error")
                    if status == 0:
                        self.assertIsNone(refusal)
                        self.assertEqual(self.by_id("convert-result").text, out.rstrip("\n"))
                    else:
                        self.assertEqual(refusal["message"], err.split("': ", 1)[1].rstrip())
                        self.assertEqual(self.by_id("convert-result").text, "")

    def test_a_pasted_list_is_aggregated_as_the_command_line_does(self):
        self.open()
        rng = random.Random(28)
        lines = []
        for _ in range(300):
            kind = rng.randrange(5)
            if kind == 0:
                lines.append(f"10.{rng.randrange(4)}.{rng.randrange(256)}.0/{rng.randrange(20, 33)}")
            elif kind == 1:
                a = rng.randrange(1 << 20)
                lines.append(f"172.16.{a >> 8 & 15}.{a & 255}-172.16.{(a >> 8 & 15) + 1}.7")
            elif kind == 2:
                lines.append(f"2001:db8:{rng.randrange(16):x}::/{rng.randrange(44, 65)}")
            elif kind == 3:
                lines.append(f"  192.168.{rng.randrange(4)}.{rng.randrange(256)}\t")
            else:
                lines.append(rng.choice(["", "1.2.3.256", "10.0.0.0/33", "::g", "9.9.9.9-1.1.1.1"]))
        text = "\n".join(lines) + "\n"
        # Pasted, as a person would: through the clipboard's own event.
        field = self.by_id("list")
        self.driver.execute_script("""
            const data = new DataTransfer(); data.setData('text/plain', arguments[1]);
            arguments[0].focus();
            if (arguments[0].dispatchEvent(new ClipboardEvent('paste', {clipboardData: data,
                cancelable: true}))) document.execCommand('insertText', false, arguments[1]);
        """, field, text)
        self.assertEqual(field.get_property("value"), text)
        self.by_id("list-run").click()
        out, err, status = ipconv("aggregate", stdin=text)
        self.assertEqual(status, 1)
        self.assertEqual(self.by_id("list-result").get_property("textContent"), out)
        self.assertEqual(self.copied_by("copy-list"), out)
        errors = [item.text for item in self.driver.find_elements(By.CSS_SELECTOR, "#list-errors li")]
        self.assertEqual(["ipconv: " + error for error in errors], err.splitlines())

    def run_list(self, operation, first, second="", ranges=False):
        """Runs an operation of the list box; its whole result as Copy
        gives it, and the summary."""
        self.driver.execute_script("""
            document.getElementById('list').value = arguments[0];
            document.getElementById('list-second').value = arguments[1];""", first, second)
        Select(self.by_id("list-operation")).select_by_visible_text(
            next(o.text for o in Select(self.by_id("list-operation")).options
                 if o.text.startswith(operation + ":")))
        box = self.by_id("list-ranges")
        if box.is_displayed() and box.is_selected() != ranges:
            box.click()
        self.by_id("list-run").click()
        return self.copied_by("copy-list"), self.by_id("list-summary").text

    def test_the_set_operations_match_an_oracle(self):
        self.open()
        rng = random.Random(2028)
        # Both families in both lists, one family alone, and a second list
        # of the other family only.
        rounds = [((4, 6), (4, 6)), ((4, 6), (4, 6)), ((4,), (4, 6)), ((6,), (4,))]
        for number, (first_families, second_families) in enumerate(rounds):
            a_text, a = random_list(rng, 40, first_families)
            b_text, b = random_list(rng, 30, second_families)
            held_a, held_b = addresses_of(a), addresses_of(b)
            parse = lambda text: [ipaddress.ip_network(line) for line in text.splitlines()]
            with self.subTest(round=number, operation="exclude"):
                self.assertEqual(parse(self.run_list("exclude", a_text, b_text)[0]),
                                 prefixes_of(runs_of(held_a - held_b)))
            with self.subTest(round=number, operation="common"):
                self.assertEqual(parse(self.run_list("common", a_text, b_text)[0]),
                                 prefixes_of(runs_of(held_a & held_b)))
            with self.subTest(round=number, operation="complement"):
                self.assertEqual(parse(self.run_list("complement", a_text)[0]),
                                 prefixes_of(complement_runs(runs_of(held_a))))
            with self.subTest(round=number, operation="diff"):
                text, summary = self.run_list("diff", a_text, b_text)
                pieces = sorted([(run, "<") for run in runs_of(held_a - held_b)] +
                                [(run, ">") for run in runs_of(held_b - held_a)])
                expected = [(mark, network) for run, mark in pieces
                            for network in prefixes_of([run])]
                self.assertEqual([(line[0], ipaddress.ip_network(line[2:]))
                                  for line in text.splitlines()], expected)
                self.assertTrue(summary.startswith("The lists differ"), summary)
            with self.subTest(round=number, operation="count"):
                counts = {4: 0, 6: 0}
                for family, _ in held_a:
                    counts[family] += 1
                self.assertEqual(self.run_list("count", a_text)[0],
                                 "".join(f"IPv{f} {counts[f]}\n" for f in (4, 6) if counts[f]))
            with self.subTest(round=number, operation="overlaps"):
                text, summary = self.run_list("overlaps", a_text)
                expected = [f"{x[0]}: {x[1]} {relation(x, y)} {y[0]}: {y[1]}"
                            for i, x in enumerate(a) for y in a[i + 1:]
                            if x[2] == y[2] and x[3] <= y[4] and y[3] <= x[4]]
                self.assertEqual(sorted(text.splitlines()), sorted(expected))
                self.assertEqual(summary, f"{len(expected)} overlapping pairs.")
            with self.subTest(round=number, operation="exclude as ranges"):
                text, summary = self.run_list("exclude", a_text, b_text, ranges=True)
                runs = [(4 if "." in line else 6,) + tuple(
                            int(ipaddress.ip_address(end)) for end in
                            (line.split("-") if "-" in line else [line, line]))
                        for line in text.splitlines()]
                self.assertEqual(runs, runs_of(held_a - held_b))
                # A single address is written alone, as iprange writes it.
                self.assertEqual([line for line in text.splitlines()
                                  if "-" in line and len(set(line.split("-"))) == 1], [])
                self.assertEqual(summary, f"{len(runs)} ranges.")

    def test_the_set_operations_named_cases(self):
        self.open()
        # operation, first list, second list, result, summary
        cases = [
            ("count", "0.0.0.0/0\n::/0\n", "", f"IPv4 {2 ** 32}\nIPv6 {2 ** 128}\n",
             "Distinct addresses of each family."),
            ("count", "10.0.0.0/8\n10.0.0.0/16\n10.255.255.255\n", "", "IPv4 16777216\n",
             "Distinct addresses of each family."),
            ("count", "\n \n", "", "", "No addresses."),
            ("complement", "0.0.0.0/0\n2001:db8::/32\n", "",
             "".join(f"{n}\n" for n in sorted(ipaddress.ip_network("::/0").address_exclude(
                 ipaddress.ip_network("2001:db8::/32")))), "32 prefixes."),
            ("complement", "::/0\n", "", "", "0 prefixes."),
            # What a VPN routes: everything but the private networks.
            ("exclude", "0.0.0.0/0", "10.0.0.0/8\n192.168.0.0/16\n",
             "".join(f"{n}\n" for n in ipaddress.collapse_addresses(
                 n for n in ipaddress.ip_network("0.0.0.0/0").address_exclude(
                     ipaddress.ip_network("10.0.0.0/8"))
                 for n in (n.address_exclude(ipaddress.ip_network("192.168.0.0/16"))
                           if n.overlaps(ipaddress.ip_network("192.168.0.0/16")) else [n]))),
             "22 prefixes."),
            ("diff", "10.0.0.0/25\n10.0.0.128/25\n", "10.0.0.0/24", "",
             "The lists hold the same addresses."),
            ("diff", "10.0.0.0/24", "10.0.0.128/25\n10.0.1.0", "< 10.0.0.0/25\n> 10.0.1.0/32\n",
             "The lists differ: 2 lines, < for the first, > for the second."),
            ("common", "10.0.0.0/8", "2001:db8::/32", "", "0 prefixes."),
            ("overlaps", "10.0.0.0/8\n\n10.0.0.0/8\n  10.1.2.3\n", "",
             "1: 10.0.0.0/8 equals 3: 10.0.0.0/8\n"
             "1: 10.0.0.0/8 holds 4: 10.1.2.3\n"
             "3: 10.0.0.0/8 holds 4: 10.1.2.3\n", "3 overlapping pairs."),
            ("overlaps", "10.0.0.0/24\n10.0.0.0/8\n", "",
             "1: 10.0.0.0/24 inside 2: 10.0.0.0/8\n", "1 overlapping pair."),
            ("overlaps", "10.0.0.0-10.0.0.9\n10.0.0.5-10.0.0.20\n::/0\n", "",
             "1: 10.0.0.0-10.0.0.9 overlaps 2: 10.0.0.5-10.0.0.20\n", None),
            ("overlaps", "10.0.0.0/8\n11.0.0.0/8\n", "", "", "No two lines share an address."),
            # One prefix 1,000 times makes 499,500 pairs: the first 100,000 kept.
            ("overlaps", "10.0.0.0/8\n" * 1000, "", None,
             "100000 overlapping pairs, the first ones only: the list has more; "
             "the first 1000 lines shown, Copy copies them all."),
            # A refused line in either list leaves no result at all.
            ("exclude", "10.0.0.0/8", "10.1.0.0/16\n10.0.0.256", "", "No result; 1 line refused."),
            ("count", "10.0.0.0/8\n::g", "", "", "No result; 1 line refused."),
        ]
        for operation, first, second, result, summary in cases:
            with self.subTest(operation=operation, first=first, second=second):
                text, said = self.run_list(operation, first, second)
                if result is not None:
                    self.assertEqual(text, result)
                if summary is not None:
                    self.assertEqual(said, summary)
        errors = [item.text for item in self.driver.find_elements(By.CSS_SELECTOR, "#list-errors li")]
        # Worded as the command line words them.
        err = ipconv("aggregate", stdin="10.0.0.0/8\n::g\n")[1]
        self.assertEqual(["ipconv: " + error for error in errors], err.splitlines())
        self.run_list("exclude", "10.0.0.0/8", "10.1.0.0/16\n10.0.0.256")
        errors = [item.text for item in self.driver.find_elements(By.CSS_SELECTOR, "#list-errors li")]
        self.assertEqual(len(errors), 1)
        self.assertTrue(errors[0].startswith("second list, line 2: '10.0.0.256': "), errors)
        # Those 100,000 pairs are distinct pairs of the list, each in order.
        text, _ = self.run_list("overlaps", "10.0.0.0/8\n" * 1000)
        pairs = {tuple(map(int, re.fullmatch(
            r"(\d+): 10\.0\.0\.0/8 equals (\d+): 10\.0\.0\.0/8", line).groups()))
            for line in text.splitlines()}
        self.assertEqual(len(pairs), 100000)
        self.assertTrue(all(1 <= i < j <= 1000 for i, j in pairs))
        # The second list and the ranges box are there only when they count.
        for operation, second, ranges in [("aggregate", False, True), ("overlaps", False, False),
                                          ("count", False, False), ("exclude", True, True),
                                          ("diff", True, True), ("complement", False, True)]:
            with self.subTest(operation=operation):
                self.run_list(operation, "1.2.3.4")
                self.assertEqual(self.by_id("list-second").is_displayed(), second)
                self.assertEqual(self.by_id("list-ranges").is_displayed(), ranges)

    # ---- The page as a person uses it.

    def list_state(self):
        return self.driver.execute_script("""
            return [document.getElementById('list-result').textContent,
                    document.getElementById('list-summary').textContent];""")

    def choose_operation(self, operation):
        Select(self.by_id("list-operation")).select_by_visible_text(
            next(o.text for o in Select(self.by_id("list-operation")).options
                 if o.text.startswith(operation + ":")))

    def test_no_result_outlives_its_input(self):
        self.open()
        self.choose_operation("aggregate")
        self.type_into("list", "10.0.0.0/25\n10.0.0.128/25")
        self.by_id("list-run").click()
        self.assertEqual(self.list_state()[0], "10.0.0.0/24\n")
        # "as ranges" and the operation run again on the same list.
        self.by_id("list-ranges").click()
        self.assertEqual(self.list_state(), ["10.0.0.0-10.0.0.255\n", "1 range."])
        self.choose_operation("count")
        self.assertEqual(self.list_state(), ["IPv4 256\n", "Distinct addresses of each family."])
        # Typing in either list empties the result and says that Run is needed.
        self.by_id("list").send_keys("\n10.0.1.0/24")
        result, summary = self.list_state()
        self.assertEqual(result, "")
        self.assertIn("Run", summary)
        self.by_id("list").send_keys(Keys.CONTROL, Keys.ENTER)
        self.assertEqual(self.list_state()[0], "IPv4 512\n")
        self.choose_operation("exclude")
        self.by_id("list-second").send_keys("10.0.0.0/24")
        self.assertEqual(self.list_state()[0], "")
        self.by_id("list-run").click()
        self.assertEqual(self.list_state()[0], "10.0.1.0-10.0.1.255\n")

        # A file chosen is the input, by its name and line count; the text
        # box keeps its own list, and is the input again when typed in.
        self.choose_operation("aggregate")
        self.by_id("list-ranges").click()
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "rules.new")
            with open(path, "w") as out:
                out.write("# the lab\n192.0.2.0/25   # hosts\n\n192.0.2.128/25\n")
            self.by_id("list-file").send_keys(path)
            WebDriverWait(self.driver, 5).until(
                lambda d: self.list_state()[0] == "192.0.2.0/24\n")
            self.assertEqual(self.by_id("list-file-name").text,
                             "Input: rules.new, 4 lines (the text box is not read).")
            self.assertTrue(self.list_state()[1].startswith("rules.new: "), self.list_state())
            self.assertEqual(self.by_id("list").get_property("value"),
                             "10.0.0.0/25\n10.0.0.128/25\n10.0.1.0/24")
            self.choose_operation("count")
            self.assertEqual(self.list_state()[0], "IPv4 256\n")
            # The same file chosen again, changed on disk, runs again.
            with open(path, "w") as out:
                out.write("192.0.2.0/24\n198.51.100.0/24\n2001:db8::/126")
            self.by_id("list-file").send_keys(path)
            WebDriverWait(self.driver, 5).until(
                lambda d: self.list_state()[0] == "IPv4 512\nIPv6 4\n")
            self.assertEqual(self.by_id("list-file-name").text,
                             "Input: rules.new, 3 lines (the text box is not read).")
            # Back to the text box, with a button or by typing in it.
            self.by_id("list-file-drop").click()
            self.assertFalse(self.by_id("list-file-name").is_displayed())
            self.assertEqual(self.list_state()[0], "IPv4 512\n")
            self.by_id("list-file").send_keys(path)
            WebDriverWait(self.driver, 5).until(
                lambda d: self.list_state()[0] == "IPv4 512\nIPv6 4\n")
            self.by_id("list").send_keys("\n")
            self.assertFalse(self.by_id("list-file-name").is_displayed())
            self.assertEqual(self.list_state()[0], "")

    def test_typing_is_not_an_error(self):
        self.open()
        # Every text on the way to these values, as typed a key at a time,
        # is incomplete and never refused.
        values = ["192.168.1.0/24", "2001:db8::/48", "1.1.168.192.in-addr.arpa",
                  "192.168.1.0/255.255.255.128", "10.0.0.0-10.0.0.255", "fe80::1%eth0/64",
                  "::ffff:192.0.2.1", "2001:db8:0:0:1:0:0:1"]
        refused = self.driver.execute_script("""
            const input = document.getElementById('input');
            const refused = [];
            for (const value of arguments[0]) {
                for (let end = 1; end <= value.length; ++end) {
                    input.value = value.slice(0, end);
                    input.dispatchEvent(new Event('input'));
                    if (!document.getElementById('input-error').hidden ||
                        input.getAttribute('aria-invalid')) refused.push(input.value);
                }
            }
            return refused;""", values)
        self.assertEqual(refused, [])
        # Incomplete text says so, and has no link; leaving the box refuses
        # it as the command line does.
        for value in ["192.168.", "1", "2001", "10.0.0.0-10.0", "192.168.1.0/255.255.255.1",
                      "1.1.168.192.in-ad"]:
            with self.subTest(value=value):
                self.type_into("input", value)
                self.assertTrue(self.by_id("input-incomplete").is_displayed())
                self.assertFalse(self.by_id("link-line").is_displayed())
                self.assertIsNone(self.refusal("input-error"))
                self.driver.execute_script("document.getElementById('input').blur()")
                self.assertFalse(self.by_id("input-incomplete").is_displayed())
                message = self.refusal("input-error")["message"]
                said = show_lines(value)[1].split("\n")[0]  # less the hint, worded apart
                self.assertTrue(message.startswith(said), (message, said))
        # Text that no more typing can finish is refused at once.
        for value in ["1.2.3.256", "192.168.1.1x", "::g", "10.0.0.0/33", "1::2::3",
                      "hello", "10.0.0.255-10.0.0.1"]:
            with self.subTest(value=value):
                self.type_into("input", value)
                self.assertFalse(self.by_id("input-incomplete").is_displayed())
                self.assertEqual(self.refusal("input-error")["message"], show_lines(value)[1])
        # The same in the conversions' box, by each conversion's reader.
        options = {o.text.split(": ")[0].split(". ")[-1]: o.get_attribute("value")
                   for o in Select(self.by_id("conversion")).options}
        for command, typed, finished in [("binary-to-ipv4", "0101", False),
                                         ("mac-to-ipv6", "00-11-2", False),
                                         ("ipv4-to-decimal", "10.0", False),
                                         ("ipv4-to-decimal", "10.0.0.1234", True),
                                         ("ptr-to-ip", "4.3.2.1.in-", False)]:
            with self.subTest(command=command, typed=typed):
                Select(self.by_id("conversion")).select_by_value(options[command])
                self.type_into("convert-input", typed)
                self.assertEqual(self.refusal("convert-error") is not None, finished)
                self.assertEqual(self.by_id("convert-label").text,
                                 "Result:" if finished else "Incomplete:")
                self.driver.execute_script("document.getElementById('convert-input').blur()")
                self.assertEqual(self.refusal("convert-error")["message"],
                                 ipconv(command, typed)[1].split("': ", 1)[1].rstrip())

    def test_the_menu_entries_bytes_are_labelled(self):
        self.open()
        options = {o.text.split(": ")[0].split(". ")[-1]: o.get_attribute("value")
                   for o in Select(self.by_id("conversion")).options}
        # command, value, the show --json member of the value that the
        # standard form is, or of the result (None: the same text)
        cases = [("ipv4-to-6to4", "8.8.8.8", "6to4", 3),
                 ("ipv4-to-ipv6", "192.168.1.1", "mapped", 1),
                 ("decimal-to-ipv6", "1", None, 8),
                 ("binary-to-ipv6", "0" * 127 + "1", None, 12),
                 ("ipv4-to-decimal", "1.2.3.4", None, 0),
                 ("mac-to-ipv6", "00-11-22-33-44-55", None, 0)]
        for command, value, member, number in cases:
            with self.subTest(command=command):
                Select(self.by_id("conversion")).select_by_value(options[command])
                self.type_into("convert-input", value)
                menu = ipconv(command, value)[0].rstrip("\n")
                self.assertEqual(self.by_id("convert-result").text, menu)
                if member:
                    standard = json.loads(ipconv("show", "--json", value)[0])[member]
                elif number:
                    standard = json.loads(ipconv("show", "--json", menu)[0])["short"]
                else:
                    standard = menu
                if standard == menu:
                    self.assertEqual(self.by_id("convert-label").text, "Result:")
                    self.assertFalse(self.by_id("convert-standard-line").is_displayed())
                    continue
                self.assertEqual(self.by_id("convert-label").text, f"Menu entry {number} gives:")
                self.assertEqual(self.by_id("convert-standard").text, standard)
                self.assertEqual(self.copied_by("copy-standard"), standard)
                # The address table writes the same text for the same value.
                self.type_into("input", value if member else menu)
                self.assertIn(standard, [text for _, _, text in self.page_fields()])

    def set_width(self, width):
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": width, "height": 900, "deviceScaleFactor": 1, "mobile": False})

    def test_the_layout_as_a_person_meets_it(self):
        try:
            self._layout()
        finally:
            self.driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})

    def _layout(self):
        columns = """return [...document.querySelectorAll('#split-table thead th')]
            .filter(th => th.offsetParent !== null).map(th => th.textContent);"""
        scrolls = """const box = document.getElementById('split-scroll');
            return [box.scrollWidth > box.clientWidth,
                    !document.getElementById('split-scroll-hint').hidden];"""
        # The IPv6 split fits 1280 px, without columns that repeat others;
        # IPv4 keeps its hosts; at 360 px the table scrolls and says so.
        self.set_width(1280)
        self.open("#2001:db8:aaaa:bbbb::/64")
        self.type_into("split-value", "72")
        self.assertEqual(self.driver.execute_script(columns),
                         ["Subnet", "First", "Last", "Addresses"])
        time.sleep(0.3)  # the hint follows once typing pauses
        self.assertEqual(self.driver.execute_script(scrolls), [False, False])
        self.type_into("input", "10.0.0.0/24")
        self.type_into("split-value", "26")
        self.assertEqual(self.driver.execute_script(columns),
                         ["Subnet", "First", "Last", "First host", "Last host", "Addresses",
                          "Hosts"])
        self.set_width(360)
        self.open("#2001:db8:aaaa:bbbb::/64")
        self.type_into("split-value", "72")
        WebDriverWait(self.driver, 5).until(
            lambda d: d.execute_script(scrolls) == [True, True])

        # At 360 px long values break only between their groups: after a
        # ':' or a '.', between bytes of a binary text, between thousands.
        self.open("#2001:db8:aaaa:bbbb:cccc:dddd:eeee:ffff/64")
        breaks = self.driver.execute_script("""
            const found = {};
            for (const row of document.querySelectorAll('#fields tbody tr')) {
                const code = row.querySelector('code');
                const text = code.textContent;
                const tops = [];
                const walker = document.createTreeWalker(code, NodeFilter.SHOW_TEXT);
                for (let node; (node = walker.nextNode());) {
                    for (let i = 0; i < node.length; ++i) {
                        const range = document.createRange();
                        range.setStart(node, i); range.setEnd(node, i + 1);
                        tops.push(range.getBoundingClientRect().top);
                    }
                }
                const at = [];
                for (let i = 1; i < tops.length; ++i) if (tops[i] > tops[i - 1] + 2) at.push(i);
                found[row.dataset.label] = [text, at];
            }
            return found;""")
        wrapped = 0
        for label, (text, at) in breaks.items():
            with self.subTest(label=label):
                wrapped += bool(at)
                for index in at:
                    if re.fullmatch(r"[01]{32,}", text):
                        self.assertEqual(index % 8, 0, text)
                    elif re.fullmatch(r"[0-9]{13,}", text):
                        self.assertEqual((len(text) - index) % 3, 0, text)
                    else:
                        self.assertIn(text[index - 1], ":.", (text, index))
        self.assertGreaterEqual(wrapped, 4, breaks)  # long values did wrap
        self.set_width(1280)

        # Copy says that it copied, for a moment.
        self.open("#192.0.2.1")
        self.type_into("convert-input", "1.2.3.4")
        self.copied_by("copy-convert")
        self.assertEqual(self.by_id("copy-convert").text, "Copied")
        WebDriverWait(self.driver, 5).until(
            lambda d: d.find_element(By.ID, "copy-convert").text == "Copy")
        button = self.driver.find_element(By.CSS_SELECTOR, '#fields tr[data-key="decimal"] button')
        self.copied_by(button)
        self.assertEqual(button.text, "Copied")

        # A skip link before the Copy buttons leads past them, to the
        # network for a prefix and to the conversions for an address; the
        # address stays as it is.
        for value, heading in [("192.0.2.0/24", "network-title"), ("192.0.2.1", "convert-title")]:
            with self.subTest(skip=value):
                self.open("#" + value)
                self.by_id("copy-link").send_keys(Keys.TAB)
                skip = self.driver.switch_to.active_element
                self.assertEqual(skip.get_attribute("id"), "skip-fields")
                self.assertTrue(skip.is_displayed())
                skip.send_keys(Keys.ENTER)
                self.assertEqual(self.driver.switch_to.active_element.get_attribute("id"), heading)
                self.assertEqual(self.by_id("input").get_property("value"), value)
                self.assertEqual(self.driver.current_url, URL + "#" + value)

        # Previous, Next and Parent are links to those networks; the focus
        # stays on the link followed.
        self.open("#192.168.1.77/24")
        for key, expected in [("next", "192.168.2.0/24"), ("previous", "192.168.1.0/24"),
                              ("parent", "192.168.0.0/23")]:
            with self.subTest(link=key):
                link = self.driver.find_element(By.CSS_SELECTOR, f'#fields a[data-key="{key}"]')
                self.assertEqual(link.text, expected)
                link.send_keys(Keys.ENTER)
                WebDriverWait(self.driver, 5).until(
                    lambda d: d.find_element(By.ID, "input").get_property("value") == expected)
                fields = {k: t for _, k, t in self.page_fields()}
                self.assertEqual(fields["network"], expected)
                self.assertEqual(self.driver.switch_to.active_element.get_attribute("data-key"),
                                 key)

        # The bits' legend has nothing that looks like a link.
        link_look = self.driver.execute_script("""
            const link = getComputedStyle(document.getElementById('link'));
            return [...document.querySelectorAll('.legend *, #bits *')].filter(e => {
                const style = getComputedStyle(e);
                return style.textDecorationLine.includes('underline') || style.color === link.color;
            }).map(e => e.outerHTML);""")
        self.assertEqual(link_look, [])

        # "Link to this address" only for a value the page shows.
        for value, shown in [("", False), ("192.168.", False), ("1.2.3.256", False),
                             ("192.168.1.1", True)]:
            with self.subTest(link_for=value):
                self.type_into("input", value, leave=True)
                self.assertEqual(self.by_id("link").is_displayed(), shown)
                self.assertEqual(self.by_id("skip-fields").get_attribute("hidden") is None
                                 and self.by_id("skip-line").get_attribute("hidden") is None,
                                 shown)

        # Ctrl+Enter is named beside Run.
        self.assertIn("Ctrl+Enter", self.by_id("list-run-keys").text)
        self.assertTrue(self.by_id("list-run-keys").is_displayed())

    def test_a_link_opens_the_page_on_its_input(self):
        for fragment, value in [("#192.168.1.0/24", "192.168.1.0/24"),
                                ("#fe80::1%25eth0/64", "fe80::1%eth0/64"),
                                ("#2001:db8::1", "2001:db8::1"),
                                ("#1.2.3.256", "1.2.3.256")]:
            with self.subTest(fragment=fragment):
                self.open(fragment)
                self.assertEqual(self.by_id("input").get_property("value"), value)
                lines, error = show_lines(value)
                if lines is None:
                    self.assertEqual(self.refusal("input-error")["message"], error)
                else:
                    self.assertEqual([(l, t) for l, _, t in self.page_fields()], lines)
        # The link follows the input as it is typed, and opens on it again.
        self.type_into("input", "10.1.2.3/16")
        link = self.by_id("link").get_property("href")
        self.assertEqual(link, URL + "#10.1.2.3/16")
        WebDriverWait(self.driver, 5).until(lambda d: d.current_url == link)
        self.type_into("input", "fe80::2%eth1")
        link = self.by_id("link").get_property("href")
        self.open(link[len(URL):])
        self.assertEqual(self.by_id("input").get_property("value"), "fe80::2%eth1")
        # Another fragment in the same page, as a link followed within it.
        self.driver.execute_script("location.hash = '#8.8.8.8/30'")
        WebDriverWait(self.driver, 5).until(
            lambda d: d.find_element(By.ID, "input").get_property("value") == "8.8.8.8/30")

    # ---- Where an address is: a MaxMind DB file chosen in the page.

    def choose_database(self, name):
        """Chooses a test database in the file input; the status it gives."""
        self.driver.execute_script(
            "delete document.getElementById('database-status').dataset.ready")
        self.by_id("database").send_keys(os.path.join(MMDB_TEST_DATA, name))
        WebDriverWait(self.driver, 20).until(lambda d: d.execute_script(
            "return document.getElementById('database-status').dataset.ready"))
        return self.by_id("database-status").text

    def test_a_database_adds_where_the_address_is(self):
        city = os.path.join(MMDB_TEST_DATA, "GeoIP2-City-Test.mmdb")
        if not os.path.exists(city):
            self.skipTest(f"no MaxMind test databases in {MMDB_TEST_DATA}")
        self.open()
        networks = self.by_id("list-networks")
        self.assertFalse(networks.is_enabled())
        # A broken database is refused, naming the file, and none is in use.
        status = self.choose_database("GeoIP2-City-Test-Invalid-Node-Count.mmdb")
        self.assertTrue(status.startswith("GeoIP2-City-Test-Invalid-Node-Count.mmdb: "), status)
        self.assertNotIn("/database.mmdb", status)
        self.assertFalse(networks.is_enabled())
        # One database after another: the last chosen is the one read.
        self.choose_database("GeoLite2-ASN-Test.mmdb")
        status = self.choose_database("GeoIP2-City-Test.mmdb")
        self.assertIn("GeoIP2-City", status)
        self.assertTrue(networks.is_enabled())
        for value in ["81.2.69.142", "::ffff:81.2.69.160", "64:ff9b::5102:45a0",
                      "2a02:d280::/32", "89.160.20.112", "10.0.0.1", "2001:db8::1"]:
            with self.subTest(value=value):
                self.type_into("input", value)
                out, _, _ = ipconv("show", "--db", city, value)
                lines = [tuple(re.match(r"([^:]+):\s+(.*)$", line).groups())
                         for line in out.splitlines()]
                self.assertEqual([(label, text) for label, _, text in self.page_fields()], lines)
                members = json.loads(ipconv("show", "--json", "--db", city, value)[0])
                for label, key, text in self.page_fields():
                    if key in ("country", "db_network", "continent", "city", "region"):
                        self.assertEqual(members[key], text, key)
        # The list box's "networks of a country", as db-networks gives them.
        result, summary = self.run_list("networks of a country", "GB\nse, us")
        want, _, _ = ipconv("db-networks", "--db", city, "--country", "GB,SE,US")
        self.assertEqual(result, want)
        self.assertTrue(want and summary.startswith(f"{len(want.splitlines())} prefixes"), summary)
        result, summary = self.run_list("networks of a country", "GB\nGBR")
        self.assertEqual(result, "")
        self.assertIn("1 line refused", summary)
        self.assertEqual(self.driver.execute_script(
            "return document.getElementById('list-errors').textContent"),
            "line 2: 'GBR': not a two-letter country code (DE)")

    def test_the_prefix_shows_its_bits_and_splits(self):
        # value, split mode, number; the subnets CLI's cidr-to-range gives
        cases = [
            ("192.168.1.77/26", "length", "28", 4),
            ("10.0.0.0/8", "parts", "4", 4),
            ("2001:db8::/32", "length", "48", 65536),
            ("::/0", "length", "128", 2 ** 128),
            ("198.51.100.6/31", "parts", "1", 1),
        ]
        self.open()
        for value, mode, number, count in cases:
            with self.subTest(value=value, mode=mode, number=number):
                self.type_into("input", value)
                prefix_length = int(value.rsplit("/", 1)[1])
                bits = self.driver.execute_script("""
                    return [...document.querySelectorAll('#bits .net, #bits .host, #bits .bar')]
                        .map(e => [e.className, e.textContent]);""")
                network = "".join(t for c, t in bits if c == "net")
                host = "".join(t for c, t in bits if c == "host")
                members = json.loads(ipconv("show", "--json", value)[0])
                self.assertEqual(network + host, members["binary"])
                self.assertEqual(len(network), prefix_length)
                self.assertEqual(sum(1 for c, _ in bits if c == "bar"),
                                 0 < prefix_length < len(members["binary"]))
                Select(self.by_id("split-mode")).select_by_value(mode)
                self.type_into("split-value", number)
                self.assertTrue(self.by_id("split-summary").text.startswith(f"{count} subnet"))
                rows = self.driver.execute_script("""
                    return [...document.querySelectorAll('#split-table tbody tr')].map(r =>
                        [...r.cells].map(c => c.textContent));""")
                self.assertEqual(len(rows), min(count, 64))
                for subnet, first, last, host_min, host_max, addresses, hosts in rows[:3] + rows[-2:]:
                    shown = json.loads(ipconv("show", "--json", subnet)[0])
                    self.assertEqual((subnet, first, last, addresses, hosts),
                                     (shown["network"], shown["first"], shown["last"],
                                      shown["addresses"], shown["hosts"]))
                    self.assertEqual((host_min, host_max),
                                     (shown.get("host_min", first), shown.get("host_max", last)))
                # The subnets tile the prefix from its first address on.
                self.assertEqual(rows[0][1], members["first"])
                if count <= 64:
                    self.assertEqual(rows[-1][2], members["last"])

    def test_the_keyboard_alone_reaches_every_control(self):
        self.open("#192.168.1.0/24")
        self.assertEqual(self.driver.switch_to.active_element, self.by_id("input"))
        self.by_id("convert-input").send_keys("1.2.3.4")
        self.by_id("list").send_keys("10.0.0.0/25\n10.0.0.128/25\n")
        self.by_id("list-run").click()
        controls = self.driver.execute_script("""
            const all = document.querySelectorAll('a[href], button, input, select, textarea, [tabindex]');
            return [...all].filter(e => e.offsetParent !== null && !e.disabled && e.tabIndex >= 0);
        """)
        # From the first control, where the page opens with the focus.
        self.driver.execute_script("document.getElementById('input').focus()")
        reached = [self.driver.switch_to.active_element]
        body = self.driver.find_element(By.TAG_NAME, "body")
        for _ in range(len(controls) + 5):
            ActionChains(self.driver).send_keys(Keys.TAB).perform()
            active = self.driver.switch_to.active_element
            if active == body or (reached and active == reached[0]):
                break
            reached.append(active)
        missing = [c.get_attribute("outerHTML")[:80] for c in controls if c not in reached]
        self.assertEqual(missing, [])
        # And they work from the keyboard: a choice with the arrow keys,
        # the list run with Ctrl+Enter, a copy with Enter.
        self.by_id("list").send_keys(Keys.CONTROL, "a")
        self.by_id("list").send_keys("1.1.1.0/25\n1.1.1.128/25")
        self.by_id("list").send_keys(Keys.CONTROL, Keys.ENTER)
        self.assertEqual(self.by_id("list-result").get_property("textContent"), "1.1.1.0/24\n")
        self.by_id("conversion").send_keys(Keys.HOME, Keys.ARROW_DOWN, Keys.ARROW_DOWN,
                                           Keys.ARROW_DOWN, Keys.ARROW_DOWN)
        self.assertEqual(self.by_id("convert-result").text, "16909060")
        self.by_id("copy-convert").send_keys(Keys.ENTER)
        WebDriverWait(self.driver, 5).until(
            lambda d: d.find_element(By.ID, "announce").get_property("textContent")
            == "Copied the result.")
        # Every control has a name a screen reader can say.
        unnamed = self.driver.execute_script("""
            return [...document.querySelectorAll('input, select, textarea, button, output')]
                .filter(e => !(e.labels && e.labels.length) && !e.getAttribute('aria-label')
                             && !e.getAttribute('aria-labelledby') && !e.textContent.trim())
                .map(e => e.outerHTML.slice(0, 80));""")
        self.assertEqual(unnamed, [])

    def test_screenshots_fit_the_width(self):
        folder = os.path.dirname(PAGE)
        long_list = "\n".join(f"2001:db8:{i:x}::/48" for i in range(0, 40, 3))
        for width in (360, 1280):
            for scheme in ("light", "dark"):
                with self.subTest(width=width, scheme=scheme):
                    self.driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {
                        "features": [{"name": "prefers-color-scheme", "value": scheme}]})
                    self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
                        "width": width, "height": 900, "deviceScaleFactor": 1, "mobile": False})
                    self.open("#2001:db8:aaaa:bbbb:cccc:dddd:eeee:ffff/64")
                    self.type_into("convert-input", "2001:db8::1")
                    self.type_into("input", "2001:db8:aaaa:bbbb:cccc:dddd:eeee:ffff/64")
                    # In light a refused line, in dark the two lists of diff.
                    if scheme == "light":
                        self.type_into("list", long_list + "\n1.2.3.256\n")
                    else:
                        Select(self.by_id("list-operation")).select_by_value("5")
                        self.type_into("list", long_list)
                        self.type_into("list-second", "2001:db8::/44\n192.0.2.0/24")
                    self.by_id("list-run").click()
                    self.type_into("split-value", "72")
                    # Nothing reaches past the width: the page never scrolls
                    # sideways, and only the subnet table scrolls in its box.
                    over = self.driver.execute_script("""
                        const w = document.documentElement.clientWidth;
                        const out = [...document.querySelectorAll('body *')].filter(e => {
                            if (e.closest('.scroll, .sr-only, .offscreen')) return false;
                            const r = e.getBoundingClientRect();
                            return r.width > 0 && (r.right > w + 0.5 || r.left < -0.5);
                        }).map(e => e.tagName + '#' + e.id + '.' + e.className);
                        return [document.documentElement.scrollWidth, w, out];""")
                    self.assertEqual(over[0], over[1], over[2])
                    self.assertEqual(over[2], [])
                    height = self.driver.execute_script(
                        "return document.documentElement.scrollHeight")
                    self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
                        "width": width, "height": height, "deviceScaleFactor": 1,
                        "mobile": False})
                    self.driver.save_screenshot(
                        os.path.join(folder, f"ipconv-{width}-{scheme}.png"))
        self.driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})
        self.driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"features": []})

    # The page's figures are printed for docs/performance.md and never
    # judged: a shared machine's timings are noise. Its size is judged, and
    # the 100,000-prefix list must come out as the command line's.
    def test_size_and_figures(self):
        # Ready: from the start of navigation to the first answer drawn,
        # the best of five openings, as a shared machine's noise only adds.
        ready = []
        for _ in range(5):
            self.open("#192.168.1.0/24")
            ready.append(float(self.driver.execute_script(
                "return document.documentElement.dataset.ready")))
        # A keystroke: the whole update that one input event makes, with
        # its layout, each value typed turn about with itself and one more
        # character, which refuses it, as typing goes; the median of 40,
        # the best of three such medians.
        keystroke_script = """
            const input = document.getElementById('input');
            const median = (values) => {
                const times = [];
                for (let round = 0; round < 40; ++round) {
                    const value = values[round % values.length];
                    input.value = round % 2 ? value : value + ':';
                    const start = performance.now();
                    input.dispatchEvent(new Event('input'));
                    document.body.offsetHeight;
                    times.push(performance.now() - start);
                }
                return times.sort((a, b) => a - b)[times.length >> 1];
            };
            return [median(['192.168.1.1', '2001:db8::1', '::ffff:10.0.0.1',
                            '2001:0:4136:e378:8000:63bf:3fff:fdd2', 'fe80::1%eth0']),
                    median(['10.0.0.0/8', '192.168.1.77/24', '2001:db8::/32',
                            'fe80::1%eth0/64', '::/0'])];"""
        medians = [self.driver.execute_script(keystroke_script) for _ in range(3)]
        keystroke = [min(m[0] for m in medians), min(m[1] for m in medians)]
        # 100,000 prefixes pasted and aggregated, checked against the CLI.
        rng = random.Random(100000)
        text = "".join(f"{rng.randrange(1, 224)}.{rng.randrange(256)}.{rng.randrange(256)}.0/"
                       f"{rng.randrange(16, 25)}\n" for _ in range(100000))
        self.driver.execute_script("document.getElementById('list').value = arguments[0]", text)
        runs = []
        for _ in range(2):
            started = time.monotonic()
            self.by_id("list-run").click()
            runs.append((float(self.by_id("list").get_attribute("data-ms")),
                         (time.monotonic() - started) * 1000))
        in_page, round_trip = min(runs)
        expected = ipconv("aggregate", stdin=text)[0]
        self.assertEqual(self.copied_by("copy-list"), expected)
        shown = self.by_id("list-result").get_property("textContent")
        self.assertEqual(shown, "\n".join(expected.split("\n")[:1000]) + "\n…\n")
        # The same list less 10,000 prefixes, and its overlapping pairs
        # (the page keeps the first 100,000 of them).
        second = "".join(f"{rng.randrange(1, 224)}.{rng.randrange(256)}.{rng.randrange(256)}.0/"
                         f"{rng.randrange(20, 33)}\n" for _ in range(10000))
        self.driver.execute_script("document.getElementById('list-second').value = arguments[0]",
                                   second)
        timings = {}
        for operation in ("exclude", "overlaps"):
            Select(self.by_id("list-operation")).select_by_visible_text(
                next(o.text for o in Select(self.by_id("list-operation")).options
                     if o.text.startswith(operation + ":")))
            times = []
            for _ in range(2):
                self.by_id("list-run").click()
                times.append(float(self.by_id("list").get_attribute("data-ms")))
            timings[operation] = (min(times), self.by_id("list-summary").text)
        size = os.path.getsize(PAGE)
        print(f"\nipconv.html: {size} bytes; ready in {min(ready):.0f} ms (best of 5; all: "
              f"{', '.join(f'{r:.0f}' for r in ready)}); keystroke update {keystroke[0]:.2f} ms "
              f"for an address, {keystroke[1]:.2f} ms for a prefix (best medians); 100,000 prefixes aggregated in "
              f"{in_page:.0f} ms in the page, the better of 2 ({round_trip:.0f} ms with the "
              f"driver's round trip); the same less 10,000 prefixes (exclude) in "
              f"{timings['exclude'][0]:.0f} ms ({timings['exclude'][1]}), its overlaps in "
              f"{timings['overlaps'][0]:.0f} ms ({timings['overlaps'][1]}), the better of 2",
              file=sys.stderr)
        self.assertLessEqual(size, 400 * 1024)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    suite = unittest.defaultTestLoader.loadTestsFromTestCase(PageTest)
    result = unittest.TextTestRunner(verbosity=2, stream=sys.stderr).run(suite)
    # A test whose subtests fail counts once.
    failed = len({getattr(test, "test_case", test).id()
                  for test, _ in result.failures + result.errors})
    print(f"{result.testsRun - failed} passed, {failed} failed")
    sys.exit(0 if result.wasSuccessful() else 1)


if __name__ == "__main__":
    main()
