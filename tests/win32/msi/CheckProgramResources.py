#!/usr/bin/python3
"""Reads a Windows program's resources with pefile, as Explorer and the loader would find them,
and checks its version block, its icon and its application manifest.

  CheckProgramResources.py PROGRAM FILE_NAME VERSION DESCRIPTION PUBLISHER SVG RSVG_CONVERT KIND

The version block must carry VERSION (two or three numbers) in its fixed part and its texts, the
product name Vorlix, DESCRIPTION, PUBLISHER and FILE_NAME, in the one string table that its
Translation value names. The program must hold one icon group, with id 1, in the sizes 16 to
256 pixels: bitmaps of 32 bits with their own alpha below 256, and at 256 the PNG that
RSVG_CONVERT makes of SVG. Its one manifest, with id 1, must ask to run as the invoker, name
Windows 7, 8, 8.1 and 10/11 as supported and be long-path aware; KIND "window" must also ask for
Common Controls 6 and per-monitor (v2) DPI awareness, KIND "console" for neither.
"""

import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

import pefile

ICON_SIZES = [16, 20, 24, 32, 40, 48, 64, 128, 256]
RT_MANIFEST = 24
ASM_V1 = "{urn:schemas-microsoft-com:asm.v1}"
ASM_V3 = "{urn:schemas-microsoft-com:asm.v3}"
COMPATIBILITY = "{urn:schemas-microsoft-com:compatibility.v1}"
SETTINGS_2005 = "{http://schemas.microsoft.com/SMI/2005/WindowsSettings}"
SETTINGS_2016 = "{http://schemas.microsoft.com/SMI/2016/WindowsSettings}"
SUPPORTED_OS = {
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}": "Windows 7",
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}": "Windows 8",
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}": "Windows 8.1",
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}": "Windows 10 and 11",
}
COMMON_CONTROLS = {"type": "win32", "name": "Microsoft.Windows.Common-Controls", "version": "6.0.0.0",
                   "processorArchitecture": "*", "publicKeyToken": "6595b64144ccf1df", "language": "*"}
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


def resource_entries(pe, type_id):
    for entry in pe.DIRECTORY_ENTRY_RESOURCE.entries:
        if entry.id == type_id:
            return entry.directory.entries
    return []


def resource_data(pe, name_entry):
    language = name_entry.directory.entries[0]
    return pe.get_data(language.data.struct.OffsetToData, language.data.struct.Size)


def dotted(ms, ls):
    return f"{ms >> 16}.{ms & 0xFFFF}.{ls >> 16}.{ls & 0xFFFF}"


def check_version(pe, file_name, version, description, publisher):
    numbers = [int(n) for n in version.split(".")] + [0, 0, 0]
    ms = numbers[0] << 16 | numbers[1]
    ls = numbers[2] << 16 | numbers[3]
    fixed = pe.VS_FIXEDFILEINFO[0] if getattr(pe, "VS_FIXEDFILEINFO", None) else None
    check(fixed is not None, "no fixed version information")
    if fixed is not None:
        check((fixed.FileVersionMS, fixed.FileVersionLS) == (ms, ls),
              f"file version {dotted(fixed.FileVersionMS, fixed.FileVersionLS)}, not {version}")
        check((fixed.ProductVersionMS, fixed.ProductVersionLS) == (ms, ls),
              f"product version {dotted(fixed.ProductVersionMS, fixed.ProductVersionLS)}, not {version}")
        check(fixed.FileType == 1, f"file type {fixed.FileType}, not an application (1)")

    tables = {}
    translations = []
    for info in getattr(pe, "FileInfo", []):
        for block in info:
            if block.Key == b"StringFileInfo":
                for table in block.StringTable:
                    tables[table.LangID.decode().lower()] = {
                        k.decode(): v.decode() for k, v in table.entries.items()}
            elif block.Key == b"VarFileInfo":
                for var in block.Var:
                    value = var.entry.get(b"Translation")
                    if value is not None:
                        translations.append(value)
    # Explorer shows the table that the Translation value names: language, code page.
    check(translations == ["0x0409 0x04b0"], f"translations {translations}, not US English in Unicode")
    strings = tables.get("040904b0")
    check(strings is not None, f"no string table 040904b0 among {sorted(tables)}")
    strings = strings or {}
    expected = {
        "ProductName": "Vorlix",
        "ProductVersion": version,
        "FileVersion": version,
        "FileDescription": description,
        "CompanyName": publisher,
        "OriginalFilename": file_name,
    }
    for key, value in expected.items():
        check(strings.get(key) == value, f"{key} is {strings.get(key)!r}, not {value!r}")


