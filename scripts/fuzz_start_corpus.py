"""Writes the starting corpus of each fuzz target: small documents of its kinds, the XML parts of
the OOXML packages, zlib streams of the first bytes of some files, and a few number format codes
behind an eight-byte value."""
import pathlib
import struct
import sys
import zipfile
import zlib

LIMIT = 256 * 1024
KINDS = {
    "open_bytes_fuzz": {".pdf", ".docx", ".docm", ".xlsx", ".xlsm", ".html", ".htm"},
    "pdf_decode_fuzz": {".pdf"},
    "layout_fuzz": {".pdf"},
    "docx_decode_fuzz": {".docx", ".docm"},
    "xlsx_decode_fuzz": {".xlsx", ".xlsm"},
    "html_decode_fuzz": {".html", ".htm"},
}
CODES = ["General", "0.00", "#,##0", "0%", "0.00E+00", "# ?/?", "yyyy-mm-dd", "[h]:mm:ss",
         "[Red][<=100]0;[Blue]0", '"x"@', "[$-409]mmmm d, yyyy", "0;-0;;@"]


def main():
    out = pathlib.Path(sys.argv[1])
    # The hostile fixtures are resource bombs sized for uninstrumented runs (test_hostile.py runs
    # them); under the sanitizers they pass the per-input time limit by design.
    files = [p for folder in sys.argv[2:] for p in pathlib.Path(folder).rglob("*")
             if p.is_file() and p.stat().st_size <= LIMIT and "hostile" not in p.parts]
    for target, suffixes in KINDS.items():
        folder = out / target
        folder.mkdir(parents=True, exist_ok=True)
        for idx, path in enumerate(p for p in files if p.suffix.lower() in suffixes):
            (folder / ("%04d%s" % (idx, path.suffix.lower()))).write_bytes(path.read_bytes())
    xml = out / "xml_tokenizer_fuzz"
    xml.mkdir(parents=True, exist_ok=True)
    count = 0
    for path in files:
        if path.suffix.lower() not in {".docx", ".docm", ".xlsx", ".xlsm"}:
            continue
        try:
            with zipfile.ZipFile(path) as package:
                for name in package.namelist():
                    if name.endswith((".xml", ".rels")) and package.getinfo(name).file_size <= LIMIT:
                        (xml / ("%05d.xml" % count)).write_bytes(package.read(name))
                        count += 1
        except zipfile.BadZipFile:
            continue
    streams = out / "flate_fuzz"
    streams.mkdir(parents=True, exist_ok=True)
    for idx, path in enumerate(files[:40]):
        (streams / ("%02d.z" % idx)).write_bytes(zlib.compress(path.read_bytes()[:16384], 1 + idx % 9))
    numbers = out / "number_format_fuzz"
    numbers.mkdir(parents=True, exist_ok=True)
    for idx, code in enumerate(CODES):
        for value in (0.0, -1234.5678, 45000.75, 1e300):
            (numbers / ("%02d-%d" % (idx, int(abs(value)) % 97))).write_bytes(struct.pack("<d", value) + code.encode())


if __name__ == "__main__":
    main()
