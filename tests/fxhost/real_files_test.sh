#!/usr/bin/env bash
# real_files_test.sh BUILD_DIR: fxhost apply on files as cameras, editors
# and ImageMagick make them. The fixtures are made here with convert,
# exiftool and a few lines of Python; each row of the table below renders
# one input into one output format and checks what the output must hold:
# the picture upright, the profile byte for byte, the resolution, the EXIF
# and XMP tags, the IPTC record byte for byte and its values, the PNG
# chunks and colour type, the JPEG quality, the size against ImageMagick's,
# the warnings. The checks read the output with
# ImageMagick and exiftool, which share no code with fxhost's writers.
set -uo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
export ROOT BUILD_DIR=${1:?usage: real_files_test.sh BUILD_DIR}
work=$BUILD_DIR/tests/fxhost/real_files
rm -rf "$work"
mkdir -p "$work"
cd "$work" || exit 1

for tool in convert identify compare exiftool python3; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/setup installs it)" >&2; exit 1; }
done

fxhost=$BUILD_DIR/bin/fxhost.exe
keep=(--module "$BUILD_DIR/bin/fake_effect.dll" --params keep)
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# ---------------------------------------------------------------------------
# Fixtures.

# An RGB display profile that is not sRGB (wide primaries, gamma 1.8), with
# a large private tag so that a JPEG needs two APP2 markers for it.
make_profile() {
  python3 - "$1" <<'EOF'
import struct, sys
def s15(v): return struct.pack('>i', round(v * 65536))
def xyz(x, y, z): return b'XYZ ' + bytes(4) + s15(x) + s15(y) + s15(z)
desc_text = b'fxhost test wide gamut\0'
tags = [
    (b'desc', b'desc' + bytes(4) + struct.pack('>I', len(desc_text)) + desc_text + bytes(4 + 4 + 2 + 1 + 67)),
    (b'cprt', b'text' + bytes(4) + b'no copyright, test data\0'),
    (b'wtpt', xyz(0.9642, 1.0, 0.8249)),
    (b'rXYZ', xyz(0.7977, 0.2880, 0.0)),
    (b'gXYZ', xyz(0.1352, 0.7119, 0.0)),
    (b'bXYZ', xyz(0.0313, 0.0001, 0.8249)),
    (b'rTRC', b'curv' + bytes(4) + struct.pack('>IH', 1, 0x01CD)),
    (b'gTRC', b'curv' + bytes(4) + struct.pack('>IH', 1, 0x01CD)),
    (b'bTRC', b'curv' + bytes(4) + struct.pack('>IH', 1, 0x01CD)),
    (b'fxpd', b'fxpd' + bytes(4) + bytes((i * 7) & 255 for i in range(90000))),
]
offset = 128 + 4 + 12 * len(tags)
table, data = b'', b''
for sig, body in tags:
    while (offset + len(data)) % 4: data += b'\0'
    table += sig + struct.pack('>II', offset + len(data), len(body))
    data += body
body = struct.pack('>I', len(tags)) + table + data
size = 128 + len(body)
header = (struct.pack('>I', size) + b'none' + struct.pack('>I', 0x02100000) + b'mntr' + b'RGB ' +
          b'XYZ ' + struct.pack('>6H', 2024, 1, 1, 0, 0, 0) + b'acsp' + bytes(16) + bytes(8) +
          struct.pack('>I', 0) + s15(0.9642) + s15(1.0) + s15(0.8249) + bytes(4) + bytes(44))
open(sys.argv[1], 'wb').write(header + body)
EOF
}

