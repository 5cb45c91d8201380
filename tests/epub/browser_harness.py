"""What the EPUB checks against a browser share: reading the PNG files both
sides draw, and headless Chromium run on a local page with a fresh
temporary profile, nothing to load from outside (host names do not
resolve) and a time limit."""
import os
import shutil
import signal
import struct
import subprocess
import sys
import zlib

# The exit status of a check that cannot run here.
SKIPPED = 77


def lectra_pages(lectra_epub, book, width, height, margin, folder):
    """Draws every page of the book with `lectra-epub pages` at the size and
    margins (pixels at 96 dots per inch) into a folder below `folder`; the
    first page of a chapter (from 1) is read with read_png(first_page(...))."""
    pages = os.path.join(folder, "pages")
    subprocess.run([lectra_epub, "pages", book, "--size", "%dx%d" % (width, height),
                    "--margins", "%d,%d" % (margin, margin), "--out", pages],
                   check=True, stdout=subprocess.DEVNULL, timeout=120)
    return pages


def first_page(pages, chapter):
    return os.path.join(pages, "c%04d-p0001.png" % chapter)


def start(usage, what, count=2):
    """The command line's `count` arguments and the browser, or the exit
    status to end with: 2 for a wrong command line, SKIPPED without a
    browser."""
    if len(sys.argv) != count + 1:
        print("usage: " + usage, file=sys.stderr)
        return None, 2
    chromium = find_chromium()
    if not chromium:
        print("skipped: no chromium (Debian package chromium) to compare %s with" % what)
        return None, SKIPPED
    return tuple(sys.argv[1:]) + (chromium,), 0


def find_chromium():
    """The browser to compare with (LECTRA_CHROMIUM, else chromium on the
    path), or None."""
    return os.environ.get("LECTRA_CHROMIUM") or shutil.which("chromium")


def read_png(path):
    """An 8-bit RGB or RGBA PNG, not interlaced, as rows of (r, g, b)."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("%s: not a PNG file" % path)
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace:
        raise ValueError("%s: PNG form %d/%d/%d not read here" % (path, depth, colour, interlace))
    channels = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        if kind == 2:
            line = bytearray((a + b) & 0xFF for a, b in zip(line, previous))
        elif kind != 0:
            for i in range(stride):
                left = line[i - channels] if i >= channels else 0
                up = previous[i]
                corner = previous[i - channels] if i >= channels else 0
                if kind == 1:
                    line[i] = (line[i] + left) & 0xFF
                elif kind == 3:
                    line[i] = (line[i] + (left + up) // 2) & 0xFF
                elif kind == 4:
                    p = left + up - corner
                    pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                    predictor = left if pa <= pb and pa <= pc else (up if pb <= pc else corner)
                    line[i] = (line[i] + predictor) & 0xFF
        rows.append([tuple(line[x * channels:x * channels + 3]) for x in range(width)])
        previous = line
    return rows


def run_chromium(chromium, folder, page, arguments, timeout=90):
    """Runs the browser headless on the local file `page` with a profile in
    `folder` (which the caller removes); its standard output. Fails with the
    end of its messages when it does not succeed."""
    profile = os.path.join(folder, "profile")
    os.makedirs(profile, exist_ok=True)
    command = [chromium, "--headless", "--disable-gpu", "--no-sandbox", "--user-data-dir=" + profile,
               "--no-first-run", "--no-default-browser-check", "--disable-extensions",
               "--disable-background-networking", "--disable-component-update", "--disable-sync",
               "--host-resolver-rules=MAP * ~NOTFOUND", "--disable-dev-shm-usage"] + arguments + ["file://" + page]
    process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                               start_new_session=True, env=dict(os.environ, HOME=folder))
    try:
        out, errors = process.communicate(timeout=timeout)
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        process.communicate()
        raise RuntimeError("chromium did not finish within %d s" % timeout)
    if process.returncode != 0:
        raise RuntimeError("chromium (exit %d):\n%s" % (process.returncode, errors.decode("utf-8", "replace")[-2000:]))
    return out


def screenshot(chromium, folder, page, width, height):
    """The browser's picture of the page in a window of width x height
    pixels, as rows of (r, g, b)."""
    shot = os.path.join(folder, "screenshot.png")
    run_chromium(chromium, folder, page, ["--hide-scrollbars", "--window-size=%d,%d" % (width, height),
                                          "--screenshot=" + shot])
    return read_png(shot)
