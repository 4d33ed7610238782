#!/usr/bin/env python3
"""Writes the page as one file: the styles, the emscripten module (its
WebAssembly already inside it as base64) and the page's script go into
the HTML in place of their markers, so that the file needs nothing beside
it.

Usage: inline.py PAGE.html PAGE.css PAGE.js MODULE.js VERSION OUT.html
"""
import sys


def main(argv):
    if len(argv) != 7:
        sys.exit(__doc__)
    html_path, css_path, js_path, module_path, version, out_path = argv[1:]
    read = lambda path: open(path, encoding="utf-8").read()
    html = read(html_path)
    parts = {
        "/*@STYLE@*/": read(css_path),
        # A script's text ends at the first "</script", whatever the JS
        # around it means; neither source writes one, and this keeps it so.
        "/*@MODULE@*/": read(module_path).replace("</script", "<\\/script"),
        "/*@SCRIPT@*/": read(js_path).replace("</script", "<\\/script"),
    }
    # The version first, so that no @VERSION@ in the sources is touched.
    html = html.replace("@VERSION@", version)
    for marker, text in parts.items():
        if html.count(marker) != 1:
            sys.exit(f"inline.py: {html_path} must hold {marker} once")
        html = html.replace(marker, text)
    with open(out_path, "w", encoding="utf-8") as out:
        out.write(html)


if __name__ == "__main__":
    main(sys.argv)
