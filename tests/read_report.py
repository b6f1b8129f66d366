#!/usr/bin/env python3
"""Reads a report of glimmerbox --check in one of its formats back, finding by finding,
against the text report of the same run, and checks the format's own rules on the way.

Usage: read_report.py FORMAT REPORT TEXT_REPORT VERSION KINDS WARNING_KINDS FOLDER...
KINDS and WARNING_KINDS are comma-separated; FOLDER... are the folders as given, absolute.
Prints "N findings agree" and exits 0, or names the first difference and exits 1.
"""
import json
import os
import re
import sys
import urllib.parse


class Disagreement(Exception):
    pass


def expect(condition, message):
    if not condition:
        raise Disagreement(message)


def unescaped(text):
    """The bytes a path or detail of the text report stands for."""
    out = bytearray()
    i = 0
    while i < len(text):
        c = text[i]
        if c != "\\":
            out += c.encode("utf-8")
            i += 1
            continue
        code = text[i + 1]
        if code == "x":
            out.append(int(text[i + 2:i + 4], 16))
            i += 4
        elif code == "u":
            out += chr(int(text[i + 2:i + 6], 16)).encode("utf-8")
            i += 6
        else:
            out += {"\\": b"\\", "t": b"\t", "n": b"\n", "r": b"\r"}[code]
            i += 2
    return bytes(out)


def text_findings(data):
    findings = []
    for line in data.decode("utf-8").split("\n")[:-1]:
        fields = line.split("\t")
        expect(len(fields) == 3, "a text line without three fields: %r" % line)
        findings.append(tuple(fields))
    return findings


def no_duplicate_keys(pairs):
    keys = [key for key, _ in pairs]
    expect(len(keys) == len(set(keys)), "a key given twice: %r" % keys)
    return dict(pairs)


def parse_json(text):
    return json.loads(text, object_pairs_hook=no_duplicate_keys)


def json_findings(data, _context):
    text = data.decode("utf-8")
    expect(text == "" or text.endswith("\n"), "the last line has no line end")
    findings = []
    for line in text.split("\n")[:-1]:
        expect(line.startswith("{") and line.endswith("}"), "not one object on the line: %r" % line)
        pairs = json.loads(line, object_pairs_hook=lambda p: p)
        keys = [key for key, _ in pairs]
        # a clash names every file it concerns and its icons beside its detail
        expect(keys == ["kind", "path", "detail"] or
               (keys == ["kind", "path", "detail", "files", "icons"] and pairs[0][1] == "clash"),
               "the keys of %r" % line)
        expect(all(isinstance(value, str) for _, value in pairs[:3]), "a value that is no string: %r" % line)
        findings.append(tuple(value for _, value in pairs[:3]))
    return findings


GITHUB_CODES = {"%25": "%", "%0D": "\r", "%0A": "\n", "%3A": ":", "%2C": ","}


def github_unescaped(text, codes):
    expect(re.fullmatch(r"(?:[^%]|%(?:" + "|".join(c[1:] for c in codes) + "))*", text, re.S),
           "a %% that is no escape in %r" % text)
    return re.sub("|".join(codes), lambda m: GITHUB_CODES[m.group(0)], text)


def github_findings(data, context):
    # file= holds the path's own bytes, which need not be UTF-8
    text = data.decode("utf-8", "surrogateescape")
    expect("\r" not in text, "a CR in a workflow command")
    findings = []
    command = re.compile(r"::(error|warning) file=([^,:]*),title=([^,:]*)::(.*)", re.S)
    lines = text.split("\n")[:-1]
    # past the annotations GitHub shows, one notice says how many it leaves out
    if lines and lines[-1].startswith("::notice "):
        expect(re.fullmatch(r"::notice title=glimmerbox::\d+ of the \d+ (errors|warnings).* are not annotated.*",
                            lines[-1]), "not the notice of the annotations left out: %r" % lines[-1])
        lines = lines[:-1]
    for line in lines:
        match = command.fullmatch(line)
        expect(match, "not a workflow command: %r" % line)
        level, path, title, message = match.groups()
        properties = list(GITHUB_CODES)
        data_codes = ["%25", "%0D", "%0A"]
        kind = github_unescaped(title, properties)
        wanted = "warning" if kind in context["warnings"] else "error"
        expect(level == wanted, "%s for %s, where %s is wanted" % (level, kind, wanted))
        message.encode("utf-8")
        findings.append((kind, github_unescaped(path, properties).encode("utf-8", "surrogateescape"),
                         github_unescaped(message, data_codes)))
    return findings


def text_of(node, *keys):
    for key in keys:
        expect(isinstance(node, dict) and key in node, "no %s in %r" % (key, node))
        node = node[key]
    return node


def sarif_rules(driver, context):
    rules = text_of(driver, "rules")
    ids = [text_of(rule, "id") for rule in rules]
    expect(ids == context["kinds"], "the rules %r, not one for each kind %r" % (ids, context["kinds"]))
    for rule in rules:
        for description in ("shortDescription", "fullDescription"):
            expect(isinstance(text_of(rule, description, "text"), str) and text_of(rule, description, "text"),
                   "an empty %s in %r" % (description, rule))
        level = text_of(rule, "defaultConfiguration", "level")
        expect(level == ("warning" if rule["id"] in context["warnings"] else "error"), "the level of %r" % rule)
    return ids


