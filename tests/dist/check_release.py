#!/usr/bin/python3
"""Reads built Windows programs as Windows would and checks what a release must be.

Usage: check_release.py [--release] VERSION uRekko.exe rekko-gif.exe

Both programs: x64; address-space randomisation (with 64-bit addresses, and the relocations
it needs) and no code run from data (DEP); imports from Windows' Known DLLs only, which
Windows never takes from the program's folder (and comctl32.dll, which the manifest
redirects); a version resource whose numbers, shown as the About box shows them, and whose
texts are VERSION. uRekko.exe also: icon group 105 with a picture for each size, each one the
picture make_icon.py draws for that size, and the manifest with exactly its declarations.
--release: stripped (no debug sections) and each below 1 MiB.

Prints what it read; exits 1 with every failed check listed.
"""
import os
import struct
import sys
import xml.etree.ElementTree as ET
import zlib

import pefile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "app",
                                "res"))
import make_icon  # noqa: E402  (the icon's own drawing, to compare with)

# HKLM\SYSTEM\CurrentControlSet\Control\Session Manager\KnownDLLs of Windows 10 and 11 that a
# program of ours could import (ntdll.dll is loaded first in any case).
KNOWN_DLLS = {
    "advapi32.dll", "combase.dll", "comdlg32.dll", "gdi32.dll", "gdiplus.dll", "imagehlp.dll",
    "imm32.dll", "kernel32.dll", "msvcrt.dll", "normaliz.dll", "ole32.dll", "oleaut32.dll",
    "psapi.dll", "rpcrt4.dll", "sechost.dll", "setupapi.dll", "shcore.dll", "shell32.dll",
    "shlwapi.dll", "user32.dll", "ws2_32.dll", "ntdll.dll",
}
MANIFEST_REDIRECTED = {"comctl32.dll"}

ICON_SIZES = {16, 20, 24, 32, 40, 48, 64, 256}
SUPPORTED_OS = {
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  # Windows 7
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",  # Windows 8
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",  # Windows 8.1
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",  # Windows 10 and 11
}
ASM_V1 = "{urn:schemas-microsoft-com:asm.v1}"
ASM_V3 = "{urn:schemas-microsoft-com:asm.v3}"
COMPAT = "{urn:schemas-microsoft-com:compatibility.v1}"
WINDOWS_SETTINGS = "{http://schemas.microsoft.com/SMI/2005/WindowsSettings}"
# Every element of the manifest, as (parent, element): what it declares and nothing else.
MANIFEST_ELEMENTS = {
    ("", ASM_V1 + "assembly"),
    (ASM_V1 + "assembly", ASM_V1 + "assemblyIdentity"),
    (ASM_V1 + "assembly", ASM_V1 + "description"),
    (ASM_V1 + "assembly", COMPAT + "compatibility"),
    (COMPAT + "compatibility", COMPAT + "application"),
    (COMPAT + "application", COMPAT + "supportedOS"),
    (ASM_V1 + "assembly", ASM_V3 + "application"),
    (ASM_V3 + "application", ASM_V3 + "windowsSettings"),
    (ASM_V3 + "windowsSettings", WINDOWS_SETTINGS + "dpiAware"),
    (ASM_V1 + "assembly", ASM_V1 + "dependency"),
    (ASM_V1 + "dependency", ASM_V1 + "dependentAssembly"),
    (ASM_V1 + "dependentAssembly", ASM_V1 + "assemblyIdentity"),
}

MACHINE_AMD64 = 0x8664
RELOCS_STRIPPED = 0x0001
HIGH_ENTROPY_VA = 0x0020
DYNAMIC_BASE = 0x0040
NX_COMPAT = 0x0100
RT_ICON, RT_GROUP_ICON, RT_MANIFEST = 3, 14, 24
ONE_MIB = 1 << 20


class checks:
    def __init__(self, program):
        self.program = program
        self.failed = []

    def expect(self, ok, what):
        if not ok:
            self.failed.append(f"{self.program}: {what}")


def resources(pe, type_id):
    """{id: bytes} of one resource type, first language of each."""
    found = {}
    if not hasattr(pe, "DIRECTORY_ENTRY_RESOURCE"):
        return found
    for kind in pe.DIRECTORY_ENTRY_RESOURCE.entries:
        if kind.id != type_id:
            continue
        for entry in kind.directory.entries:
            data = entry.directory.entries[0].data.struct
            found[entry.id] = pe.get_data(data.OffsetToData, data.Size)
    return found


