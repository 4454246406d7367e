#!/usr/bin/env python3
"""Checks that every #include "folder/..." between the project's folders follows the layers.

Each folder may include only the folders listed for it (and itself). A folder's subfolders
inherit its row unless they have their own. An edge that runs back up the layers (the SDK
including the tool, access including discovery) fails with the file and line.

Usage: check-layers.py SOURCE_DIR            exit 0 when clean, 1 with the offending lines
"""
import os
import re
import sys

# Lower layers first. tests/, bench/ and tools/ may include anything.
# A ui/ folder holds the widgets of the folder above it and has its own row: only the window's
# folders (ui/ folders, config/editor, app) may include it, never a core folder.
ALLOWED = {
    "platform": [],
    "resources": ["platform"],
    "sdk/netsdk": ["platform"],
    "sdk/onvif": ["platform"],
    "sdk/player": ["platform", "sdk/netsdk"],
    "sdk/remotecfg": ["platform", "sdk/netsdk"],
    "firmware": ["platform"],
    "labels": ["platform", "resources"],
    "labels/ui": ["platform", "resources"],
    "settings": ["platform"],
    "device": ["sdk/netsdk"],
    "camsim": ["platform", "sdk/netsdk", "firmware", "settings"],
    "access": ["platform", "resources", "sdk/netsdk", "device"],
    "discovery": ["platform", "resources", "sdk/netsdk", "sdk/onvif", "device", "access"],
    "discovery/ui": ["platform", "resources", "sdk/netsdk", "device", "access"],
    "config": ["platform", "resources", "sdk/netsdk", "sdk/onvif", "device", "access", "discovery", "settings"],
    "config/editor": ["platform", "resources", "settings"],
    "batch": ["platform", "resources", "sdk/netsdk", "sdk/onvif", "device", "access", "discovery", "settings",
              "config"],
    "batch/ui": ["platform", "resources", "sdk/netsdk", "device", "access", "discovery", "settings", "config"],
    "firmware/upgrade": ["platform", "resources", "sdk/netsdk", "sdk/onvif", "device", "access", "discovery", "settings",
                         "batch", "firmware"],
    "video": ["platform", "resources", "sdk/netsdk", "sdk/onvif", "sdk/player", "device", "access", "discovery",
              "settings", "config"],
    "video/ui": ["platform", "resources", "sdk/netsdk", "sdk/player", "device", "access", "discovery", "settings",
                 "config"],
    "remote": ["platform", "resources", "sdk/netsdk", "sdk/remotecfg", "device", "access", "discovery"],
    "remote/ui": ["platform", "resources", "sdk/netsdk", "sdk/remotecfg", "device", "access", "discovery"],
    "core": ["platform", "resources", "sdk/netsdk", "firmware", "firmware/upgrade", "labels", "settings", "device",
             "access", "discovery", "config", "batch", "video"],
    "cli": ["platform", "resources", "sdk/netsdk", "settings", "device", "access", "discovery", "config", "batch",
            "firmware/upgrade", "video", "labels", "core"],
    "app": ["platform", "resources", "sdk/netsdk", "sdk/player", "sdk/remotecfg", "firmware", "firmware/upgrade", "labels",
            "settings", "device", "access", "discovery", "config", "batch", "video", "remote", "core",
            "labels/ui", "discovery/ui", "batch/ui", "video/ui", "remote/ui", "config/editor"],
}
# The window's folders: widgets live only here. No other row may list one of them.
WINDOW = {folder for folder in ALLOWED if folder.endswith("/ui")} | {"config/editor", "app"}
FREE = ("tests", "bench", "tools", "build")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def folder_of(path, folders):
    """The longest listed folder that contains `path` (a path relative to the root)."""
    best = None
    for folder in folders:
        if path == folder or path.startswith(folder + "/"):
            if best is None or len(folder) > len(best):
                best = folder
    return best


def main(root):
    folders = list(ALLOWED)
    faults = [f"scripts/check-layers.py: {folder} is no window folder and must not list {target}"
              for folder, allowed in ALLOWED.items() if folder not in WINDOW
              for target in allowed if target in WINDOW]
    for directory, subdirs, files in os.walk(root):
        rel_dir = os.path.relpath(directory, root)
        if rel_dir == ".":
            subdirs[:] = [d for d in subdirs if not d.startswith(".") and d not in FREE and not d.startswith("build")]
            continue
        for name in files:
            if not name.endswith((".h", ".cpp", ".c")):
                continue
            rel = os.path.join(rel_dir, name)
            source = folder_of(rel, folders)
            if source is None:
                continue
            with open(os.path.join(directory, name), encoding="utf-8", errors="replace") as text:
                for number, line in enumerate(text, 1):
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    target = folder_of(match.group(1), folders)
                    if target is None or target == source:
                        continue
                    # A subfolder may include its parent folder's files (firmware/upgrade -> firmware).
                    allowed = ALLOWED[source]
                    if target not in allowed and not source.startswith(target + "/"):
                        faults.append(f"{rel}:{number}: {source} must not include {match.group(1)}")
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} include(s) against the layers (scripts/check-layers.py)")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
