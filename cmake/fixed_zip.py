#!/usr/bin/env python3
"""Writes a zip again so that its bytes depend on its contents alone: entries sorted by name, every
one dated EPOCH (seconds, UTC; a zip cannot hold a date before 1980), Unix modes kept, no extra fields.

    fixed_zip.py ZIP EPOCH
"""
import os
import sys
import time
import zipfile


def main():
    path, epoch = sys.argv[1], int(sys.argv[2])
    date = max(time.gmtime(epoch)[:6], (1980, 1, 1, 0, 0, 0))
    with zipfile.ZipFile(path) as old:
        entries = sorted((info.filename, info.external_attr, old.read(info)) for info in old.infolist())
    fixed = path + ".fixed"
    with zipfile.ZipFile(fixed, "w") as new:
        for name, attributes, data in entries:
            info = zipfile.ZipInfo(name, date_time=date)
            info.create_system = 3
            info.external_attr = attributes
            info.compress_type = zipfile.ZIP_STORED if name.endswith("/") else zipfile.ZIP_DEFLATED
            new.writestr(info, data, compresslevel=9)
    os.replace(fixed, path)


if __name__ == "__main__":
    main()
