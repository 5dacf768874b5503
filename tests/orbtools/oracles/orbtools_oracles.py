#!/usr/bin/python3
"""liborbtools.so through ctypes against independent references: Python's
binascii, bytes.hex, its CP866 codec and datetime, ICU's Russian plural
rules (python3-icu), os.stat, a short packer written from the family's
description of the packed form, and a second process for instance names.

    ORBTOOLS_LIBRARY=<liborbtools.so> orbtools_oracles.py [TestClass ...]
"""
import binascii
import ctypes
import datetime
import os
import random
import select
import signal
import subprocess
import sys
import tempfile
import unittest

from orb_ctypes import LIBRARY, P, declare, orb, text_of


class TPacketRec(ctypes.Structure):
    _fields_ = [("Len", ctypes.c_int32), ("Data", ctypes.c_uint8 * 256)]


c_char_p, c_int32, c_uint8, c_uint16, c_bool = ctypes.c_char_p, ctypes.c_int32, ctypes.c_uint8, ctypes.c_uint16, ctypes.c_bool
Calc16Crc = declare("Calc16Crc", c_uint16, P(TPacketRec), c_uint8, c_uint8)
PackPacket = declare("PackPacket", c_bool, P(TPacketRec))
UnPackPacket = declare("UnPackPacket", c_bool, P(TPacketRec))
PacketToString = declare("PacketToString", c_int32, P(TPacketRec), c_char_p, c_int32)
StringToPacket = declare("StringToPacket", c_bool, c_char_p, P(TPacketRec))
IntToStrWithText = declare("IntToStrWithText", c_int32, c_int32, c_char_p, c_char_p, c_char_p, c_char_p, c_int32)
DOS2Win = declare("DOS2Win", c_int32, P(c_uint8), c_int32, c_char_p, c_int32)
Win2DOS = declare("Win2DOS", c_int32, c_char_p, P(c_uint8), c_int32)
ORXDateTimeToStr = declare("ORXDateTimeToStr", c_int32, ctypes.c_double, c_char_p, c_int32)
ORXStrToDateTime = declare("ORXStrToDateTime", c_bool, c_char_p, P(ctypes.c_double))
GetFileSize = declare("GetFileSize", ctypes.c_int64, c_char_p)


def record(data):
    packet = TPacketRec()
    packet.Len = len(data)
    for i, b in enumerate(data):
        packet.Data[i] = b
    return packet


def family_pack(data):
    """Groups of up to seven bytes sent with bit 7 set, each followed by a
    marker 0x80 plus 0x40 >> k for every byte k whose bit 7 was set."""
    out = bytearray()
    for start in range(0, len(data), 7):
        marker = 0x80
        for k, b in enumerate(data[start:start + 7]):
            out.append(b | 0x80)
            if b & 0x80:
                marker |= 0x40 >> k
        out.append(marker)
    return bytes(out)


def family_unpack(packed):
    """The last byte of every group of up to eight is its marker; a byte whose
    marker bit is clear loses bit 7."""
    out = bytearray()
    for start in range(0, len(packed), 8):
        group = packed[start:start + 8]
        for k, b in enumerate(group[:-1]):
            out.append(b if group[-1] & (0x40 >> k) else b & 0x7F)
    return bytes(out)


class CrcOracle(unittest.TestCase):
    def test_against_binascii_over_random_ranges(self):
        rng = random.Random(1)
        for _ in range(3000):
            data = bytes(rng.randrange(256) for _ in range(256))
            start = rng.randrange(256)
            count = rng.randrange(256 - start)
            packet = record(data)
            expected = binascii.crc_hqx(data[start:start + count], 0) | 0x8080 if start + count <= 255 else 0
            self.assertEqual(Calc16Crc(packet, start, count), expected, (start, count))

    def test_check_value(self):
        self.assertEqual(Calc16Crc(record(b"123456789"), 0, 9), 0xB1C3)  # the published 0x31C3, high bits set


class PackingOracle(unittest.TestCase):
    def test_pack_and_unpack_random_records(self):
        rng = random.Random(2)
        for length in list(range(0, 224)) + [rng.randrange(224) for _ in range(2000)]:
            data = bytes(rng.randrange(256) for _ in range(length))
            tail = bytes(rng.randrange(256) for _ in range(256 - length))
            packet = record(data + tail)
            packet.Len = length
            self.assertTrue(PackPacket(packet))
            packed = family_pack(data)
            self.assertEqual(bytes(packet.Data[:packet.Len]), packed, length)
            self.assertEqual(bytes(packet.Data[packet.Len:]), tail[len(packed) - length:], "bytes after the block")
            self.assertTrue(UnPackPacket(packet))
            self.assertEqual(bytes(packet.Data[:packet.Len]), data)
            self.assertEqual(family_unpack(packed), data)


class HexTextOracle(unittest.TestCase):
    def test_against_bytes_hex(self):
        rng = random.Random(3)
        for length in [0, 1, 2, 255, 256] + [rng.randrange(257) for _ in range(500)]:
            data = bytes(rng.randrange(256) for _ in range(length))
            expected = data.hex("_").upper() + "_" if data else ""
            self.assertEqual(text_of(PacketToString, record(data)), expected)
            for separated in (data.hex(), data.hex(" "), data.hex(":").upper(), expected):
                packet = TPacketRec()
                self.assertTrue(StringToPacket(separated.encode(), packet))
                self.assertEqual(bytes(packet.Data[:packet.Len]), data)


