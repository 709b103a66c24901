"""Fax pages for the far end to send: a multi-page TIFF in CCITT Group 4 at fine resolution, each
page numbered in large print, made with ImageMagick (which the screenshots use too); and the pages
of a fax file the program stored, read back pel for pel."""

import os
import re
import subprocess
import tempfile


def fax_pages(path, count):
    """Writes a fax of count pages to path; the path."""
    pages = []
    for page in range(1, count + 1):
        pages += ["(", "-size", "1728x1100", "xc:white", "-pointsize", "96", "-draw",
                  f"text 200,300 'Page {page}'", ")"]
    subprocess.run(["convert", *pages, "-monochrome", "-compress", "Group4", "-units",
                    "PixelsPerInch", "-density", "204x196", path], check=True, capture_output=True)
    return path


def pels(path):
    """Every page of a fax file as (width, height, its rows of pels packed as a PBM's)."""
    with tempfile.TemporaryDirectory(prefix="kx-pels-") as folder:
        subprocess.run(["convert", path, os.path.join(folder, "page-%04d.pbm")], check=True,
                       capture_output=True)
        pages = []
        for name in sorted(os.listdir(folder)):
            with open(os.path.join(folder, name), "rb") as page:
                data = page.read()
            # "P4", the width and the height, each ended by one blank (comment lines may stand
            # between them, as ImageMagick writes a TIFF's description); then the pels.
            header = re.match(rb"P4\s(?:#[^\n]*\n\s*)*(\d+)\s(?:#[^\n]*\n\s*)*(\d+)\s", data)
            if not header:
                raise AssertionError(f"{path}: not a fax page to ImageMagick: {data[:60]!r}")
            pages.append((int(header.group(1)), int(header.group(2)), data[header.end():]))
        return pages
