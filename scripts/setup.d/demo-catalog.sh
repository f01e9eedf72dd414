#!/usr/bin/env bash
# The demo catalog the reference server serves, in .cache/demo-catalog/ (never committed):
# server/fixtures/*.json, one stand-in package per release (tools/make-pkg) in files/ and one
# picture per product (ImageMagick) in pictures/. Made again only when an input has changed.
set -euo pipefail

root=${1:?usage: demo-catalog.sh REPOSITORY_ROOT [BUILD_FOLDER]}
build=${2:-${VANDRELL_BUILD:-$root/build}}
out=$root/.cache/demo-catalog
# The newest manager release carries the build's newer manager (cmake/VandrellNextManager.cmake)
# once it has been built, so updating the manager starts a real one; before that, a stand-in.
next_manager=$build/bin/vandrell-audio-manager-next
make_pkg=$root/tools/make-pkg
if [ ! -x "$make_pkg" ]; then
    # scripts/server makes the catalog at its start once the tool is there.
    echo "demo-catalog: skipped, $make_pkg is not there yet" >&2
    exit 0
fi
command -v convert > /dev/null || { echo "demo-catalog: ImageMagick's convert is missing" >&2; exit 1; }

stamp=$( (cat "$root"/server/fixtures/*.json "$make_pkg" "$0"; cat "$next_manager" 2> /dev/null || true) | sha256sum | cut -d' ' -f1)
if [ "$(cat "$out/.stamp" 2> /dev/null)" = "$stamp" ]; then
    exit 0
fi

# Servers of scenarios that run side by side all come here after a build: one makes the
# catalog, the others wait for it and then find it made.
mkdir -p "$root/.cache"
exec 8> "$root/.cache/demo-catalog.lock"
flock 8
if [ "$(cat "$out/.stamp" 2> /dev/null)" = "$stamp" ]; then
    exit 0
fi

# Build beside the old catalog and swap, so a server never sees half a catalog.
mkdir -p "$root/.cache"
work=$(mktemp -d "$root/.cache/demo-catalog.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/files" "$work/pictures"
cp "$root"/server/fixtures/*.json "$work/"
manager_program=
if [ -x "$next_manager" ]; then
    # Without its debugging information: a download of megabytes, not of tens of them.
    manager_program=$work/manager-program
    strip --strip-all -o "$manager_program" "$next_manager"
fi

python3 - "$work" "$make_pkg" "$manager_program" << 'EOF'
import json, subprocess, sys, zlib

work, make_pkg, manager_program = sys.argv[1], sys.argv[2], sys.argv[3]
catalog = json.load(open(work + '/catalog.json', encoding='utf-8'))

def package(product, release, program=None):
    args = [make_pkg, '--code', product['code'], '--version', release['version'],
            '--name', product['name'], '--installed-at', release.get('date', '2025-01-01') + 'T12:00:00Z',
            # Big enough for a transfer to show progress, small enough for the cache.
            '--size-padding', str(1_000_000 + zlib.crc32(product['code'].encode()) % 2_000_000),
            '--out', '%s/files/%s' % (work, release['file'])]
    for kind, bundle in product.get('package', {}).items():
        args += ['--' + kind, bundle]
    if program:
        args += ['--executable', program]
    subprocess.run(args, check=True)

def picture(product):
    accent = product.get('accent', '#7a8290')
    seed = zlib.crc32(product['code'].encode())
    x, y, r = 520 + seed % 300, 180 + (seed >> 8) % 240, 120 + (seed >> 16) % 140
    subprocess.run(['convert', '-size', '960x600', 'radial-gradient:%s-#0d1017' % accent,
                    '-fill', 'rgba(255,255,255,0.10)', '-draw', 'circle %d,%d %d,%d' % (x, y, x + r, y),
                    '-fill', 'rgba(0,0,0,0.25)', '-draw', 'rectangle 0,430 960,600',
                    '-depth', '8', '-strip', '%s/pictures/%s' % (work, product['picture'])], check=True)

for product in catalog['products'] + [catalog['hub']]:
    for platform, releases in product.get('releases', {}).items():
        for release in releases:
            newest_manager = product is catalog['hub'] and platform == 'mac' and release is releases[0]
            package(product, release, manager_program if newest_manager else None)
    if product.get('picture'):
        picture(product)
EOF

rm -f "$work/manager-program"
echo "$stamp" > "$work/.stamp"
chmod 755 "$work"
rm -rf "$out.old"
[ -e "$out" ] && mv "$out" "$out.old"
mv "$work" "$out"
rm -rf "$out.old"
trap - EXIT