class PluralOracle(unittest.TestCase):
    def test_against_icu_russian_plurals(self):
        import icu
        rules = icu.PluralRules.forLocale(icu.Locale("ru"))
        nouns = {"one": "год", "few": "года", "many": "лет"}
        for n in range(0, 10001):
            expected = f"{n} {nouns[rules.select(n)]}"
            self.assertEqual(text_of(IntToStrWithText, n, *(noun.encode() for noun in nouns.values())), expected)


class Cp866Oracle(unittest.TestCase):
    def test_every_byte_against_pythons_codec(self):
        every = bytes(range(1, 256))
        buffer = (c_uint8 * len(every)).from_buffer_copy(every)
        self.assertEqual(text_of(DOS2Win, buffer, len(every)), every.decode("cp866"))
        back = (c_uint8 * 512)()
        self.assertEqual(Win2DOS(every.decode("cp866").encode(), back, 512), 255)
        self.assertEqual(bytes(back[:255]), every)

    def test_characters_without_a_cp866_form_are_refused(self):
        out = (c_uint8 * 8)()
        for code in list(range(0x80, 0x3000)) + [0x1F600]:
            character = chr(code)
            if 0xD800 <= code <= 0xDFFF:
                continue
            try:
                expected = len(character.encode("cp866"))
            except UnicodeEncodeError:
                expected = -1
            self.assertEqual(Win2DOS(character.encode(), out, 8), expected, hex(code))


class DateTextOracle(unittest.TestCase):
    DAY_ZERO = datetime.datetime(1899, 12, 30)

    def expected(self, value):
        moment = self.DAY_ZERO + datetime.timedelta(milliseconds=round(value * 86400000.0))
        text = f"{moment.day:02}.{moment.month:02}.{moment.year:04}"
        if moment.time() != datetime.time(0):
            text += f" {moment.hour:02}:{moment.minute:02}:{moment.second:02}"
        return text

    def test_against_datetime(self):
        rng = random.Random(4)
        midnight = 45000.0
        values = [midnight, midnight - 1 / 86400000.0, midnight - 0.4 / 86400000.0, midnight + 10 / 24 - 1e-10,
                  -693593.0, 2958465.0 + 86399999 / 86400000.0, 0.0, -1.25]
        values += [rng.uniform(-693593.0, 2958465.0) for _ in range(5000)]
        values += [rng.randrange(-693593, 2958465) + rng.randrange(86400000) / 86400000.0 for _ in range(5000)]
        for value in values:
            self.assertEqual(text_of(ORXDateTimeToStr, value), self.expected(value), repr(value))
        self.assertEqual(text_of(ORXDateTimeToStr, midnight - 1 / 86400000.0), "14.03.2023 23:59:59")

    def test_texts_read_back(self):
        rng = random.Random(5)
        for _ in range(2000):
            value = rng.randrange(-693593, 2958465) + rng.randrange(86400) / 86400.0
            text = text_of(ORXDateTimeToStr, value)
            back = ctypes.c_double()
            self.assertTrue(ORXStrToDateTime(text.encode(), back), text)
            self.assertEqual(text_of(ORXDateTimeToStr, back.value), text)
            self.assertAlmostEqual(back.value, value, delta=0.5 / 86400000.0)


class FileSizeOracle(unittest.TestCase):
    def test_a_sparse_file_of_3_gib(self):
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "sparse")
            with open(path, "wb") as file:
                file.truncate(3 << 30)
            self.assertEqual(GetFileSize(path.encode()), os.stat(path).st_size)
            self.assertEqual(GetFileSize(path.encode()), 3 << 30)


HOLDER = """
import ctypes, sys
orb = ctypes.CDLL(sys.argv[1])
orb.AppInstanceExists.restype = ctypes.c_bool
orb.AppInstanceExists.argtypes = [ctypes.c_char_p]
print(orb.AppInstanceExists(sys.argv[2].encode()), flush=True)
sys.stdin.readline()
"""


class InstanceOracle(unittest.TestCase):
    def holder(self, folder, name):
        environment = dict(os.environ, XDG_RUNTIME_DIR=folder)
        process = subprocess.Popen([sys.executable, "-c", HOLDER, LIBRARY, name], stdin=subprocess.PIPE,
                                   stdout=subprocess.PIPE, text=True, env=environment)
        # Waits until the holder has asked, but not for ever.
        ready, _, _ = select.select([process.stdout], [], [], 10)
        if not ready:
            process.kill()
            process.wait(10)
            self.fail("the instance holder gave no answer within 10 s")
        return process, process.stdout.readline().strip()

    def test_a_killed_first_instance_frees_the_name(self):
        with tempfile.TemporaryDirectory() as folder:
            name = "Опрос/станций"
            first, answer = self.holder(folder, name)
            self.assertEqual(answer, "False")
            second, answer = self.holder(folder, name)
            self.assertEqual(answer, "True")
            second.communicate("", timeout=10)
            first.send_signal(signal.SIGKILL)
            first.wait(10)
            third, answer = self.holder(folder, name)
            self.assertEqual(answer, "False")
            third.communicate("", timeout=10)
            first.stdout.close()
            first.stdin.close()
            self.assertEqual(len(os.listdir(folder)), 1)


if __name__ == "__main__":
    unittest.main()
