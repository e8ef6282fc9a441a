#!/usr/bin/env python3
"""Generates the bus interface C++ from interface descriptions.

    xpbgen.py --out DIR [--reader-table] DESCRIPTION.xpb...

All descriptions of the build are given together: types are resolved and checked across
them. On an error the message names the file and line and nothing is written.
"""

import argparse
import sys

from xpbgen.errors import DescriptionError
from xpbgen.generate import load, render, write


def main(argv):
    arguments = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    arguments.add_argument("--out", required=True, help="root of the generated tree")
    arguments.add_argument("--reader-table", action="store_true",
                           help="also write the table of every public reader")
    arguments.add_argument("descriptions", nargs="+")
    options = arguments.parse_args(argv)
    try:
        rendered = render(load(options.descriptions), options.reader_table)
    except DescriptionError as error:
        print(error, file=sys.stderr)
        return 1
    except OSError as error:
        print("xpbgen: error: %s" % error, file=sys.stderr)
        return 1
    write(rendered, options.out)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