def check_icon(pe, svg, rsvg_convert):
    groups = resource_entries(pe, pefile.RESOURCE_TYPE["RT_GROUP_ICON"])
    check([g.id for g in groups] == [1], f"icon groups {[g.id or str(g.name) for g in groups]}, not the one with id 1")
    if not groups:
        return
    icons = {e.id: resource_data(pe, e) for e in resource_entries(pe, pefile.RESOURCE_TYPE["RT_ICON"])}
    group = resource_data(pe, groups[0])
    reserved, kind, count = struct.unpack_from("<HHH", group, 0)
    check((reserved, kind) == (0, 1), "the icon group's header is not an icon's")
    sizes = []
    for n in range(count):
        width, height, _, _, _, bits, size, icon_id = struct.unpack_from("<BBBBHHIH", group, 6 + 14 * n)
        pixels = width or 256
        sizes.append(pixels)
        image = icons.get(icon_id)
        check(image is not None, f"the {pixels}-pixel image (id {icon_id}) is missing")
        if image is None:
            continue
        check(len(image) == size, f"the {pixels}-pixel image holds {len(image)} bytes, its entry says {size}")
        check(height == width and bits == 32, f"the {pixels}-pixel entry is {width}x{height}, {bits} bits")
        if image.startswith(b"\x89PNG\r\n\x1a\n"):
            png_width, png_height = struct.unpack_from(">II", image, 16)
            check((png_width, png_height) == (pixels, pixels), f"the {pixels}-pixel PNG is {png_width}x{png_height}")
            with tempfile.NamedTemporaryFile(suffix=".png") as rendered:
                subprocess.run([rsvg_convert, "--width", str(pixels), "--height", str(pixels),
                                "--output", rendered.name, svg], check=True)
                check(image == open(rendered.name, "rb").read(),
                      f"the {pixels}-pixel PNG is not the project's icon as rendered now")
        else:
            header_size, bmp_width, bmp_height, _, bmp_bits = struct.unpack_from("<IiiHH", image, 0)
            check(header_size == 40 and (bmp_width, bmp_height, bmp_bits) == (pixels, 2 * pixels, 32),
                  f"the {pixels}-pixel bitmap is {bmp_width}x{bmp_height // 2}, {bmp_bits} bits")
            # BGRA rows, bottom up: the picture must have opaque pixels and transparent ones
            # (the rounded corners), not be blank or a flat square.
            alpha = image[header_size + 3:header_size + 4 * pixels * pixels:4]
            check(max(alpha) == 255 and min(alpha) == 0,
                  f"the {pixels}-pixel bitmap's alpha runs {min(alpha)}..{max(alpha)}, not 0..255")
    check(sorted(sizes) == ICON_SIZES, f"icon sizes {sorted(sizes)}, not {ICON_SIZES}")


def setting_text(settings, name):
    """The text of the one windowsSettings element of this name, None when there is none."""
    found = settings.findall(name) if settings is not None else []
    check(len(found) <= 1, f"{len(found)} {name} settings")
    return found[0].text.strip() if found and found[0].text else None


def check_manifest(pe, kind):
    manifests = resource_entries(pe, RT_MANIFEST)
    check([m.id for m in manifests] == [1], f"manifests {[m.id or str(m.name) for m in manifests]}, not the one with id 1")
    if not manifests:
        return
    try:
        assembly = ElementTree.fromstring(resource_data(pe, manifests[0]))
    except ElementTree.ParseError as error:
        check(False, f"the manifest is no XML: {error}")
        return
    check(assembly.tag == ASM_V1 + "assembly" and assembly.get("manifestVersion") == "1.0",
          f"the manifest's root is {assembly.tag} {assembly.attrib}, not an assembly of version 1.0")

    levels = assembly.findall(f"{ASM_V3}trustInfo/{ASM_V3}security/{ASM_V3}requestedPrivileges/"
                              f"{ASM_V3}requestedExecutionLevel")
    check([(e.get("level"), e.get("uiAccess", "false")) for e in levels] == [("asInvoker", "false")],
          f"execution levels {[e.attrib for e in levels]}, not asInvoker alone")

    systems = [e.get("Id", "").lower() for e in
               assembly.findall(f"{COMPATIBILITY}compatibility/{COMPATIBILITY}application/{COMPATIBILITY}supportedOS")]
    for system_id, system in SUPPORTED_OS.items():
        check(system_id in systems, f"{system} is not among the supported systems")
    check(sorted(systems) == sorted(SUPPORTED_OS), f"supported systems {systems}")

    settings_blocks = assembly.findall(f"{ASM_V3}application/{ASM_V3}windowsSettings")
    check(len(settings_blocks) == 1, f"{len(settings_blocks)} windowsSettings blocks, not one")
    settings = settings_blocks[0] if settings_blocks else None
    check(setting_text(settings, SETTINGS_2016 + "longPathAware") == "true", "not long-path aware")

    dpi_aware = setting_text(settings, SETTINGS_2005 + "dpiAware")
    dpi_awareness = setting_text(settings, SETTINGS_2016 + "dpiAwareness")
    dependencies = [e.attrib for e in
                    assembly.findall(f"{ASM_V1}dependency/{ASM_V1}dependentAssembly/{ASM_V1}assemblyIdentity")]
    if kind == "window":
        check(dpi_aware == "true/pm", f"dpiAware is {dpi_aware!r}, not 'true/pm'")
        awareness = [a.strip() for a in (dpi_awareness or "").split(",")]
        check(awareness[0] == "PerMonitorV2", f"dpiAwareness is {dpi_awareness!r}, not PerMonitorV2 first")
        check(dependencies == [COMMON_CONTROLS], f"dependencies {dependencies}, not Common Controls 6 alone")
    else:
        check(dpi_aware is None and dpi_awareness is None, "a program without a window asks for DPI awareness")
        check(dependencies == [], f"a program without a window depends on {dependencies}")


def main():
    program, file_name, version, description, publisher, svg, rsvg_convert, kind = sys.argv[1:9]
    pe = pefile.PE(program, fast_load=True)
    pe.parse_data_directories(directories=[pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_RESOURCE"]])
    check(hasattr(pe, "DIRECTORY_ENTRY_RESOURCE"), "no resources")
    if hasattr(pe, "DIRECTORY_ENTRY_RESOURCE"):
        check_version(pe, file_name, version, description, publisher)
        check_icon(pe, svg, rsvg_convert)
        check_manifest(pe, kind)
    for failure in failures:
        print(f"{program}: {failure}")
    print(f"{program}: {'resources as expected' if not failures else f'{len(failures)} faults'}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
