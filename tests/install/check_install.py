#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Checks of the installed program, as a user's desktop and a Debian machine meet it.

  check_install.py prefix BUILD PREFIX          install the build into PREFIX (the other checks' fixture)
  check_install.py files PREFIX ID PROGRAM      what the desktop reads: entry, icons, metainfo, RUNPATHs
  check_install.py starts PREFIX PROGRAM HIDE.. the program starts from a copy of PREFIX moved elsewhere,
                                                with the folders HIDE (build and source trees) out of reach
  check_install.py window PREFIX ID PROGRAM     on the test display, the window's class is the entry's
  check_install.py package BUILD ID PROGRAM     the .deb: its files, its dependencies, and it runs
"""
import configparser
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ET

ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256, 512)
START_SECONDS = 60  # until the first frame; a sanitizer build on a loaded machine is slow
ALIVE_SECONDS = 3  # then it has to keep running for this long
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print(f"FAIL: {what}", flush=True)
    return ok


def run(args, **kw):
    return subprocess.run(args, capture_output=True, text=True, **kw)


def finish():
    if failures:
        print(f"{len(failures)} check(s) failed")
        sys.exit(1)
    print("all checks passed")


# --- the installed tree -------------------------------------------------------------------------


def install(build, prefix):
    shutil.rmtree(prefix, ignore_errors=True)
    result = run(["cmake", "--install", build, "--prefix", prefix])
    if not check(result.returncode == 0, "cmake --install succeeds"):
        print(result.stdout, result.stderr)


def elf_files(root):
    for folder, _, names in os.walk(root):
        for name in names:
            path = os.path.join(folder, name)
            if os.path.isfile(path) and not os.path.islink(path):
                with open(path, "rb") as f:
                    if f.read(4) == b"\x7fELF":
                        yield path


def runpaths(path):
    out = run(["readelf", "-d", path]).stdout
    return [p for m in re.finditer(r"\((?:RUNPATH|RPATH)\).*\[(.*)\]", out) for p in m.group(1).split(":")]


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n":
        return None
    return struct.unpack(">II", head[16:24])


def desktop_entry(path):
    parser = configparser.ConfigParser(interpolation=None, strict=True)
    parser.optionxform = str  # keys are case-sensitive
    parser.read(path, encoding="utf-8")
    return parser["Desktop Entry"]


def check_files(prefix, app_id, program):
    paths = {
        "program": f"bin/{program}",
        "library": f"lib/{program}/libpellmar_app.so",
        "QML module": f"lib/{program}/qml/Pellmar/qmldir",
        "desktop entry": f"share/applications/{app_id}.desktop",
        "metainfo": f"share/metainfo/{app_id}.metainfo.xml",
        "scalable icon": f"share/icons/hicolor/scalable/apps/{app_id}.svg",
    }
    for what, rel in paths.items():
        check(os.path.isfile(os.path.join(prefix, rel)), f"the {what} is installed at {rel}")
    # Every layer's module is there, each with its type description.
    qml = os.path.join(prefix, f"lib/{program}/qml/Pellmar")
    modules = [f for f, _, names in os.walk(qml) if "qmldir" in names]
    check(len(modules) > 10, f"the QML modules of every layer are installed ({len(modules)} found)")
    for folder in modules:
        check(any(n.endswith(".qmltypes") for n in os.listdir(folder)), f"{folder} has its type description")
    check(not [p for p in os.listdir(qml) if p.endswith(".a")], "no static archive is installed")

    for size in ICON_SIZES:
        png = os.path.join(prefix, f"share/icons/hicolor/{size}x{size}/apps/{app_id}.png")
        if check(os.path.isfile(png), f"the {size} px icon is installed"):
            check(png_size(png) == (size, size), f"the {size} px icon is {size} by {size} ({png_size(png)})")

    # The installed program finds its library, and its plug-in the library, from where they lie.
    for path in elf_files(prefix):
        for entry in runpaths(path):
            check(entry.startswith("$ORIGIN"), f"{os.path.relpath(path, prefix)} searches only beside itself: {entry}")
    program_path = os.path.join(prefix, "bin", program)
    check(f"$ORIGIN/../lib/{program}" in runpaths(program_path), "the program finds its library in lib/")

    entry_path = os.path.join(prefix, paths["desktop entry"])
    result = run(["desktop-file-validate", entry_path])
    check(result.returncode == 0 and not result.stdout.strip(), f"desktop-file-validate: {result.stdout}{result.stderr}")
    meta_path = os.path.join(prefix, paths["metainfo"])
    result = run(["appstreamcli", "validate", "--no-net", "--pedantic", meta_path])
    check(result.returncode == 0, f"appstreamcli validate: {result.stdout}{result.stderr}")

    entry = desktop_entry(entry_path)
    check(entry.get("Exec", "").split()[0] == program, "the entry starts the program")
    check(not re.search(r"%[fFuU]", entry.get("Exec", "")), "the entry passes no files or URLs the program would not read")
    check(entry.get("Icon") == app_id, "the entry's icon is the installed one")
    check(entry.get("StartupWMClass") == program, "the entry's window class is the program's")
    check(entry.get("X-GNOME-UsesNotifications") == "true", "the entry says the app shows notifications")
    categories = entry.get("Categories", "").split(";")
    check("InstantMessaging" in categories and "Network" in categories, "the entry files the app under chat programs")
    for key in ("Name", "GenericName", "Comment"):
        check(entry.get(key), f"the entry has a {key}")

    meta = ET.parse(meta_path).getroot()
    check(meta.findtext("id") == app_id, "the metainfo's id is the app id")
    check(meta.findtext("launchable") == f"{app_id}.desktop", "the metainfo launches the installed entry")
    release = meta.find("releases/release")
    check(release is not None and release.get("version") == os.environ.get("PM_VERSION"), "the release is this version")
    check(release is not None and re.fullmatch(r"\d{4}-\d\d-\d\d", release.get("date", "")), "the release has its date")
    image = meta.find("screenshots/screenshot/image")
    check(image is not None and image.text.endswith("/sign-in.png"), "the screenshot is the sign-in screen")
    check(meta.find("description/p") is not None, "the metainfo describes the app")


# --- starting the program -----------------------------------------------------------------------


def start_program(program_path, env_extra, hide=()):
    """Starts the program in a fresh home: (None once it drew its first view and kept running, else why
    not; what it printed)."""
    home = tempfile.mkdtemp(prefix="pm-install-home-")
    first_frame = os.path.join(home, "first-frame")
    env = dict(os.environ)
    # Its own profile, and no hand-over to another copy that happens to run.
    env.update({"PELLMAR_HOME": home, "PM_FIRST_FRAME_FILE": first_frame, "PELLMAR_SINGLE_INSTANCE_PORT": "0"})
    env.update(env_extra)
    args = [program_path]
    if hide:
        # A private mount namespace where the given folders are empty: the program must not need them.
        mounts = " && ".join(f"mount -t tmpfs none '{h}'" for h in hide)
        ns = ["unshare", "--mount"] if os.geteuid() == 0 else ["unshare", "--user", "--map-root-user", "--mount"]
        args = ns + ["sh", "-c", f'{mounts} && exec "$0"', program_path]
    log_path = os.path.join(home, "output.log")
    with open(log_path, "w") as log:
        proc = subprocess.Popen(args, env=env, stdout=log, stderr=subprocess.STDOUT, start_new_session=True)
    why = None
    try:
        deadline = time.monotonic() + START_SECONDS
        while not os.path.exists(first_frame) and proc.poll() is None and time.monotonic() < deadline:
            time.sleep(0.1)
        if proc.poll() is not None:
            why = f"it ended with {proc.returncode} before its first view"
        elif not os.path.exists(first_frame):
            why = f"no view was drawn within {START_SECONDS} s"
        else:
            time.sleep(ALIVE_SECONDS)
            if proc.poll() is not None:
                why = f"it ended with {proc.returncode} within {ALIVE_SECONDS} s of its first view"
    finally:
        stop(proc)
        with open(log_path, errors="replace") as f:
            output = f.read()
        shutil.rmtree(home, ignore_errors=True)
    return why, output


def stop(proc):
    if proc.poll() is None:
        os.killpg(proc.pid, signal.SIGTERM)
        try:
            proc.wait(20)
        except subprocess.TimeoutExpired:
            os.killpg(proc.pid, signal.SIGKILL)
            proc.wait()


def check_output(output):
    problems = [line for line in output.splitlines()
                if re.search(r"is not installed|module .* not found|qrc:/.*: |Cannot load library|\.qml:\d+", line)]
    check(not problems, "the program reports no missing module or failing view:\n  " + "\n  ".join(problems[:10]))
    check("Pellmar Client started!" in output, "the program logs its start")


def link_or_copy(src, dst):
    try:
        os.link(src, dst)  # the sanitizer build's library is large
    except OSError:
        shutil.copy2(src, dst)


def check_starts(prefix, program, hide):
    # A copy at another path: nothing in the install may name the folder it was installed to.
    moved = os.path.join(tempfile.mkdtemp(prefix="pm-install-moved-"), "elsewhere")
    shutil.copytree(prefix, moved, symlinks=True, copy_function=link_or_copy)
    try:
        why, output = start_program(os.path.join(moved, "bin", program), {"QT_QPA_PLATFORM": "offscreen"}, hide)
        if not check(why is None, f"the moved install starts and runs: {why}"):
            print(output[-4000:])
        check_output(output)
    finally:
        shutil.rmtree(os.path.dirname(moved), ignore_errors=True)


def window_class(display, title, pid):
    """WM_CLASS of the window of that title that the process pid shows; other tests share the display."""
    tree = run(["xwininfo", "-display", display, "-root", "-tree"]).stdout
    for line in tree.splitlines():
        m = re.match(r'\s*(0x[0-9a-f]+) "(.*)":', line)
        if not m or m.group(2) != title:
            continue
        props = run(["xprop", "-display", display, "-id", m.group(1), "_NET_WM_PID", "WM_CLASS"]).stdout
        owner = re.search(r"_NET_WM_PID\(CARDINAL\) = (\d+)", props)
        if owner and int(owner.group(1)) == pid:
            return re.findall(r'"([^"]*)"', props.split("WM_CLASS", 1)[-1]) or None
    return None


def check_window(prefix, app_id, program):
    display = os.environ.get("PM_TEST_DISPLAY")
    if not check(bool(display), "PM_TEST_DISPLAY names the test session's X display"):
        return
    entry = desktop_entry(os.path.join(prefix, f"share/applications/{app_id}.desktop"))
    home = tempfile.mkdtemp(prefix="pm-install-home-")
    env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb", PELLMAR_HOME=home, PELLMAR_SINGLE_INSTANCE_PORT="0")
    proc = subprocess.Popen([os.path.join(prefix, "bin", program)], env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL, start_new_session=True)
    try:
        names = None
        deadline = time.monotonic() + START_SECONDS
        while names is None and proc.poll() is None and time.monotonic() < deadline:
            names = window_class(display, "Pellmar Client", proc.pid)
            time.sleep(0.2)
        if check(names is not None, "the program shows its window on the display"):
            # WM_CLASS holds the instance and the class name; desktops match the class.
            check(names[-1] == entry.get("StartupWMClass"), f"the window's class {names} is the entry's StartupWMClass")
    finally:
        stop(proc)
        shutil.rmtree(home, ignore_errors=True)


# --- the Debian package -------------------------------------------------------------------------


def owners(paths):
    """The package of each file, in one query (usr-merged systems list the /lib form of a /usr/lib path)."""
    forms = {}
    for path in paths:
        forms[path] = path
        forms[path.replace("/usr/lib/", "/lib/", 1)] = path
    found = {}
    for line in run(["dpkg-query", "-S", *forms]).stdout.splitlines():
        packages, _, listed = line.partition(": ")
        if listed in forms:
            found[forms[listed]] = packages.split(",")[0].split(":")[0].strip()
    return found


def needed_packages(root):
    """The Debian packages holding the libraries that the ELF files below root link directly."""
    libs = {}
    for path in elf_files(root):
        needed = re.findall(r"\(NEEDED\).*\[(.*)\]", run(["readelf", "-d", path]).stdout)
        found = dict(re.findall(r"^\s*(\S+) => (/\S+)", run(["ldd", path]).stdout, re.M))
        for name in needed:
            lib = found.get(name)
            if check(lib is not None, f"{name} (needed by {os.path.basename(path)}) is found") and not lib.startswith(root):
                libs.setdefault(os.path.realpath(lib), name)
    packages = {}
    by_path = owners(sorted(libs))
    for lib, name in libs.items():
        if check(lib in by_path, f"{lib} comes from a package"):
            packages.setdefault(by_path[lib], name)
    return packages


def check_package(build, app_id, program):
    out = tempfile.mkdtemp(prefix="pm-install-deb-")
    try:
        result = run(["cpack", "-G", "DEB", "--config", os.path.join(build, "CPackConfig.cmake"), "-B", out,
                      "-D", "CPACK_DEBIAN_COMPRESSION_TYPE=zstd"])
        debs = [f for f in os.listdir(out) if f.endswith(".deb")]
        if not check(result.returncode == 0 and len(debs) == 1, f"cpack builds one .deb: {result.stdout}{result.stderr}"):
            return
        deb = os.path.join(out, debs[0])
        listing = run(["dpkg-deb", "--contents", deb]).stdout
        files = {line.split()[-1].lstrip(".") for line in listing.splitlines() if line.split()}
        for what, path in {
            "program": f"/usr/bin/{program}",
            "library": f"/usr/lib/{program}/libpellmar_app.so",
            "QML module": f"/usr/lib/{program}/qml/Pellmar/qmldir",
            "desktop entry": f"/usr/share/applications/{app_id}.desktop",
            "metainfo": f"/usr/share/metainfo/{app_id}.metainfo.xml",
            "scalable icon": f"/usr/share/icons/hicolor/scalable/apps/{app_id}.svg",
            "512 px icon": f"/usr/share/icons/hicolor/512x512/apps/{app_id}.png",
            "16 px icon": f"/usr/share/icons/hicolor/16x16/apps/{app_id}.png",
        }.items():
            check(path in files, f"the package holds the {what} ({path})")

        fields = run(["dpkg-deb", "--field", deb, "Package", "Depends"]).stdout
        depends = {d.strip() for d in re.search(r"Depends: (.*)", fields).group(1).split(",")}
        root = os.path.join(out, "root")
        check(run(["dpkg-deb", "-x", deb, root]).returncode == 0, "the package unpacks")
        # Every library the program loads comes from a package it depends on. The sanitizer
        # runtimes of the test build are no part of a release.
        for pkg, lib in sorted(needed_packages(root).items()):
            if re.fullmatch(r"lib(asan|ubsan)\d+", pkg):
                continue
            check(pkg in depends, f"the package depends on {pkg}, which holds {lib}")
        why, output = start_program(os.path.join(root, "usr/bin", program), {"QT_QPA_PLATFORM": "offscreen"})
        if not check(why is None, f"the unpacked package starts and runs: {why}"):
            print(output[-4000:])
        check_output(output)
    finally:
        shutil.rmtree(out, ignore_errors=True)


def main(argv):
    command, rest = argv[1], argv[2:]
    if command == "prefix":
        install(*rest)
    elif command == "files":
        check_files(*rest)
    elif command == "starts":
        check_starts(rest[0], rest[1], rest[2:])
    elif command == "window":
        check_window(*rest)
    elif command == "package":
        check_package(*rest)
    else:
        sys.exit(f"unknown check {command}")
    finish()


if __name__ == "__main__":
    main(sys.argv)
