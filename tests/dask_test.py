#!/usr/bin/env python3
"""ipconv on a real Dask cluster against one ipconv process on the same input.

A scheduler and two workers are started as programs of their own (`dask
scheduler`, `dask worker`), each in a process group of its own, listening on
127.0.0.1 only, with their files in a temporary directory. scripts/ipconv-dask,
the README's recipe, then runs seeded log files (make_rows) through ipconv on
the workers, many partitions a file, and each run is held to one process
over the same files one after the other:
  - conversions, anonymize and match, one ipconv process a partition: the
    same standard output byte for byte, the same diagnostics (their line
    numbers counted over the whole input) and the same status;
  - aggregate as a tree reduction several levels deep (the aggregate of
    aggregates of aggregates): the same prefixes, byte for byte;
  - a list no worker can read, and an ipconv no worker has: status 2.
Every partition-by-partition run must have used both workers. Whatever
happens, the cluster's process groups are stopped (TERM, then KILL after a
bounded wait) and the directory removed; the workers also leave by
themselves a minute after their scheduler is gone.

Exits 77 (skipped) where Dask's distributed scheduler is not installed.
Usage: dask_test.py IPCONV MAKE_ROWS IPCONV_DASK [LINES]
"""
import ctypes
import importlib.util
import json
import logging
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

START_SECONDS = 90  # the scheduler's file, then both workers registered
RUN_SECONDS = 300  # one run of the recipe or of one process
STOP_SECONDS = 15  # from TERM to KILL


def die_with_parent():
    """Runs in each cluster process before it starts: the kernel ends it if
    this test is killed before its own clean-up can run."""
    try:
        ctypes.CDLL("libc.so.6", use_errno=True).prctl(1, signal.SIGKILL)  # PR_SET_PDEATHSIG
    except OSError:
        pass


class Cluster:
    def __init__(self, work):
        self.work = work
        self.processes = []
        self.address = None
        self.env = dict(os.environ, DASK_CONFIG=os.path.join(work, "config"),
                        DASK_TEMPORARY_DIRECTORY=os.path.join(work, "tmp"),
                        TMPDIR=os.path.join(work, "tmp"))
        os.makedirs(os.path.join(work, "tmp"))

    def spawn(self, name, argv):
        log = open(os.path.join(self.work, name + ".log"), "wb")
        self.processes.append((name, subprocess.Popen(
            argv, cwd=self.work, env=self.env, stdin=subprocess.DEVNULL, stdout=log,
            stderr=subprocess.STDOUT, start_new_session=True, preexec_fn=die_with_parent)))
        log.close()

    def log(self, name):
        with open(os.path.join(self.work, name + ".log"), errors="replace") as f:
            return f.read()[-3000:]

    def start(self, dask):
        scheduler_file = os.path.join(self.work, "scheduler.json")
        # Port 0: a free port, as is every other port of the cluster's. The
        # dashboard's HTTP server listens on every address unless told not to.
        self.spawn("scheduler", [dask, "scheduler", "--host", "127.0.0.1", "--port", "0",
                                 "--dashboard-address", "127.0.0.1:0",
                                 "--scheduler-file", scheduler_file, "--idle-timeout", "600s"])
        deadline = time.monotonic() + START_SECONDS
        while not self.address:
            if self.processes[0][1].poll() is not None or time.monotonic() > deadline:
                raise RuntimeError("the scheduler did not start:\n" + self.log("scheduler"))
            try:
                with open(scheduler_file) as f:
                    self.address = json.load(f)["address"]
            except (OSError, ValueError, KeyError):
                time.sleep(0.2)
        for name in ("worker1", "worker2"):
            self.spawn(name, [dask, "worker", self.address, "--host", "127.0.0.1",
                              "--dashboard-address", "127.0.0.1:0", "--nthreads", "1",
                              "--name", name, "--local-directory",
                              os.path.join(self.work, name), "--death-timeout", "60"])

        from distributed import Client

        # A client closing on a busy machine may leave a timed-out future
        # that asyncio reports as an error; it is none.
        logging.getLogger("asyncio").setLevel(logging.CRITICAL)
        with Client(self.address, timeout="30s") as client:
            try:
                client.wait_for_workers(2, timeout=max(1, deadline - time.monotonic()))
            except (TimeoutError, OSError) as error:
                raise RuntimeError(f"two workers did not register ({error}):\n"
                                   + self.log("worker1") + self.log("worker2")) from error

    def listening(self):
        """Every address that the cluster's processes listen on."""
        import psutil

        addresses = []
        for _, process in self.processes:
            root = psutil.Process(process.pid)
            for each in [root, *root.children(recursive=True)]:
                addresses += [c.laddr for c in each.connections(kind="inet")
                              if c.status == psutil.CONN_LISTEN]
        return addresses

    def stop(self):
        """TERM to every process group, KILL to those still there after a
        bounded wait; says which were left, if any."""
        groups = [(name, p) for name, p in self.processes if p.poll() is None]
        for _, process in reversed(groups):
            signal_group(process.pid, signal.SIGTERM)
        deadline = time.monotonic() + STOP_SECONDS
        for _, process in groups:
            try:
                process.wait(timeout=max(0.1, deadline - time.monotonic()))
            except subprocess.TimeoutExpired:
                pass
        stubborn = []
        for name, process in self.processes:
            # A group is gone when no process of it is left, the nanny's
            # worker included.
            while group_alive(process.pid) and time.monotonic() < deadline:
                time.sleep(0.1)
            if group_alive(process.pid):
                stubborn.append(name)
                signal_group(process.pid, signal.SIGKILL)
            try:
                process.wait(timeout=STOP_SECONDS)
            except subprocess.TimeoutExpired:
                pass
        return stubborn


