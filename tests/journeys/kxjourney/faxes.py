"""Fax pages for the far end to send: a multi-page TIFF in CCITT Group 4 at fine resolution, each
page numbered in large print, made with ImageMagick (which the screenshots use too)."""

import subprocess


def fax_pages(path, count):
    """Writes a fax of count pages to path; the path."""
    pages = []
    for page in range(1, count + 1):
        pages += ["(", "-size", "1728x1100", "xc:white", "-pointsize", "96", "-draw",
                  f"text 200,300 'Page {page}'", ")"]
    subprocess.run(["convert", *pages, "-monochrome", "-compress", "Group4", "-units",
                    "PixelsPerInch", "-density", "204x196", path], check=True, capture_output=True)
    return path
