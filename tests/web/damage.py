"""Writes damaged copies of every PNG, Ogg and WAV in a folder beside them: cut short, with bytes flipped,
and the damage that once told decoders apart (a picture header claiming 16000 x 16000, an Ogg whose
header gives a rate of 1 with its page's checksum left wrong, one claiming 1e8 samples with a right
checksum, a 26-byte tag before a valid Ogg). Usage: damage.py FOLDER"""
import struct
import sys
import zlib
from pathlib import Path


def ogg_crc(page: bytes) -> int:
    crc = 0
    for byte in page:
        crc ^= byte << 24
        for _ in range(8):
            crc = ((crc << 1) ^ 0x04C11DB7 if crc & 0x80000000 else crc << 1) & 0xFFFFFFFF
    return crc


def ogg_pages(data: bytes):
    """(start, end) of each page."""
    at = 0
    while at + 27 <= len(data) and data[at:at + 4] == b"OggS":
        segments = data[at + 26]
        end = at + 27 + segments + sum(data[at + 27:at + 27 + segments])
        yield at, end
        at = end


def with_granule(data: bytes, granule: int) -> bytes:
    """The last page claiming granule samples, its checksum made right."""
    start, end = list(ogg_pages(data))[-1]
    page = bytearray(data[start:end])
    page[6:14] = struct.pack("<q", granule)
    page[22:26] = b"\0\0\0\0"
    page[22:26] = struct.pack("<I", ogg_crc(bytes(page)))
    return data[:start] + bytes(page) + data[end:]


def with_rate_one(data: bytes) -> bytes:
    """The identification header's rate set to 1, the page's checksum left as it was."""
    at = data.index(b"\x01vorbis")
    return data[:at + 12] + struct.pack("<I", 1) + data[at + 16:]


def huge_png(data: bytes) -> bytes:
    ihdr = bytearray(data[12:29])
    ihdr[4:12] = struct.pack(">II", 16000, 16000)
    return data[:12] + bytes(ihdr) + struct.pack(">I", zlib.crc32(bytes(ihdr))) + data[33:]


def damaged(data: bytes):
    """(name, bytes) of the plain damage every file gets."""
    size = len(data)
    for share in (4, 2):
        yield f"cut{share}", data[:size // share]
    for at in (size // 3, (2 * size) // 3):
        yield f"flip{at}", data[:at] + bytes([data[at] ^ 0xFF]) + data[at + 1:]


def main(folder: Path) -> None:
    for path in sorted(folder.glob("*.png")) + sorted(folder.glob("*.ogg")) + sorted(folder.glob("*.wav")):
        data = path.read_bytes()
        for name, bytes_ in damaged(data):
            (folder / f"{path.stem}-{name}{path.suffix}").write_bytes(bytes_)
        if path.suffix == ".png" and data[12:16] == b"IHDR":
            (folder / f"{path.stem}-huge.png").write_bytes(huge_png(data))
        if path.suffix == ".ogg":
            (folder / f"{path.stem}-rate1.ogg").write_bytes(with_rate_one(data))
            (folder / f"{path.stem}-long.ogg").write_bytes(with_granule(data, 100_000_000))
            (folder / f"{path.stem}-tagged.ogg").write_bytes(b"ID3" + bytes(23) + data)
            for share in range(3, 10):
                (folder / f"{path.stem}-cut{share}.ogg").write_bytes(data[:len(data) * share // 10])


if __name__ == "__main__":
    main(Path(sys.argv[1]))