def signal_group(pgid, number):
    try:
        os.killpg(pgid, number)
    except (ProcessLookupError, PermissionError):
        pass


def group_alive(pgid):
    try:
        os.killpg(pgid, 0)
        return True
    except ProcessLookupError:
        return False


def first_difference(one, many):
    a, b = one.splitlines(keepends=True), many.splitlines(keepends=True)
    for number, (x, y) in enumerate(zip(a, b), 1):
        if x != y:
            return f"line {number}: {x!r} from one process, {y!r} from the cluster"
    return f"{len(a)} lines from one process, {len(b)} from the cluster"


def main():
    if len(sys.argv) < 4:
        print("usage: dask_test.py IPCONV MAKE_ROWS IPCONV_DASK [LINES]", file=sys.stderr)
        return 2
    ipconv, make_rows, recipe = (os.path.abspath(a) for a in sys.argv[1:4])
    lines = int(sys.argv[4]) if len(sys.argv) > 4 else 200000
    dask = shutil.which("dask")
    missing = [m for m in ("distributed", "psutil") if importlib.util.find_spec(m) is None]
    if missing:
        print(f"Dask's distributed scheduler is not installed (no {', '.join(missing)}): skipped")
        return 77
    if not dask:
        print("the dask program is not installed: skipped")
        return 77

    # TERM (ctest's or a user's) and hang-ups leave through the finally below.
    for number in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
        signal.signal(number, lambda n, _: sys.exit(128 + n))

    work = tempfile.mkdtemp(prefix="ipconv-dask-test-")
    cluster = Cluster(work)
    failures = []
    try:
        # Files of other sizes, so that partitions end at file ends too; a
        # block size that cuts them into a few dozen partitions.
        logs, prefixes = [], []
        for number, share in enumerate((1.0, 0.5, 0.2)):
            count = max(1, int(lines * share)) + number
            for kind, files in (("values", logs), ("prefixes", prefixes)):
                path = os.path.join(work, f"{kind}{number}")
                with open(path, "wb") as out:
                    subprocess.run([make_rows, kind, str(count), str(20261217 + 2 * number)],
                                   stdout=out, check=True, timeout=RUN_SECONDS)
                files.append(path)
        # An empty file among them gives no partition, or one over no line.
        empty = os.path.join(work, "empty")
        open(empty, "wb").close()
        logs.insert(1, empty)
        blocksize = max(16384, sum(os.path.getsize(p) for p in logs) // 30)

        # A tagged list of networks of both families, some of them wide
        # enough that a good share of the lines is selected.
        rng = random.Random(20261217)
        listed = os.path.join(work, "networks.list")
        with open(listed, "w") as out:
            out.write("# seeded networks\n")
            for i in range(300):
                length = rng.randrange(4, 25)
                bits = rng.getrandbits(32) >> (32 - length) << (32 - length)
                out.write(f"{bits >> 24}.{bits >> 16 & 255}.{bits >> 8 & 255}.{bits & 255}/{length}"
                          f" tag-{i % 7}\n")
            out.write("2001:db8::/40 documentation\n2002::/16 six-to-four\n")

        cluster.start(dask)
        wrong = [a for a in cluster.listening() if a.ip != "127.0.0.1"]
        if wrong:
            failures.append(f"the cluster listens beyond 127.0.0.1: {wrong}")

        def one_process(files, argv):
            data = b"".join(open(p, "rb").read() for p in files)
            return subprocess.run([ipconv, *argv], input=data, capture_output=True,
                                  timeout=RUN_SECONDS)

        def on_cluster(files, argv, ipconv_path=ipconv, split_every=None):
            options = ["--scheduler", cluster.address, "--ipconv", ipconv_path,
                       "--blocksize", str(blocksize), "--verbose"]
            if split_every:
                options += ["--split-every", str(split_every)]
            for path in files:
                options += ["--input", path]
            done = subprocess.run([sys.executable, recipe, *options, *argv],
                                  stdin=subprocess.DEVNULL, capture_output=True, timeout=RUN_SECONDS, env=cluster.env,
                                  preexec_fn=die_with_parent)
            # ipconv's diagnostics, and the recipe's own report; Dask may
            # add lines of its own logging (a busy machine's slow answers).
            lines = done.stderr.splitlines(keepends=True)
            diagnostics = b"".join(l for l in lines if l.startswith(b"ipconv: "))
            report = [l for l in lines if l.startswith(b"ipconv-dask: ")] or [b""]
            return done, diagnostics, report[-1].decode(errors="replace")

        # NAME, the files, ipconv's arguments, the status one process gives.
        cases = [
            ("ipv4-to-decimal", logs, ["5"], 1),
            ("ipv6-to-binary --null", logs, ["ipv6-to-binary", "--null", "\\N", "-q"], 0),
            ("anonymize", logs, ["anonymize", "--ipv4", "16", "--ipv6", "32"], 0),
            ("match --tag", logs, ["match", "--tag", "-f", listed], 0),
            ("match -v", logs, ["match", "-v", "-f", listed], 0),
            ("aggregate", prefixes, ["aggregate"], 0),
        ]
        for name, files, argv, status in cases:
            one = one_process(files, argv)
            # Three outputs merged a run: with a few dozen partitions, a tree
            # of three levels and more.
            many, diagnostics, report = on_cluster(files, argv, split_every=3)
            if one.returncode != status or many.returncode != status:
                failures.append(f"{name}: status {one.returncode} in one process, "
                                f"{many.returncode} on the cluster, wanted {status}:\n"
                                f"{many.stderr.decode(errors='replace')[-2000:]}")
            if many.stdout != one.stdout:
                failures.append(f"{name}: standard output differs, "
                                + first_difference(one.stdout, many.stdout))
            if diagnostics != one.stderr:
                failures.append(f"{name}: diagnostics differ, "
                                + first_difference(one.stderr, diagnostics))
            if len(one.stdout) < 10000:
                failures.append(f"{name}: {len(one.stdout)} bytes of output: too few to tell")
            found = re.match(r"ipconv-dask: (\d+) partitions on (\d+) workers", report)
            if not found or int(found[1]) < 10 or int(found[2]) != 2:
                failures.append(f"{name}: wanted 10 partitions or more on both workers: "
                                f"{report.strip()}")

        # Failures on the workers come back to the client as one process's.
        one = one_process(logs[2:], ["match", "-f", os.path.join(work, "missing.list")])
        many, diagnostics, _ = on_cluster(logs[2:], ["match", "-f",
                                                     os.path.join(work, "missing.list")])
        if one.returncode != 2 or many.returncode != 2 or diagnostics != one.stderr:
            failures.append(f"a missing list: status {one.returncode} and {one.stderr!r} from "
                            f"one process, {many.returncode} and {many.stderr!r} on the cluster")
        # Nothing to read: match selects nothing, status 1, as one process.
        many, _, _ = on_cluster([empty], ["match", "-f", listed])
        if many.returncode != 1 or many.stdout:
            failures.append(f"match over an empty file: status {many.returncode}, "
                            f"{len(many.stdout)} bytes out")
        many, _, _ = on_cluster(logs[2:], ["5"], ipconv_path=os.path.join(work, "no-ipconv"))
        if many.returncode != 2 or b"cannot run" not in many.stderr:
            failures.append(f"no ipconv on the workers: status {many.returncode}, "
                            f"{many.stderr.decode(errors='replace')[-500:]}")
    except (RuntimeError, OSError, subprocess.SubprocessError) as error:
        failures.append(f"{type(error).__name__}: {error}")
    finally:
        stubborn = cluster.stop()
        if stubborn:
            failures.append(f"still running after TERM, killed: {', '.join(stubborn)}")
        shutil.rmtree(work, ignore_errors=True)

    for failure in failures:
        print(failure)
    if not failures:
        print("dask: every run on the cluster gave one process's output and status")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
