"""liborbtools.so as the oracles load it (ORBTOOLS_LIBRARY), one way to
declare an export's result and argument types, and one way to read a text
export."""
import ctypes
import os

LIBRARY = os.environ["ORBTOOLS_LIBRARY"]
orb = ctypes.CDLL(LIBRARY)
P = ctypes.POINTER


def declare(name, result, *arguments):
    function = getattr(orb, name)
    function.restype = result
    function.argtypes = list(arguments)
    return function


def text_of(function, *arguments):
    """Calls a text export twice: once for the size, once with exactly that room."""
    needed = function(*arguments, None, 0)
    if needed < 0:
        return None
    buffer = ctypes.create_string_buffer(needed)
    assert function(*arguments, buffer, needed) == needed
    return buffer.value.decode("utf-8")
