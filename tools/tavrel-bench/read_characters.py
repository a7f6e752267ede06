#!/usr/bin/env python3
"""A plain reader of the character file tdata4.tvl, the baseline the data
command's dump is timed against: one struct.unpack per field (per element of
an array), every record into a dict of its fields.

    read_characters.py TDATA4.TVL LAYOUT.json

LAYOUT.json is what `tavrel-data layout characters --game 2 --json` prints:
where each field lies in a record. Prints the number of records read.
"""
import json
import struct
import sys

SLOT_SIZE = 2900          # every slot of the file
FIRST_CHARACTER = 5800    # the first character's slot, from the file's first byte
FORMATS = {"byte": "<B", "int16": "<h", "int32": "<i", "float32": "<f", "money64": "<q"}


def fields_of(layout):
    fields = []
    for entry in layout["entries"]:
        if entry.get("uncovered"):
            continue
        count = entry["count"]
        step = entry["width"] // count
        if entry["type"] == "text":
            fmt = "<%ds" % step
        else:
            fmt = FORMATS[entry["type"]]
        fields.append((entry["name"], entry["offset"], step, count, fmt, entry["type"] == "text"))
    return fields


def read(data, fields):
    records = []
    for base in range(FIRST_CHARACTER, len(data) - SLOT_SIZE + 1, SLOT_SIZE):
        record = {}
        for name, offset, step, count, fmt, text in fields:
            values = []
            for i in range(count):
                at = base + offset + i * step
                (value,) = struct.unpack(fmt, data[at:at + step])
                values.append(value.decode("cp1252", "replace") if text else value)
            record[name] = values[0] if count == 1 else values
        records.append(record)
    return records


def main():
    with open(sys.argv[2], encoding="utf-8") as f:
        layout = json.load(f)
    with open(sys.argv[1], "rb") as f:
        data = f.read()
    print(len(read(data, fields_of(layout))))


if __name__ == "__main__":
    main()
