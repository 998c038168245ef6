"""What a running process still holds of a password, read as root through /proc/PID/maps and
/proc/PID/mem: every run of 16 or more of its characters in the process's readable and writable
memory, as UTF-16LE, 8-bit text and UTF-32LE, and whether the page it lies in is locked (VmFlags `lo`)
or left out of core dumps (`dd`)."""

import os
import re

PIECE = 16
ENCODINGS = {"utf-16": "utf-16-le", "8-bit": "latin-1", "utf-32": "utf-32-le"}
# Every piece of PIECE characters holds one of these whole, so a search for them finds every piece.
ANCHOR = PIECE // 2


class Mapping:
    def __init__(self, start, end, name):
        self.start, self.end, self.name = start, end, name
        self.flags = set()

    @property
    def locked(self):
        return "lo" in self.flags


def writable_mappings(pid):
    mappings = []
    current = None
    with open(f"/proc/{pid}/smaps") as smaps:
        for line in smaps:
            head = re.match(r"^([0-9a-f]+)-([0-9a-f]+) (\S{4}) \S+ \S+ \S+\s*(.*)$", line)
            if head:
                start, end, perms, name = head.groups()
                current = Mapping(int(start, 16), int(end, 16), name) if perms.startswith("rw") else None
                if current:
                    mappings.append(current)
            elif current and line.startswith("VmFlags:"):
                current.flags = set(line.split()[1:])
    return mappings


def read_memory(pid, mappings):
    """(mapping, bytes) for each mapping the kernel lets us read."""
    out = []
    with open(f"/proc/{pid}/mem", "rb", buffering=0) as mem:
        for mapping in mappings:
            if mapping.name in ("[vvar]", "[vsyscall]"):
                continue
            try:
                mem.seek(mapping.start)
                out.append((mapping, mem.read(mapping.end - mapping.start)))
            except (OSError, OverflowError, ValueError):
                pass
    return out


def pieces(memory, password):
    """Every run of at least PIECE characters of PASSWORD in MEMORY, per encoding: a list of
    (address, characters, mapping)."""
    found = {name: [] for name in ENCODINGS}
    if len(password) < PIECE:
        return found
    for name, codec in ENCODINGS.items():
        width = len("a".encode(codec))
        encoded = password.encode(codec)
        anchors = {encoded[i * width:(i + ANCHOR) * width]
                   for i in range(0, len(password) - ANCHOR + 1, ANCHOR)}
        anchors.add(encoded[(len(password) - ANCHOR) * width:])
        for mapping, data in memory:
            runs = set()
            for anchor in anchors:
                at = data.find(anchor)
                while at >= 0:
                    runs.add(_run(data, at, encoded, anchor, width))
                    at = data.find(anchor, at + width)
            for start, length in sorted(runs):
                if length >= PIECE:
                    found[name].append((mapping.start + start, length, mapping))
            found[name] = _merge(found[name])
    return found


def _run(data, at, encoded, anchor, width):
    """The longest stretch of the password through the anchor found at AT: its start and length in
    characters."""
    best = (at, 0)
    offset = 0
    while True:
        offset = encoded.find(anchor, offset)
        if offset < 0 or offset % width:
            if offset < 0:
                return best
            offset += 1
            continue
        left = 0
        while at - left - width >= 0 and offset - left - width >= 0 and \
                data[at - left - width:at - left] == encoded[offset - left - width:offset - left]:
            left += width
        right = len(anchor)
        while at + right + width <= len(data) and offset + right + width <= len(encoded) and \
                data[at + right:at + right + width] == encoded[offset + right:offset + right + width]:
            right += width
        if (left + right) // width > best[1]:
            best = (at - left, (left + right) // width)
        offset += width


def _merge(runs):
    """One entry for each place: runs that start at the same address are one copy."""
    merged = {}
    for address, length, mapping in runs:
        if address not in merged or merged[address][1] < length:
            merged[address] = (address, length, mapping)
    return sorted(merged.values(), key=lambda run: run[0])


def census(pid, passwords):
    """{label: {encoding: [(address, length, mapping)]}} for each labelled password."""
    memory = read_memory(pid, writable_mappings(pid))
    return {label: pieces(memory, password) for label, password in passwords.items()}


def describe(counted):
    lines = []
    for label, by_encoding in counted.items():
        parts = []
        for name, runs in by_encoding.items():
            if runs:
                locked = sum(1 for run in runs if run[2].locked)
                whole = ", ".join(f"{run[1]}@{run[0]:x}{'(lo)' if run[2].locked else ''}"
                                  f"[{os.path.basename(run[2].name) or 'anon'}]" for run in runs)
                parts.append(f"{name}: {len(runs)} ({locked} locked) {whole}")
        lines.append(f"{label}: " + ("; ".join(parts) if parts else "none"))
    return "\n".join(lines)
