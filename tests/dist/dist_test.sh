#!/bin/sh
# The release zip as a user gets it: exactly the two programs, README.txt (CRLF) and LICENSE;
# unpacked into a folder whose name has blanks and non-ASCII letters, the programs pass the
# release checks (stripped, small, hardened, system DLLs only, icon, manifest, version) and
# start from there.
#
# Usage: dist_test.sh ZIP VERSION PYTHON BUILT_UREKKO_EXE
# (the built uRekko.exe only locates the build's Wine prefix, unless WINEPREFIX is set)
set -u
zip=$1
version=$2
python=$3
exe=$4
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../tools/wine-env.sh"

work=$(mktemp -d /tmp/rekko-dist.XXXXXX)
trap 'rm -rf "$work"' EXIT
unpacked="$work/Downloads/μRekko $version ünzipped"

"$python" - "$zip" "$unpacked" <<'PY' || exit 1
import sys
import zipfile

zip_path, target = sys.argv[1], sys.argv[2]
failed = []
with zipfile.ZipFile(zip_path) as z:
    names = sorted(z.namelist())
    print(f"{zip_path}: {names}")
    if names != sorted(["uRekko.exe", "rekko-gif.exe", "README.txt", "LICENSE"]):
        failed.append(f"holds {names}")
    if z.testzip() is not None:
        failed.append("a damaged member")
    for text_name in ("README.txt", "LICENSE"):
        text = z.read(text_name)
        if text.replace(b"\r\n", b"").count(b"\n") or text.count(b"\r") != text.count(b"\r\n"):
            failed.append(f"{text_name}: line ends other than CRLF")
    readme = z.read("README.txt").decode("utf-8-sig")
    if "rekko-gif" not in readme or "uRekko.ini" not in readme or "F1" not in readme:
        failed.append("README.txt: no keys, settings or rekko-gif")
    if not z.read("LICENSE").startswith(b"MIT License"):
        failed.append("LICENSE: not the MIT License")
    z.extractall(target)
for failure in failed:
    print("FAIL: " + failure, file=sys.stderr)
sys.exit(1 if failed else 0)
PY

"$python" "$here/check_release.py" --release "$version" "$unpacked/uRekko.exe" \
    "$unpacked/rekko-gif.exe" || exit 1
sh "$here/start_programs.sh" "$unpacked" "$version"