def section_names(pe, path):
    """Section names; names longer than 8 characters stand in the COFF string table, after
    the symbols, as "/offset"."""
    with open(path, "rb") as f:
        data = f.read()
    strings = pe.FILE_HEADER.PointerToSymbolTable + 18 * pe.FILE_HEADER.NumberOfSymbols
    names = []
    for section in pe.sections:
        name = section.Name.rstrip(b"\0")
        if name.startswith(b"/"):
            start = strings + int(name[1:])
            name = data[start:data.index(b"\0", start)]
        names.append(name.decode())
    return names


def about_box_version(ms, ls):
    parts = [ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF]
    shown = 4 if parts[3] else 3 if parts[2] else 2
    return ".".join(str(p) for p in parts[:shown])


def decode_png(data):
    """Rows from the top of (r, g, b, a) tuples; 8-bit RGBA without row filters only."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "no PNG signature"
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour_type = header[:4]
    assert (depth, colour_type) == (8, 6), "not 8-bit RGBA"
    raw = zlib.decompress(idat)
    stride = 1 + 4 * width
    rows = []
    for y in range(height):
        line = raw[y * stride:(y + 1) * stride]
        assert line[0] == 0, "filtered row"
        rows.append([tuple(line[1 + 4 * x:5 + 4 * x]) for x in range(width)])
    return width, height, rows


def decode_bitmap(data):
    """Rows from the top of (r, g, b, a) tuples; 32-bit icon bitmaps only."""
    size, width, height, _, bits = struct.unpack("<IiiHH", data[:16])
    assert size == 40 and bits == 32 and height == 2 * width, "not a 32-bit icon bitmap"
    pixels = data[40:40 + 4 * width * width]
    rows = []
    for y in range(width):  # bottom-up
        line = pixels[(width - 1 - y) * 4 * width:(width - y) * 4 * width]
        rows.append([(line[4 * x + 2], line[4 * x + 1], line[4 * x], line[4 * x + 3])
                     for x in range(width)])
    return width, width, rows


def check_icons(pe, c):
    groups = resources(pe, RT_GROUP_ICON)
    c.expect(105 in groups, "no icon group 105")
    if 105 not in groups:
        return
    group = groups[105]
    count = struct.unpack("<HHH", group[:6])[2]
    icons = resources(pe, RT_ICON)
    sizes = []
    for i in range(count):
        width, height, _, _, _, bits, _, icon_id = struct.unpack(
            "<BBBBHHIH", group[6 + 14 * i:20 + 14 * i])
        width, height = width or 256, height or 256
        sizes.append(width)
        image = icons.get(icon_id, b"")
        try:
            decode = decode_png if image[:4] == b"\x89PNG" else decode_bitmap
            got_width, got_height, rows = decode(image)
        except (AssertionError, struct.error, zlib.error, TypeError) as e:
            c.expect(False, f"icon {width}: unreadable ({e})")
            continue
        c.expect((got_width, got_height) == (width, height),
                 f"icon {width}: the picture is {got_width} x {got_height}")
        c.expect(rows == make_icon.picture(width),
                 f"icon {width}: not the picture drawn for {width} pixels")
    print(f"  icon group 105: {sorted(sizes)}")
    c.expect(sorted(sizes) == sorted(ICON_SIZES), f"icon sizes {sorted(sizes)}")


def check_manifest(pe, c, version):
    manifests = resources(pe, RT_MANIFEST)
    c.expect(1 in manifests, "no manifest 1")
    if 1 not in manifests:
        return
    root = ET.fromstring(manifests[1])
    elements = {("", root.tag)}
    for parent in root.iter():
        elements |= {(parent.tag, child.tag) for child in parent}
    c.expect(elements == MANIFEST_ELEMENTS,
             f"manifest declares {sorted(elements ^ MANIFEST_ELEMENTS)} beyond or short of "
             "what it should")
    identity = root.find(ASM_V1 + "assemblyIdentity")
    four = ".".join((version.split(".") + ["0", "0"])[:4])
    c.expect(identity is not None and identity.get("version") == four,
             f"assembly version {identity is not None and identity.get('version')}, not {four}")
    dpi = root.find(f"{ASM_V3}application/{ASM_V3}windowsSettings/{WINDOWS_SETTINGS}dpiAware")
    c.expect(dpi is not None and dpi.text == "true/pm", "DPI awareness not true/pm")
    controls = root.find(f"{ASM_V1}dependency/{ASM_V1}dependentAssembly/{ASM_V1}assemblyIdentity")
    c.expect(controls is not None and
             controls.get("name") == "Microsoft.Windows.Common-Controls" and
             controls.get("version") == "6.0.0.0" and
             controls.get("processorArchitecture") == "amd64" and
             controls.get("publicKeyToken") == "6595b64144ccf1df",
             "no dependency on the common controls 6 for amd64")
    systems = {e.get("Id") for e in root.iter(COMPAT + "supportedOS")}
    print(f"  manifest: dpiAware {dpi is not None and dpi.text}, supportedOS {len(systems)}")
    c.expect(systems == SUPPORTED_OS, f"supportedOS {sorted(systems)}")


def check_program(path, version, release):
    name = os.path.basename(path)
    c = checks(name)
    pe = pefile.PE(path)
    size = os.path.getsize(path)
    imports = sorted(entry.dll.decode().lower() for entry in pe.DIRECTORY_ENTRY_IMPORT)
    flags = pe.OPTIONAL_HEADER.DllCharacteristics
    print(f"{name}: {size} bytes, machine 0x{pe.FILE_HEADER.Machine:04x}, "
          f"DllCharacteristics 0x{flags:04x}, image base 0x{pe.OPTIONAL_HEADER.ImageBase:x}")
    print(f"  imports: {', '.join(imports)}")

    c.expect(pe.FILE_HEADER.Machine == MACHINE_AMD64, "not x64")
    for flag, what in ((DYNAMIC_BASE, "ASLR"), (HIGH_ENTROPY_VA, "high-entropy ASLR"),
                       (NX_COMPAT, "DEP")):
        c.expect(flags & flag, f"no {what} flag")
    relocations = pe.OPTIONAL_HEADER.DATA_DIRECTORY[
        pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_BASERELOC"]]
    c.expect(not pe.FILE_HEADER.Characteristics & RELOCS_STRIPPED and relocations.Size > 0,
             "no relocations, so it cannot be moved")
    stray = set(imports) - KNOWN_DLLS - MANIFEST_REDIRECTED
    c.expect(not stray, f"imports DLLs Windows may take from its folder: {sorted(stray)}")

    if hasattr(pe, "VS_FIXEDFILEINFO"):
        fixed = pe.VS_FIXEDFILEINFO[0]
        shown = about_box_version(fixed.FileVersionMS, fixed.FileVersionLS)
        strings = {}
        for info in pe.FileInfo[0]:
            for table in getattr(info, "StringTable", []):
                strings.update({k.decode(): v.decode() for k, v in table.entries.items()})
        print(f"  version: {shown}, FileVersion {strings.get('FileVersion')}, "
              f"ProductVersion {strings.get('ProductVersion')}")
        c.expect(shown == version, f"version resource {shown}, not {version}")
        c.expect(strings.get("FileVersion") == version and
                 strings.get("ProductVersion") == version, "version texts differ from the version")
        c.expect(strings.get("OriginalFilename") == name, "OriginalFilename is another program's")
    else:
        c.expect(False, "no version resource")

    if name.lower() == "urekko.exe":
        check_icons(pe, c)
        check_manifest(pe, c, version)
    if release:
        debug = [n for n in section_names(pe, path) if n.startswith(".debug")]
        c.expect(not debug, f"debug sections {debug}")
        c.expect(pe.FILE_HEADER.NumberOfSymbols == 0, "a symbol table")
        c.expect(size < ONE_MIB, f"{size} bytes, not below 1 MiB")
    return c.failed


def main(args):
    release = "--release" in args
    args = [a for a in args if a != "--release"]
    if len(args) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    version, programs = args[0], args[1:]
    failed = []
    for path in programs:
        failed += check_program(path, version, release)
    for failure in failed:
        print("FAIL: " + failure, file=sys.stderr)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