# A 256 x 256 16-bit grey ramp holding every value 0 to 65535 once, and
# what fxhost must make of it: each value rounded to 8 bits.
make_ramp() {
  python3 - <<'EOF'
import struct
open('ramp.pgm', 'wb').write(b'P5\n256 256\n65535\n' + b''.join(struct.pack('>H', v) for v in range(65536)))
open('ramp-expected.gray', 'wb').write(bytes((v * 255 + 32767) // 65535 for v in range(65536)))
EOF
  convert ramp.pgm -depth 16 ramp.png
}

# EXIF blocks made byte by byte, as a camera's (little-endian: main
# directory, EXIF with interoperability, the pixel dimensions as SHORT) and
# damaged: the interoperability pointer at its own EXIF directory (loop),
# an EXIF directory of no entries (empty), the first directory at offset 0
# (offset0); each in a JPEG's APP1 and a PNG's eXIf.
make_exif_fixtures() {
  python3 - <<'EOF'
import struct, zlib
def ifd(entries, nxt=0):
    out = struct.pack('<H', len(entries))
    for tag, kind, count, value in entries:
        field = struct.pack('<HH', value, 0) if kind == 3 and count == 1 else struct.pack('<I', value)
        out += struct.pack('<HHI', tag, kind, count) + field
    return out + struct.pack('<I', nxt)
def camera(damage):
    b = bytearray(0x280)
    b[0:8] = b'II*\0' + struct.pack('<I', 0 if damage == 'offset0' else 8)
    main = ifd([(0x010F, 2, 6, 0x200), (0x0112, 3, 1, 1), (0x8769, 4, 1, 0x80)])
    exif = ifd([(0x829A, 5, 1, 0x220), (0x9000, 7, 4, 0x32333230), (0x9003, 2, 20, 0x230),
                (0xA002, 3, 1, 96), (0xA003, 3, 1, 64), (0xA005, 4, 1, 0x80 if damage == 'loop' else 0x160)])
    if damage == 'empty':
        exif = struct.pack('<HI', 0, 0)
    interop = ifd([(0x0001, 2, 4, struct.unpack('<I', b'R98\0')[0])])
    for at, data in ((8, main), (0x80, exif), (0x160, interop), (0x200, b'FxCam\0'),
                     (0x220, struct.pack('<II', 1, 125)), (0x230, b'2024:05:06 07:08:09\0')):
        b[at:at + len(data)] = data
    return bytes(b)
jpeg, png = open('photo444.jpg', 'rb').read(), open('photo.png', 'rb').read()
for damage in ('good', 'loop', 'empty', 'offset0'):
    block = camera(damage)
    app1 = b'\xff\xe1' + struct.pack('>H', 2 + 6 + len(block)) + b'Exif\0\0' + block
    open('exif-%s.jpg' % damage, 'wb').write(jpeg[:2] + app1 + jpeg[2:])
    chunk = struct.pack('>I', len(block)) + b'eXIf' + block + struct.pack('>I', zlib.crc32(b'eXIf' + block))
    open('exif-%s.png' % damage, 'wb').write(png[:33] + chunk + png[33:])
EOF
}

# IPTC records made by exiftool in a JPEG, a TIFF of each byte order, a
# TIFF whose record of odd size it pads to a whole LONG, and a PNG (a hex
# text of image resources there); and image resource blocks made
# byte by byte around the JPEG's record: after other resources (one with an
# odd name, one of odd size: both padded), a 0x0404 resource that runs past
# the block's end, and a PNG whose record's last dataset runs past its end.
make_iptc_fixtures() {
  local tags=(-IPTC:Keywords=alpha -IPTC:Keywords=beta -IPTC:CodedCharacterSet=UTF8
    "-IPTC:Caption-Abstract=Wellen über dem See" -IPTC:By-line=FxCam)
  cp photo444.jpg iptc.jpg
  convert photo.png -compress lzw iptc.tif
  convert photo.png -compress lzw -endian MSB iptc-msb.tif
  cp photo.png iptc.png
  for f in iptc.jpg iptc.tif iptc-msb.tif iptc.png; do
    exiftool -q -q -overwrite_original "${tags[@]}" "$f"
  done
  convert photo.png -compress lzw iptc-padded.tif
  exiftool -q -overwrite_original -IPTC:Keywords=abc iptc-padded.tif
  exiftool -b -IPTC iptc.jpg >iptc.record
  python3 - <<'PY'
import struct, zlib
record, jpeg, png = open('iptc.record', 'rb').read(), open('photo444.jpg', 'rb').read(), open('photo.png', 'rb').read()
def resource(rid, name, data):
    named = bytes([len(name)]) + name + (b'\0' if len(name) % 2 == 0 else b'')
    return b'8BIM' + struct.pack('>H', rid) + named + struct.pack('>I', len(data)) + data + (b'\0' if len(data) % 2 else b'')
def with_app13(resources, name):
    body = b'Photoshop 3.0\0' + resources
    open(name, 'wb').write(jpeg[:2] + b'\xff\xed' + struct.pack('>H', 2 + len(body)) + body + jpeg[2:])
with_app13(resource(0x03ED, b'abc', bytes(16)) + resource(0x0428, b'', b'xyz') + resource(0x0404, b'', record) +
           resource(0x040B, b'', b'https://example.invalid/'), 'iptc-resources.jpg')
with_app13(resource(0x03ED, b'', bytes(16)) + b'8BIM\x04\x04\0\0\x7f\xff\xff\xf0' + record, 'iptc-overrun.jpg')
bad = record + b'\x1c\x02\x78\x01\x00short'
block = resource(0x0404, b'', bad)
text = b'\nIPTC profile\n%8d\n' % len(block) + block.hex().encode() + b'\n'
data = b'Raw profile type iptc\0' + text
chunk = struct.pack('>I', len(data)) + b'tEXt' + data + struct.pack('>I', zlib.crc32(b'tEXt' + data))
open('iptc-bad-dataset.png', 'wb').write(png[:33] + chunk + png[33:])
PY
}

# The pictures: a noisy colour gradient is photo-like, the 4:4:4 JPEGs decode alike in every
# decoder, so fxhost's pixels can be compared with ImageMagick's.
make_fixtures() {
  "$ROOT/scripts/busy-picture" photo.png 96x64 "real files" -define png:color-type=2
  convert photo.png -sampling-factor 1x1 -quality 95 photo444.jpg
  for o in 3 6; do
    cp photo444.jpg "orient$o.jpg"
    exiftool -q -overwrite_original -n -Orientation=$o -ExifImageWidth=96 -ExifImageHeight=64 \
      -XMP-tiff:Orientation=$o "orient$o.jpg"
    convert "orient$o.jpg" -auto-orient "orient$o-shown.png"
  done
  convert photo.png -orient RightTop tiff-orient6.tif
  convert tiff-orient6.tif -auto-orient tiff-orient6-shown.png
  convert -size 40x30 pattern:checkerboard -monochrome -define png:bit-depth=1 mono.png
  # TIFF layouts, each with ImageMagick's reading of it.
  convert photo.png -define tiff:tile-geometry=32x32 -compress zip tiff-tiled.tif
  convert photo.png -interlace plane -define tiff:tile-geometry=32x32 tiff-planar-tiled.tif
  convert photo.png -interlace plane tiff-planar.tif
  convert photo.png -colorspace gray -depth 4 tiff-grey4.tif
  convert photo.png -colorspace gray -define quantum:polarity=min-is-white tiff-min-is-white.tif
  convert photo.png -colors 20 -type palette tiff-palette.tif
  convert photo.png -compress jpeg -quality 90 tiff-jpeg.tif
  for f in tiff-tiled tiff-planar-tiled tiff-planar tiff-grey4 tiff-min-is-white tiff-palette tiff-jpeg; do
    convert "$f.tif" "$f-read.png"
  done
  make_profile wide.icc
  cp photo444.jpg wide.jpg
  exiftool -q -overwrite_original "-ICC_Profile<=wide.icc" wide.jpg
  cp photo.png wide.png
  exiftool -q -q -overwrite_original "-ICC_Profile<=wide.icc" wide.png
  convert photo.png -units PixelsPerInch -density 300 dpi300.png
  convert photo444.jpg -units PixelsPerInch -density 300 dpi300.jpg
  convert photo.png -units PixelsPerInch -density 300 -compress lzw dpi300.tif
  cp photo444.jpg camera.jpg
  exiftool -q -overwrite_original -Make=FxCam -Model="FX 1" -DateTimeOriginal="2024:05:06 07:08:09" \
    -ExposureTime=1/125 -FNumber=2.8 -ISO=200 -XMP-dc:Title="Ripple test" camera.jpg
  convert photo.png -compress lzw camera.tif
  exiftool -q -overwrite_original -Make=FxCam -Model="FX 1" -DateTimeOriginal="2024:05:06 07:08:09" \
    -ExposureTime=1/125 -FNumber=2.8 -ISO=200 camera.tif
  convert photo.png -sampling-factor 2x2,1x1,1x1 -quality 75 q75-420.jpg
  make_ramp
  convert ramp.png -depth 16 -compress zip ramp.tif
  convert photo.png -interlace PNG interlaced.png
  convert photo.png -colorspace CMYK -quality 95 -sampling-factor 1x1 cmyk.jpg
  convert cmyk.jpg -colorspace sRGB cmyk-rgb.png
  # A quarter turn through each reader's own path: PNG's eXIf, CMYK JPEG,
  # TIFF through libtiff's RGBA reader.
  convert photo.png -rotate 90 photo-turned.png
  cp photo.png png-orient6.png
  exiftool -q -q -overwrite_original -n -Orientation=6 png-orient6.png
  cp cmyk.jpg cmyk-orient6.jpg
  exiftool -q -overwrite_original -n -Orientation=6 cmyk-orient6.jpg
  convert cmyk-rgb.png -rotate 90 cmyk-turned.png
  convert photo.png -colorspace CMYK -orient RightTop cmyk-orient6.tif
  convert cmyk-orient6.tif -auto-orient -colorspace sRGB cmyk-tiff-turned.png
  convert -size 40x30 gradient:black-white \( -size 40x30 gradient:white-black -rotate 90 \) \
    -alpha off -compose copy_opacity -composite -depth 8 -define png:color-type=4 grey-alpha.png
  convert -size 40x30 xc:red -fill blue -draw "rectangle 5,5 20,20" -fill lime \
    -draw "circle 30,15 35,15" -define png:color-type=3 palette.png
  convert palette.png -alpha on -transparent red PNG8:palette-alpha.png
  convert -size 40x30 gradient:black-white -depth 8 -define png:color-type=0 grey.png
  convert photo.png -set comment "a comment" comment.png
  convert -size 40x30 xc:red -size 40x30 xc:blue -set dispose none -loop 0 two-frames.gif
  convert -size 40x30 xc:red \( -size 10x10 xc:blue -repage 40x30+5+7 \) -set dispose none offset.gif
  for disposal in background previous; do
    convert -dispose none -size 40x30 xc:red -dispose $disposal \( -size 10x10 xc:blue -repage 40x30+5+5 \) \
      -dispose none \( -size 10x10 xc:lime -repage 40x30+25+15 \) "dispose-$disposal.gif"
  done
  convert -size 20x10 xc:green -size 30x15 xc:yellow -depth 8 two-pages.tif
  cp photo444.jpg "Bücher λόγος жук.jpg"
  # A CMYK TIFF with a profile of CMYK data (the test profile marked CMYK),
  # and a 16-bit CMYK TIFF, which libtiff's RGBA reader cannot convert.
  python3 -c 'import sys; d = bytearray(open("wide.icc", "rb").read()); d[16:20] = b"CMYK"; open("cmyk.icc", "wb").write(d)'
  convert photo.png -colorspace CMYK cmyk-profile.tif
  exiftool -q -overwrite_original "-ICC_Profile<=cmyk.icc" cmyk-profile.tif
  convert -size 40x30 gradient:red-blue -colorspace CMYK -depth 16 cmyk16.tif
  make_exif_fixtures
  make_iptc_fixtures
  # Netpbm headers with comments right after the magic number, the numbers
  # and the maxval (one of them closed by a carriage return).
  printf 'P5#after the magic\n4#w\n2#h\n255#after the maxval\nABCDEFGH' >comments.pgm
  printf 'P6#c\n2 1\n255#c\r\001\002\003\004\005\006' >comments.ppm
  convert comments.pgm comments-pgm-read.png
  convert comments.ppm comments-ppm-read.png
  # BMPs of a grey palette: 8-bit (run-length coded and not) and 1-bit.
  convert -size 40x30 gradient:black-white -type Palette -compress none BMP3:grey.bmp
  convert -size 40x30 gradient:black-white -type Palette BMP3:grey-rle.bmp
  convert -size 40x30 pattern:checkerboard -monochrome BMP3:mono.bmp
  for f in grey grey-rle mono; do convert "$f.bmp" "$f-bmp-read.png"; done
}

# ---------------------------------------------------------------------------
# Checks: each takes the output and its argument, and fails with a line
# naming the row.

# The output equals the reference outside the effect's ellipse (with a
# margin of two pixels), within one level.
check_outside() {
  local out=$1 ref=$2 w h
  read -r w h < <(identify -format '%w %h' "$ref")
  [ "$(identify -format '%w %h' "$out")" = "$w $h" ] || { echo "size $(identify -format '%wx%h' "$out"), not ${w}x$h"; return; }
  local cx=$(((w - 1) / 2)) cy=$(((h - 1) / 2)) rx=$((w / 2 + 2)) ry=$((h / 2 + 2)) worst
  worst=$(convert "$out" -alpha off "$ref" -alpha off -compose difference -composite \
    \( -size "${w}x$h" xc:white -fill black -draw "ellipse $cx,$cy $rx,$ry 0,360" \) \
    -compose multiply -composite -separate -evaluate-sequence max -format '%[fx:round(maxima*255)]' info:)
  [ "$worst" -le 1 ] || echo "differs from $ref outside the ellipse by up to $worst levels"
}

check_profile() {
  exiftool -b -ICC_Profile "$1" >"$1.icc" 2>/dev/null
  cmp -s "$1.icc" "$2" || echo "its ICC profile ($(stat -c %s "$1.icc") bytes) is not $2 ($(stat -c %s "$2") bytes)"
}

# The output carries no ICC profile.
check_no_profile() {
  exiftool -b -ICC_Profile "$1" >"$1.icc" 2>/dev/null
  [ ! -s "$1.icc" ] || echo "it carries an ICC profile of $(stat -c %s "$1.icc") bytes"
}

check_dpi() {
  local x y
  read -r x y < <(identify -units PixelsPerInch -format '%x %y' "$1")
  [ "$(printf '%.0f %.0f' "$x" "$y")" = "$2 $2" ] || echo "resolution $x x $y per inch, not $2"
}

# TAG=VALUE as exiftool prints it.
check_tag() {
  local got
  got=$(exiftool -s3 "-${2%%=*}" "$1")
  [ "$got" = "${2#*=}" ] || echo "${2%%=*} is '$got', not '${2#*=}'"
}

# exiftool finds nothing wrong with the output's structure, nor does
# ImageMagick reading it. What exiftool asks of the content is no fault of
# fxhost's and is let pass: tags that an EXIF block lacks, the EXIF-only
# tags in a TIFF, Deflate, fxhost's TIFF compression, which is not among
# those of baseline TIFF, and the IPTC tag typed UNDEFINED, as libtiff
# writes it (older writers typed it LONG; readers take either).
check_valid() {
  local found
  found=$(exiftool -validate -warning -a -s3 "$1" | grep -v -e '^[0-9]* Warnings\{0,1\}\( (.*)\)\{0,1\}$' -e '^OK$' \
    -e 'Missing required' -e 'is not allowed in TIFF' -e 'Invalid value for IFD0 tag 0x0103 Compression' \
    -e 'Non-standard format (undef) for IFD0 0x83bb IPTC-NAA')
  [ -z "$found" ] || echo "exiftool -validate: $(paste -sd'|' <<<"$found")"
  identify -regard-warnings "$1" >/dev/null 2>"$1.identify" || echo "identify: $(head -c 300 "$1.identify")"
}

# TAG=FORMAT: the tag's stored format as exiftool names it (int16u, int32u...).
check_format() {
  local got
  got=$(exiftool -v2 "$1" | grep -A1 " ${2%%=*} = " | sed -n 's/.*bytes, \([a-z0-9]*\)\[.*/\1/p' | head -1)
  [ "$got" = "${2#*=}" ] || echo "${2%%=*} is stored as '$got', not '${2#*=}'"
}

# The output holds nothing of an EXIF block: no EXIF directory, no camera make.
check_no_exif() {
  local found
  found=$(exiftool -s -ExifIFD:all -IFD0:Make "$1")
  [ -z "$found" ] || echo "it holds EXIF: $(head -3 <<<"$found" | paste -sd'|')"
}

# The output's IPTC record is the argument's, byte for byte, as exiftool
# takes it out of each.
check_iptc() {
  exiftool -b -IPTC "$1" >"$1.iptc" 2>/dev/null
  exiftool -b -IPTC "$2" >"$1.iptc-want" 2>/dev/null
  [ -s "$1.iptc-want" ] || { echo "$2 holds no IPTC record to compare with"; return; }
  cmp -s "$1.iptc" "$1.iptc-want" ||
    echo "its IPTC record ($(stat -c %s "$1.iptc") bytes) is not that of $2 ($(stat -c %s "$1.iptc-want") bytes)"
}

# The output holds no IPTC record, as exiftool or ImageMagick read it.
check_no_iptc() {
  exiftool -b -IPTC "$1" >"$1.iptc" 2>/dev/null
  [ ! -s "$1.iptc" ] || echo "it holds an IPTC record of $(stat -c %s "$1.iptc") bytes"
  [ -z "$(identify -format '%[IPTC:2:120]' "$1" 2>/dev/null)" ] || echo "ImageMagick reads a caption in it"
}

# RECORD:DATASET=VALUE as ImageMagick reads the output's IPTC record.
check_im_iptc() {
  local got
  got=$(identify -format "%[IPTC:${2%%=*}]" "$1" 2>/dev/null)
  [ "$got" = "${2#*=}" ] || echo "ImageMagick reads IPTC ${2%%=*} as '$got', not '${2#*=}'"
}

# A PNG's colour type (0 grey, 2 RGB, 3 palette, 4 grey and alpha, 6 RGBA).
check_colour_type() {
  local got
  got=$(od -An -tu1 -j25 -N1 "$1" | tr -d ' ')
  [ "$got" = "$2" ] || echo "colour type $got, not $2"
}

check_size() {
  local got
  got=$(identify -format '%wx%h' "$1")
  [ "$got" = "$2" ] || echo "size $got, not $2"
}

check_quality() {
  local got
  got=$(identify -format '%Q %[jpeg:sampling-factor]' "$1")
  [ "$got" = "$2" ] || echo "quality and sampling '$got', not '$2'"
}

# At most 1.1 times what ImageMagick writes for the same pixels.
check_png_size() {
  convert "$1" "$1.im.png"
  local mine theirs
  mine=$(stat -c %s "$1") theirs=$(stat -c %s "$1.im.png")
  [ $((mine * 10)) -le $((theirs * 11)) ] || echo "$mine bytes, more than 1.1 x ImageMagick's $theirs"
}

# The PNG's chunk appears once, before the pixels.
check_chunk_once() {
  python3 - "$1" "$2" <<'PY'
import struct, sys
data, want = open(sys.argv[1], 'rb').read(), sys.argv[2]
at, kinds = 8, []
while at + 8 <= len(data):
    length, kind = struct.unpack('>I4s', data[at:at + 8])
    kinds.append(kind.decode('latin-1'))
    at += 12 + length
if kinds.count(want) != 1 or kinds.index(want) > kinds.index('IDAT'):
    print(want + ' is not once before IDAT: ' + ' '.join(kinds))
PY
}

check_ramp() {
  convert "$1" -depth 8 gray:"$1.gray"
  cmp -s "$1.gray" ramp-expected.gray || echo "its 8-bit values are not the 16-bit ones rounded"
}

check_compression() {
  local got
  got=$(exiftool -s3 -Compression -Predictor "$1" | paste -sd,)
  [ "$got" = "$2" ] || echo "compression '$got', not '$2'"
}

# GEOMETRY@REF: the output equals the reference in that part, within one level.
check_region() {
  local geometry=${2%%@*} ref=${2#*@} worst
  worst=$(convert \( "$1" -crop "$geometry" \) \( "$ref" -crop "$geometry" \) -alpha off \
    -compose difference -composite -separate -evaluate-sequence max -format '%[fx:round(maxima*255)]' info:)
  [ "$worst" -le 1 ] || echo "differs from $ref in $geometry by up to $worst levels"
}

# The named pixel of the output, as ImageMagick prints it.
check_pixel() {
  local got
  got=$(convert "$1" -format "%[pixel:p{${2%%=*}}]" info:)
  [ "$got" = "${2#*=}" ] || echo "pixel ${2%%=*} is $got, not ${2#*=}"
}

# ---------------------------------------------------------------------------
# The table. Options are joined by '+' (none: '-'); the output's stderr
# must be empty unless a row expects a line ('warn' checks a piece of it).
# Checks are KIND:ARGUMENT, separated by ';'.

rows=$(cat <<'EOF'
orientation 6 shown       orient6.jpg     png   real     outside:orient6-shown.png;tag:Orientation=Horizontal (normal);tag:XMP:Orientation=Horizontal (normal);tag:ExifImageWidth=64;tag:ExifImageHeight=96
orientation 3 shown       orient3.jpg     png   real     outside:orient3-shown.png;tag:Orientation=Horizontal (normal)
orientation 6, --rect     orient6.jpg     png   real+--rect+0,0,47,95 region:16x96+48+0@orient6-shown.png;size:64x96
tiff orientation 6 shown  tiff-orient6.tif png   -        region:64x96+0+0@tiff-orient6-shown.png;size:64x96
png eXIf orientation 6    png-orient6.png png   -        region:64x96+0+0@photo-turned.png;tag:Orientation=Horizontal (normal)
cmyk jpeg orientation 6   cmyk-orient6.jpg png  -        region:64x96+0+0@cmyk-turned.png
cmyk tiff orientation 6   cmyk-orient6.tif png  -        region:64x96+0+0@cmyk-tiff-turned.png
tiled tiff                tiff-tiled.tif  png   -        region:96x64+0+0@tiff-tiled-read.png
planar tiled tiff         tiff-planar-tiled.tif png - region:96x64+0+0@tiff-planar-tiled-read.png
planar tiff               tiff-planar.tif png   -        region:96x64+0+0@tiff-planar-read.png
4-bit grey tiff           tiff-grey4.tif  png   -        region:96x64+0+0@tiff-grey4-read.png;colour_type:0
min-is-white tiff         tiff-min-is-white.tif png - region:96x64+0+0@tiff-min-is-white-read.png;colour_type:0
palette tiff              tiff-palette.tif png  -        region:96x64+0+0@tiff-palette-read.png;colour_type:3
jpeg-compressed tiff      tiff-jpeg.tif   png   -        region:96x64+0+0@tiff-jpeg-read.png
1-bit png expanded        mono.png        png   -        region:40x30+0+0@mono.png;colour_type:0
orientation 6 to jpeg     orient6.jpg     jpg   -        size:64x96;tag:Orientation=Horizontal (normal)
profile jpeg to png       wide.jpg        png   -        profile:wide.icc
profile jpeg to jpeg      wide.jpg        jpg   -        profile:wide.icc
profile jpeg to tiff      wide.jpg        tif   -        profile:wide.icc
profile png to jpeg       wide.png        jpg   -        profile:wide.icc
profile png to tiff       wide.png        tif   -        profile:wide.icc
300 dpi png to png        dpi300.png      png   -        dpi:300
300 dpi png to jpeg       dpi300.png      jpg   -        dpi:300
300 dpi png to tiff       dpi300.png      tif   -        dpi:300
300 dpi jpeg to png       dpi300.jpg      png   -        dpi:300
300 dpi jpeg to jpeg      dpi300.jpg      jpg   -        dpi:300
300 dpi tiff to png       dpi300.tif      png   -        dpi:300
300 dpi tiff to jpeg      dpi300.tif      jpg   -        dpi:300
camera tags to jpeg       camera.jpg      jpg   -        tag:Make=FxCam;tag:Model=FX 1;tag:DateTimeOriginal=2024:05:06 07:08:09;tag:ExposureTime=1/125;tag:FNumber=2.8;tag:ISO=200;tag:Title=Ripple test
camera tags to png        camera.jpg      png   -        tag:Make=FxCam;tag:Model=FX 1;tag:DateTimeOriginal=2024:05:06 07:08:09;tag:ExposureTime=1/125;tag:FNumber=2.8;tag:ISO=200;tag:Title=Ripple test;chunk_once:eXIf;chunk_once:iTXt
camera tags to tiff       camera.jpg      tif   -        tag:Make=FxCam;tag:Model=FX 1;tag:DateTimeOriginal=2024:05:06 07:08:09;tag:ExposureTime=1/125;tag:FNumber=2.8;tag:ISO=200;tag:Title=Ripple test
tiff camera tags to jpeg  camera.tif      jpg   -        tag:Make=FxCam;tag:Model=FX 1;tag:DateTimeOriginal=2024:05:06 07:08:09;tag:ExposureTime=1/125;tag:FNumber=2.8;tag:ISO=200
tiff camera tags to png   camera.tif      png   -        tag:Make=FxCam;tag:DateTimeOriginal=2024:05:06 07:08:09;tag:ExposureTime=1/125
tiff camera tags to tiff  camera.tif      tif   -        tag:Make=FxCam;tag:DateTimeOriginal=2024:05:06 07:08:09;tag:FNumber=2.8
jpeg keeps its quality    q75-420.jpg     jpg   -        quality:75 2x2,1x1,1x1
png to jpeg at 92, 4:4:4  photo.png       jpg   -        quality:92 1x1,1x1,1x1
--jpeg-quality            q75-420.jpg     jpg   --jpeg-quality+40 quality:40 2x2,1x1,1x1
16-bit ramp rounded       ramp.png        png   -        ramp:-;colour_type:0;warn:16-bit samples
16-bit tiff ramp rounded  ramp.tif        png   -        ramp:-;colour_type:0;warn:16-bit samples
interlaced png            interlaced.png  png   -        region:96x64+0+0@photo.png
palette with alpha stays  palette-alpha.png png -        colour_type:3;pixel:0,0=srgba(0,0,0,0);pixel:10,10=srgba(0,0,255,1)
cmyk jpeg read as rgb     cmyk.jpg        png   -        region:96x64+0+0@cmyk-rgb.png;colour_type:2
photo png size            photo.png       png   -        png_size:-;colour_type:2
grey alpha stays          grey-alpha.png  png   -        colour_type:4;png_size:-
palette stays             palette.png     png   -        colour_type:3;png_size:-
grey stays                grey.png        png   -        colour_type:0;png_size:-
png chunks kept           comment.png     png   -        tag:Comment=a comment;tag:Gamma=2.2;tag:WhitePointX=0.3127;tag:BlueY=0.06
png comment to jpeg       comment.png     jpg   -        tag:Comment=a comment
tiff compressed           photo.png       tif   -        compression:Adobe Deflate,Horizontal differencing
two-frame gif             two-frames.gif  png   -        warn:has 2 frames;size:40x30;pixel:0,0=srgb(255,0,0)
two-frame gif, frame 2    two-frames.gif  png   --frame+2 size:40x30;pixel:0,0=srgb(0,0,255)
offset gif frame          offset.gif      png   --frame+2 size:40x30;pixel:0,0=srgb(255,0,0);pixel:6,8=srgb(0,0,255)
gif disposed to screen    dispose-background.gif png --frame+3 pixel:0,0=srgba(255,0,0,1);pixel:7,7=srgba(0,0,0,0);pixel:27,17=srgba(0,255,0,1)
gif disposed to previous  dispose-previous.gif png --frame+3 pixel:0,0=srgb(255,0,0);pixel:7,7=srgb(255,0,0);pixel:27,17=srgb(0,255,0)
two-page tiff             two-pages.tif   png   -        warn:has 2 pages;size:20x10
two-page tiff, page 2     two-pages.tif   png   --frame+2 size:30x15;pixel:0,0=srgb(255,255,0)
cmyk tiff profile to jpeg cmyk-profile.tif jpg  -        no_profile:-
cmyk tiff profile to tiff cmyk-profile.tif tif  -        no_profile:-
exif kept in tiff         exif-good.jpg   tif   -        valid:-;tag:Make=FxCam;tag:ExposureTime=1/125;format:ExifImageWidth=int32u;tag:ExifImageWidth=96
exif kept in jpeg         exif-good.png   jpg   -        valid:-;tag:DateTimeOriginal=2024:05:06 07:08:09;tag:InteropIndex=R98 - DCF basic file (sRGB)
exif loop to tiff         exif-loop.jpg   tif   -        valid:-;tag:ExposureTime=1/125;warn:is damaged (a directory points into one already read)
exif loop to jpeg         exif-loop.png   jpg   -        valid:-;tag:ExposureTime=1/125;warn:is damaged
empty exif dir to tiff    exif-empty.jpg  tif   -        valid:-;tag:Make=FxCam
empty exif dir to png     exif-empty.jpg  png   -        valid:-;tag:Make=FxCam
first ifd at 0 to jpeg    exif-offset0.png jpg  -        valid:-;no_exif:-;warn:its first directory is at offset 0
first ifd at 0 to tiff    exif-offset0.jpg tif  -        valid:-;no_exif:-;warn:its first directory is at offset 0
iptc jpeg to jpeg         iptc.jpg        jpg   -        iptc:iptc.jpg;tag:Keywords=alpha, beta;tag:Caption-Abstract=Wellen über dem See
iptc jpeg to png          iptc.jpg        png   -        iptc:iptc.jpg;tag:Keywords=alpha, beta;tag:By-line=FxCam;im_iptc:2:120=Wellen über dem See;chunk_once:zTXt
iptc jpeg to tiff         iptc.jpg        tif   -        iptc:iptc.jpg;tag:Keywords=alpha, beta;tag:CodedCharacterSet=UTF8;im_iptc:2:80=FxCam;valid:-
iptc tiff to jpeg         iptc.tif        jpg   -        iptc:iptc.tif;tag:Keywords=alpha, beta;im_iptc:2:120=Wellen über dem See
iptc tiff to png          iptc.tif        png   -        iptc:iptc.tif;tag:Caption-Abstract=Wellen über dem See
iptc tiff to tiff         iptc.tif        tif   -        iptc:iptc.tif;tag:Keywords=alpha, beta
iptc msb tiff to jpeg     iptc-msb.tif    jpg   -        iptc:iptc-msb.tif;tag:Keywords=alpha, beta
iptc padded tiff to png   iptc-padded.tif png   -        iptc:iptc-padded.tif;tag:Keywords=abc
iptc png to jpeg          iptc.png        jpg   -        iptc:iptc.png;tag:Keywords=alpha, beta
iptc png to png           iptc.png        png   -        iptc:iptc.png;tag:Caption-Abstract=Wellen über dem See;chunk_once:zTXt
iptc png to tiff          iptc.png        tif   -        iptc:iptc.png;tag:By-line=FxCam
iptc among resources      iptc-resources.jpg jpg -       iptc:iptc.jpg;tag:Keywords=alpha, beta;tag:URL=
iptc among resources, png iptc-resources.jpg png -       iptc:iptc.jpg;tag:Caption-Abstract=Wellen über dem See
iptc resource overrun     iptc-overrun.jpg png  -        no_iptc:-;warn:the IPTC record of 'iptc-overrun.jpg' cannot be read (a resource runs past
iptc dataset overrun      iptc-bad-dataset.png jpg -     no_iptc:-;warn:cannot be read (a dataset runs past its end)
grey bmp stays grey       grey.bmp        png   -        region:40x30+0+0@grey-bmp-read.png;colour_type:0;png_size:-
grey rle bmp stays grey   grey-rle.bmp    png   -        region:40x30+0+0@grey-rle-bmp-read.png;colour_type:0;png_size:-
1-bit bmp stays grey      mono.bmp        png   -        region:40x30+0+0@mono-bmp-read.png;colour_type:0;png_size:-
pgm comments anywhere     comments.pgm    png   -        region:4x2+0+0@comments-pgm-read.png;colour_type:0
ppm comments anywhere     comments.ppm    png   -        region:2x1+0+0@comments-ppm-read.png
EOF
)

# run_row NAME INPUT FORMAT OPTIONS CHECKS [ENV...]
run_row() {
  local name=$1 input=$2 format=$3 options=$4 checks=$5
  shift 5
  local out="out-${name//[^a-zA-Z0-9]/_}.$format" args=()
  if [ "$options" != - ]; then IFS=+ read -ra args <<<"$options"; fi
  if [ "${args[0]:-}" = real ]; then args=("${args[@]:1}"); else args=("${keep[@]}" "${args[@]}"); fi
  local status=0
  env "$@" "$ROOT/scripts/wine" "$fxhost" apply --quiet "${args[@]}" "$input" "$out" \
    >"$out.stdout" 2>"$out.stderr" || status=$?
  if [ "$status" -ne 0 ] || [ ! -s "$out" ]; then
    fail "$name: exit $status, $(head -c 300 "$out.stderr")"
    return
  fi
  local expect_warning="" check
  IFS=';' read -ra check_list <<<"$checks"
  for check in "${check_list[@]}"; do
    local kind=${check%%:*} arg=${check#*:} problem=""
    case $kind in
      outside) problem=$(check_outside "$out" "$arg") ;;
      region) problem=$(check_region "$out" "$arg") ;;
      profile) problem=$(check_profile "$out" "$arg") ;;
      no_profile) problem=$(check_no_profile "$out") ;;
      dpi) problem=$(check_dpi "$out" "$arg") ;;
      tag) problem=$(check_tag "$out" "$arg") ;;
      colour_type) problem=$(check_colour_type "$out" "$arg") ;;
      size) problem=$(check_size "$out" "$arg") ;;
      quality) problem=$(check_quality "$out" "$arg") ;;
      png_size) problem=$(check_png_size "$out") ;;
      ramp) problem=$(check_ramp "$out") ;;
      chunk_once) problem=$(check_chunk_once "$out" "$arg") ;;
      compression) problem=$(check_compression "$out" "$arg") ;;
      pixel) problem=$(check_pixel "$out" "$arg") ;;
      valid) problem=$(check_valid "$out") ;;
      format) problem=$(check_format "$out" "$arg") ;;
      no_exif) problem=$(check_no_exif "$out") ;;
      iptc) problem=$(check_iptc "$out" "$arg") ;;
      no_iptc) problem=$(check_no_iptc "$out") ;;
      im_iptc) problem=$(check_im_iptc "$out" "$arg") ;;
      warn)
        expect_warning=1
        if [ -n "$arg" ]; then
          grep -q "$arg" "$out.stderr" || problem="no warning saying '$arg': $(cat "$out.stderr")"
          [ "$(wc -l <"$out.stderr")" -eq 1 ] || problem="not one line: $(cat "$out.stderr")"
        fi
        ;;
      *) problem="unknown check $kind" ;;
    esac
    [ -z "$problem" ] || fail "$name ($input to .$format): $problem"
  done
  [ -n "$expect_warning" ] || [ ! -s "$out.stderr" ] || fail "$name: stderr is not empty: $(cat "$out.stderr")"
}

