#!/usr/bin/env python3
"""Start-up benchmark: the client against a bare Qt Quick window, interleaved, under Xvfb.

Each round starts both programs once with a fresh profile and no network service, and reads per run:
the time from exec to the first frame that shows the view (and to the window's first frame at all), resident and proportional memory after the settle time,
CPU used in the settle time, and CPU used while idle over the idle time after it. Prints medians,
spread and the client's figure against the bare window's.

  bench/startup/startup.py --client build/release/bin/pellmar_client \
      --bare build/release/bench/startup/startup_bare [--rounds 7] [--settle 10] [--idle 60] [--bus]
"""
import argparse
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

TICK = os.sysconf("SC_CLK_TCK")


def start_xvfb():
    for n in range(140, 200):
        if os.path.exists(f"/tmp/.X11-unix/X{n}") or os.path.exists(f"/tmp/.X{n}-lock"):
            continue
        proc = subprocess.Popen(["Xvfb", f":{n}", "-screen", "0", "1280x800x24", "-nolisten", "tcp"],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            if os.path.exists(f"/tmp/.X11-unix/X{n}"):
                return proc, f":{n}"
            if proc.poll() is not None:
                break
            time.sleep(0.05)
        proc.kill()
    sys.exit("no Xvfb display could be started")


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    # utime and stime are fields 14 and 15; the split above starts at field 3.
    return (int(fields[11]) + int(fields[12])) / TICK


def memory_mib(pid):
    rss = pss = 0.0
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                rss = int(line.split()[1]) / 1024
    with open(f"/proc/{pid}/smaps_rollup") as f:
        for line in f:
            if line.startswith("Pss:"):
                pss = int(line.split()[1]) / 1024
    return rss, pss


def read_frame(path, started):
    try:
        with open(path) as f:
            text = f.read().strip()
    except OSError:
        return None
    return (int(text) - started) / 1e6 if text else None


def run_once(program, display, settle, idle, keep_bus):
    profile = tempfile.mkdtemp(prefix="pm-startup-")
    frame_file = os.path.join(profile, "first-frame")
    env = {k: v for k, v in os.environ.items() if not k.startswith(("QT_", "XDG_", "DBUS_"))}
    if keep_bus and "DBUS_SESSION_BUS_ADDRESS" in os.environ:
        env["DBUS_SESSION_BUS_ADDRESS"] = os.environ["DBUS_SESSION_BUS_ADDRESS"]
    runtime = os.path.join(profile, "runtime")
    os.mkdir(runtime, 0o700)
    env.update({
        "DISPLAY": display, "QT_QPA_PLATFORM": "xcb", "HOME": profile, "PELLMAR_HOME": os.path.join(profile, "pellmar"),
        "XDG_CONFIG_HOME": os.path.join(profile, "config"), "XDG_DATA_HOME": os.path.join(profile, "data"),
        "XDG_CACHE_HOME": os.path.join(profile, "cache"), "XDG_RUNTIME_DIR": runtime,
        "PM_FIRST_FRAME_FILE": frame_file,
        # No network: nothing answers on loopback port 9, and no proxy is taken from the caller.
        "http_proxy": "http://127.0.0.1:9", "https_proxy": "http://127.0.0.1:9", "no_proxy": "",
    })
    started = time.monotonic_ns()
    proc = subprocess.Popen([program], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        deadline = started + settle * 1_000_000_000
        while time.monotonic_ns() < deadline and proc.poll() is None:
            time.sleep(0.02)
        first_frame_ms = read_frame(frame_file, started)
        # The client also notes its window's first frame, drawn before its view is mounted.
        window_frame_ms = read_frame(frame_file + ".window", started) if os.path.exists(frame_file + ".window") \
            else first_frame_ms
        if proc.poll() is not None:
            raise RuntimeError(f"{program} exited early with {proc.returncode}")
        rss, pss = memory_mib(proc.pid)
        cpu_settle = cpu_seconds(proc.pid)
        time.sleep(idle)
        cpu_idle = cpu_seconds(proc.pid) - cpu_settle
        return {"first_frame_ms": first_frame_ms, "window_frame_ms": window_frame_ms, "rss_mib": rss, "pss_mib": pss, "cpu_settle_s": cpu_settle,
                "cpu_idle_s": cpu_idle}
    finally:
        proc.send_signal(signal.SIGTERM)
        try:
            proc.wait(5)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
        shutil.rmtree(profile, ignore_errors=True)


def summary(values):
    values = [v for v in values if v is not None]
    if not values:
        return None, None, None
    return statistics.median(values), min(values), max(values)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--client", required=True)
    parser.add_argument("--bare", required=True)
    parser.add_argument("--rounds", type=int, default=7)
    parser.add_argument("--settle", type=float, default=10.0, help="seconds before memory and CPU are read")
    parser.add_argument("--idle", type=float, default=60.0, help="seconds of idle CPU measured after that")
    parser.add_argument("--bus", action="store_true", help="keep the caller's session bus")
    parser.add_argument("--display", help="an X display to use instead of a private Xvfb")
    args = parser.parse_args()

    xvfb = None
    display = args.display
    if not display:
        xvfb, display = start_xvfb()
    results = {"bare": [], "client": []}
    try:
        for r in range(args.rounds):
            # Alternating the order keeps a warm page cache from favouring either side.
            order = [("bare", args.bare), ("client", args.client)]
            if r % 2:
                order.reverse()
            for name, program in order:
                run = run_once(program, display, args.settle, args.idle, args.bus)
                results[name].append(run)
                print(f"round {r + 1} {name}: " + ", ".join(
                    f"{k}={v:.3f}" if v is not None else f"{k}=none" for k, v in run.items()), flush=True)
    finally:
        if xvfb:
            xvfb.terminate()
            xvfb.wait()

    print(f"\n{'figure':<24}{'bare median (min-max)':>28}{'client median (min-max)':>30}{'client/bare':>13}")
    medians = {}
    for key, label in [("first_frame_ms", "first frame (ms)"), ("window_frame_ms", "window drawn (ms)"), ("rss_mib", "resident (MiB)"),
                       ("pss_mib", "proportional (MiB)"), ("cpu_settle_s", f"CPU first {args.settle:g} s (s)"),
                       ("cpu_idle_s", f"CPU idle {args.idle:g} s (s)")]:
        b = summary([run[key] for run in results["bare"]])
        c = summary([run[key] for run in results["client"]])
        medians[key] = (b[0], c[0])
        fmt = lambda s: "none" if s[0] is None else f"{s[0]:.2f} ({s[1]:.2f}-{s[2]:.2f})"
        ratio = f"{c[0] / b[0]:.2f}x" if b[0] and c[0] is not None else "-"
        print(f"{label:<24}{fmt(b):>28}{fmt(c):>30}{ratio:>13}")

    frame_b, frame_c = medians["first_frame_ms"]
    rss_b, rss_c = medians["rss_mib"]
    goals = [
        ("first frame <= 1.2x the bare window", frame_b and frame_c is not None and frame_c <= 1.2 * frame_b),
        ("resident <= bare + 20 MiB", rss_c <= rss_b + 20),
        (f"CPU in the first {args.settle:g} s <= 1.0 s", medians["cpu_settle_s"][1] <= 1.0),
        ("idle CPU 0", medians["cpu_idle_s"][1] == 0),
    ]
    print(f"\nresident above the bare window: {rss_c - rss_b:.1f} MiB")
    for text, met in goals:
        print(f"goal {'met' if met else 'MISSED'}: {text}")


if __name__ == "__main__":
    main()
