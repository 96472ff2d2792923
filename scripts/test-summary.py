#!/usr/bin/env python3
"""Counts the test cases of one CTest run: prints "<passed> <failed>".

Usage: test-summary.py <build tree> <CTest JUnit file> <ctest exit status>

A CTest test that runs GoogleTest counts as its cases, read from the XML file GoogleTest
wrote for it (the native tree has one CTest test per case, the Windows tree one per
executable, so only the cases count alike in both). Any other test (e2e scripts, fuzz
replays, cross-checks) counts once, by CTest's verdict. Fixture steps (a server started
or stopped for other tests) are left out. A failure is never lost: a runner that fails
without a failed case in its file, a test that did not run, or a run with no count at
all adds one.
"""
import json
import os
import subprocess
import sys
import xml.etree.ElementTree as ET


def ctest_tests(tree):
    listing = subprocess.run(["ctest", "--show-only=json-v1"], cwd=tree, capture_output=True, text=True, check=True)
    return json.loads(listing.stdout)["tests"]


def properties(test):
    return {p["name"]: p["value"] for p in test.get("properties", [])}


def gtest_file(test, props):
    """Where GoogleTest writes the results of this CTest test, if it runs GoogleTest."""
    folder = props.get("WORKING_DIRECTORY", "")
    command = test.get("command", [])
    for arg in command:
        if arg.startswith("--gtest_output=xml:"):
            return os.path.join(folder, arg[len("--gtest_output=xml:"):])
    for setting in props.get("ENVIRONMENT", []):
        if setting.startswith("GTEST_OUTPUT=xml:"):
            return os.path.join(folder, setting[len("GTEST_OUTPUT=xml:"):])
    # Otherwise GTEST_OUTPUT=xml:gtest-results/ from scripts/test.sh: named after the program.
    for arg in command:
        name = os.path.basename(arg).removesuffix(".exe")
        candidate = os.path.join(folder, "gtest-results", name + ".xml")
        if name and os.path.isfile(candidate):
            return candidate
    return None


def case_counts(path):
    """(passed, failed) from a GoogleTest XML file; None when it is missing or unreadable."""
    try:
        root = ET.parse(path).getroot()
    except (OSError, ET.ParseError):
        return None
    passed = failed = 0
    for case in root.iter("testcase"):
        if case.find("failure") is not None:
            failed += 1
        elif case.get("status") == "run" and case.get("result", "completed") == "completed":
            passed += 1
    return passed, failed


def ctest_statuses(junit):
    return {case.get("name"): case.get("status") for case in ET.parse(junit).getroot().iter("testcase")}


def main():
    tree, junit, exit_status = sys.argv[1], sys.argv[2], int(sys.argv[3])
    statuses = ctest_statuses(junit)
    passed = failed = 0
    for test in ctest_tests(tree):
        props = properties(test)
        if "FIXTURES_SETUP" in props or "FIXTURES_CLEANUP" in props:
            continue
        status = statuses.get(test["name"], "notrun")
        if status == "disabled":
            continue
        path = gtest_file(test, props)
        counts = case_counts(path) if path else None
        if counts:
            passed += counts[0]
            failed += counts[1]
            failed += status == "fail" and counts[1] == 0
        elif status == "run":
            passed += 1
        else:
            failed += 1
    if exit_status != 0 and failed == 0:
        failed = 1
    if passed + failed == 0:
        failed = 1
    print(passed, failed)


if __name__ == "__main__":
    try:
        main()
    except Exception as error:  # a broken run must still come out as a failure
        print(f"test-summary: {error}", file=sys.stderr)
        print(0, 1)
