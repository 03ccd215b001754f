#!/usr/bin/env python3
"""Dumps a DBF table with the independent reader dbfread, one line per live record.

Each line is FIELD=value pairs joined by '|', in the canonical form that dbf_reader_test.cc
builds from our own engine's reading: text as hex of its bytes with trailing blanks and NULs
removed, numbers with 4 decimals ("blank" for an empty N field), dates as yyyymmdd,
logicals as T/F, date-times as yyyymmddhhmmss, memos as hex of their bytes. Fields of types
the comparison does not cover (and the null flags) are left out.
"""
import sys

from dbfread import DBF


def canonical(field, value):
    t = field.type
    if t == 'C':
        return value.encode('latin-1').rstrip(b'\0 ').hex() if value is not None else ''
    if t in 'NF':
        return 'blank' if value is None else '%.4f' % value
    if t in 'IBY':
        return '%.4f' % (value or 0)
    if t == 'D':
        return value.strftime('%Y%m%d') if value else ''
    if t == 'L':
        return 'T' if value else 'F'
    if t == 'T':
        if value is None:
            return ''
        seconds = value.hour * 3600 + value.minute * 60 + value.second
        seconds = min(86399, round(seconds + value.microsecond / 1e6))
        return value.strftime('%Y%m%d') + '%02d%02d%02d' % (
            seconds // 3600, seconds // 60 % 60, seconds % 60)
    if t in 'MGP':
        if value is None:
            return ''
        if isinstance(value, str):
            value = value.encode('latin-1')
        return bytes(value).hex()
    return None


def main():
    table = DBF(sys.argv[1], encoding='latin-1', load=False, ignore_missing_memofile=True,
                char_decode_errors='strict', recfactory=list)
    for record in table:
        parts = []
        for field, (_, value) in zip(table.fields, record):
            text = canonical(field, value)
            if text is not None:
                parts.append('%s=%s' % (field.name, text))
        print('|'.join(parts))


if __name__ == '__main__':
    main()