make_fixtures
while IFS= read -r line; do
  [ -n "$line" ] || continue
  name=$(cut -c1-25 <<<"$line" | sed 's/ *$//')
  read -r input format options checks <<<"$(cut -c27- <<<"$line")"
  run_row "$name" "$input" "$format" "$options" "$checks"
done <<<"$rows"

# Refusals of the options these files bring: exit 2, one line naming the
# problem, no output. Each: the arguments after "apply --quiet" (joined by
# '+'), then a piece of the line.
refusals=$(cat <<'EOF'
--jpeg-quality+0+photo.png+refused.jpg|--jpeg-quality takes 1 to 100, not 0
--jpeg-quality+101+photo.png+refused.jpg|--jpeg-quality takes 1 to 100, not 101
--frame+0+two-frames.gif+refused.png|--frame takes a frame number from 1, not 0
--frame+3+two-frames.gif+refused.png|--frame 3 is not in 'two-frames.gif', which has 2 frames
--frame+2+photo.png+refused.png|--frame 2 is not in 'photo.png', which has 1 frame
--frame+3+two-pages.tif+refused.png|--frame 3 is not in 'two-pages.tif', which has 2 pages
cmyk16.tif+refused.png|cannot read 'cmyk16.tif': a 16-bit CMYK TIFF is not supported
EOF
)
while IFS='|' read -r options message; do
  IFS=+ read -ra args <<<"$options"
  status=0
  "$ROOT/scripts/wine" "$fxhost" apply --quiet "${args[@]}" >refused.out 2>refused.err || status=$?
  [ "$status" -eq 2 ] && grep -qF "fxhost: $message" refused.err && [ "$(wc -l <refused.err)" -eq 1 ] &&
    [ ! -e refused.jpg ] && [ ! -e refused.png ] ||
    fail "refusal '${options//+/ }': exit $status, $(cat refused.err)"
done <<<"$refusals"

# File names with letters outside ASCII and outside the ANSI code page,
# under the C locale, whose character set has none of them. A narrow path
# would lose the Greek and Cyrillic.
status=0
env LANG=C LC_ALL=C "$ROOT/scripts/wine" "$fxhost" apply --quiet "${keep[@]}" \
  "Bücher λόγος жук.jpg" "Ergebnis λ ж.png" >non-ascii.log 2>&1 || status=$?
[ "$status" -eq 0 ] && [ "$(identify -format '%wx%h' "Ergebnis λ ж.png" 2>/dev/null)" = 96x64 ] ||
  fail "non-ASCII names under the C locale: exit $status, $(head -c 300 non-ascii.log)"

[ "$failures" -eq 0 ] && echo "all real-file rows passed"
[ "$failures" -eq 0 ]
