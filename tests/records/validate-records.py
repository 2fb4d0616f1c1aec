#!/usr/bin/python3
"""Validates vorlix-cli's records against the record's JSON Schema (draft 2020-12).

Usage: validate-records.py SCHEMA RECORD...
Checks the schema itself first, then each record; prints one line per problem, naming the file
and the place in it, and exits 1 when any record (or the schema) does not hold, else 0.
"""

import json
import sys

import jsonschema


def main(arguments):
    if len(arguments) < 1:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    with open(arguments[0], encoding="utf-8") as file:
        schema = json.load(file)
    validator_class = jsonschema.Draft202012Validator
    validator_class.check_schema(schema)
    validator = validator_class(schema, format_checker=validator_class.FORMAT_CHECKER
                                if hasattr(validator_class, "FORMAT_CHECKER") else jsonschema.FormatChecker())
    failed = False
    for path in arguments[1:]:
        try:
            with open(path, encoding="utf-8") as file:
                record = json.load(file)
        except (OSError, ValueError) as error:
            print(f"{path}: not JSON: {error}")
            failed = True
            continue
        for error in sorted(validator.iter_errors(record), key=lambda e: list(e.absolute_path)):
            place = "/".join(str(step) for step in error.absolute_path) or "(record)"
            print(f"{path}: {place}: {error.message}")
            failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