def parent_uri(folder):
    parent = os.path.dirname(os.path.normpath(folder).encode("utf-8", "surrogateescape"))
    return "file://" + urllib.parse.quote_from_bytes(parent.rstrip(b"/") + b"/")


def sarif_location(result, bases, folders):
    locations = text_of(result, "locations")
    expect(isinstance(locations, list) and len(locations) == 1, "not one location: %r" % result)
    artifact = text_of(locations[0], "physicalLocation", "artifactLocation")
    uri, base_id = text_of(artifact, "uri"), text_of(artifact, "uriBaseId")
    expect(re.fullmatch(r"[A-Za-z0-9\-._~/%]+", uri) and not uri.startswith("/") and ":" not in uri,
           "not a relative reference of plain characters: %r" % uri)
    expect(base_id in bases, "an unknown uriBaseId %r" % base_id)
    base = bases[base_id]
    # relative to a folder's parent: the base is the parent of a folder given, and the URI
    # begins with that folder's own name
    expect(any(parent_uri(folder) == base and uri.split("/")[0] ==
               urllib.parse.quote_from_bytes(os.path.basename(os.path.normpath(folder).encode(
                   "utf-8", "surrogateescape")), safe="") for folder in folders),
           "%r is not below the parent of a folder given, %r" % (uri, base))
    return urllib.parse.unquote_to_bytes(base[len("file://"):]) + urllib.parse.unquote_to_bytes(uri)


def sarif_findings(data, context):
    log = parse_json(data.decode("utf-8"))
    expect(text_of(log, "version") == "2.1.0", "not version 2.1.0")
    expect(isinstance(text_of(log, "$schema"), str), "no $schema")
    runs = text_of(log, "runs")
    expect(isinstance(runs, list) and len(runs) == 1, "not one run")
    driver = text_of(runs[0], "tool", "driver")
    expect(text_of(driver, "name") == "glimmerbox", "the tool is %r" % driver.get("name"))
    expect(text_of(driver, "version") == context["version"], "the version is %r" % driver.get("version"))
    ids = sarif_rules(driver, context)
    bases = {}
    for name, location in text_of(runs[0], "originalUriBaseIds").items():
        bases[name] = text_of(location, "uri")
        expect(bases[name].startswith("file:///") and bases[name].endswith("/"), "base %r" % bases[name])
    findings = []
    for result in text_of(runs[0], "results"):
        kind = text_of(result, "ruleId")
        expect(kind in ids, "a ruleId without a rule: %r" % kind)
        expect(ids[text_of(result, "ruleIndex")] == kind, "a ruleIndex of another rule: %r" % result)
        expect(text_of(result, "level") == ("warning" if kind in context["warnings"] else "error"),
               "the level of %r" % result)
        detail = text_of(result, "message", "text")
        expect(isinstance(detail, str), "a message that is no text")
        findings.append((kind, sarif_location(result, bases, context["folders"]), detail))
    return findings


def main():
    format_name, report, text_report, version, kinds, warnings = sys.argv[1:7]
    context = {"version": version, "kinds": kinds.split(","), "warnings": set(warnings.split(",")),
               "folders": sys.argv[7:]}
    with open(report, "rb") as file:
        data = file.read()
    with open(text_report, "rb") as file:
        expected = text_findings(file.read())
    readers = {"json": json_findings, "github": github_findings, "sarif": sarif_findings}
    try:
        got = readers[format_name](data, context)
        if format_name == "sarif":
            # the location is the file itself; the message says the problem in words and
            # ends with the detail as the text writes it
            expected = [(kind, unescaped(path), detail) for kind, path, detail in expected]
            got = [(kind, path, expected_detail if message.endswith(expected_detail) else message)
                   for (kind, path, message), (_, _, expected_detail) in zip(got, expected)]
        if format_name == "github":
            # the errors first, then the advisory kinds, each in the order of the text
            expected = ([finding for finding in expected if finding[0] not in context["warnings"]] +
                        [finding for finding in expected if finding[0] in context["warnings"]])
            # file= is the file itself; the message begins with the path as the text writes
            # it where that reads otherwise
            expected = [(kind, unescaped(path), detail if unescaped(path) == path.encode("utf-8")
                         else path + ": " + detail) for kind, path, detail in expected]
        expect(len(got) == len(expected), "%d findings, where the text has %d" % (len(got), len(expected)))
        for number, (one, other) in enumerate(zip(got, expected), 1):
            expect(one == other, "finding %d is %r, where the text has %r" % (number, one, other))
    except (Disagreement, ValueError, UnicodeDecodeError) as error:
        print("%s: %s" % (format_name, error))
        return 1
    print("%d findings agree" % len(got))
    return 0


if __name__ == "__main__":
    sys.exit(main())
