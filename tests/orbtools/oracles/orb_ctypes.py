"""liborbtools.so as the oracles load it (ORBTOOLS_LIBRARY), and one way to
declare an export's result and argument types."""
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
