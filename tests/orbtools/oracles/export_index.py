#!/usr/bin/python3
"""The export index of liborbtools.so, kept here on its own: 170 names in 12
families. The library's defined dynamic symbols must all be in it (nothing of
C++, Qt or our own code leaks out), every name of a family marked built must
be there, and the version script must list the index exactly. Once every
family is built the library exports the 170 names and nothing else.

    export_index.py <liborbtools.so> <liborbtools.map>
"""
import re
import subprocess
import sys

# (family, built, names), in the order of the family's index.
FAMILIES = [
    ("task values", True, [
        "SetAllTaskItemValuesInModify", "SetAllTaskValuesInModify", "CopyReadyValues", "CopyAllValues",
        "DataOfTasksAreEqual", "CopyTaskOnly", "SetTaskvaluesCount",
    ]),
    ("values counts", True, [
        "AddTaskValuesCount", "DeleteAllValuesCount", "DeleteScriptValuesCount", "DeleteJWLValuesCount",
        "DeleteTaskValuesCount", "GetAllReadyValuesCount", "GetAllTotalValuesCount",
        "GetScriptReadyValuesCount", "GetScriptTotalValuesCount", "GetJWLReadyValuesCount",
        "GetJWLTotalValuesCount", "GetTaskReadyValuesCount", "GetTaskTotalValuesCount",
    ]),
    ("logging", True, [
        "AddToLogger", "AddMsgToLogger",
    ]),
    ("numbers, packet text, routes, addresses, integer-address strings, byte strings", True, [
        "StringToInteger", "IntToStrWithText", "IntToBCD", "PacketToString", "StringToPacket",
        "IP_AddressByHost", "IP_Ord", "GetAbonentFromTxPacket", "GetAbonentFromRxPacket", "HalfByteMirr",
        "PadRoute", "MirrRoute", "AddToRoute", "OleStringToPacket", "PacketToOleString",
        "Extract1stDigitInRoute", "StringToIntegerAddress", "ExtractStringFromIntegerAddress",
        "InsertStringToIntegerAddress", "IntegerAddressToString", "DataToLIFOString", "DataFromLIFOString",
    ]),
    ("bits, packet codec, byte conversions, strings", True, [
        "ClearBit", "ClearBitInt64", "IsBit", "IsBitInt64", "SetBit", "SetBitInt64", "FreeAndNilLibrary",
        "PackPacket", "UnPackPacket", "Calc16Crc", "CalcSum2Crc", "ShiftBytesToRightInPacket",
        "ThreeBytesToFloat", "FourBytesToUnsignedFloat", "SetCommandInPacket", "ReadFromFileToPacket",
        "StringInString", "OneOfStringsInString", "CopyStr", "SixteenBytesToString", "Wrap",
        "CharBlockToInt",
    ]),
    ("registry configuration, BLD list, port list, status texts, request numbers", False, [
        "ParIdIndexOf", "ThereIsICRSupport", "FillBLDList", "CreateAndReadPortList", "WriteAndFreePortList",
        "ORXStatusToStringList", "GetBLDMaket",
    ]),
    ("COM server and database server", False, [
        "GetOrbelineComServerFileName", "IsOrbelineComServerRunning", "RestartOrbelineComServer",
        "IsIBServerRunning", "StartIbServer",
    ]),
    ("time steps and calendar", True, [
        "AddSeconds", "IncSeconds", "IncDiscret", "DecDiscret", "IncYear", "IncMonth", "IncQuarter",
        "IncDay", "IncMinute", "CutTime", "SetFirstDayOfPrevMonth", "ExtractMonth", "QuarterForMonth",
        "SetFirstDayOfFirstMonthOfQuarter", "SetFirstDayOfYear", "SetFirstDayOfMonth", "DateTimeToSeconds",
        "RoundDateTime", "GetYear", "GetMonth", "GetQuarter", "GetDay", "CorrectDateForSeconds",
        "CorrectDateForMinutes", "CorrectDateForDays", "CorrectDateForMonths", "CorrectDateForQuarters",
        "CorrectDateForYears", "CorrectDateForDiscret", "DiscretToDateTime", "DateIsCorrect",
        "TimeIsCorrect", "SixBytesToDateTime", "BCDTOInt", "EncodeSixBytesDateTime", "DiscretsInInterval",
        "ItIsTimeout", "DateTimeToDoubleSeconds", "DateTimeToStrWithMilliSec", "DatePeriodToText",
        "DateTimeToText",
    ]),
    ("tick timers and zone time", True, [
        "InitializeTickTimer", "CreateTickTimer", "DestroyTickTimer", "GetTickTimerElapsedMilliSeconds",
        "GetTickTimerElapsedTime", "ItIsTickTimerTimeout", "ThreadWaiting", "StringToDateTime",
        "GetSystemZone", "GetDatetimeByZone",
    ]),
    ("message boxes, window layout, help pages, pickers", False, [
        "ShowHelpPage", "ORXConfirmBox", "ORXErrorBox", "ORXMessageBox", "ORXWarningBox",
        "RestoreFormLayout", "SaveFormLayout", "SelectComp", "SelectFolder",
    ]),
    ("about box", False, [
        "ShowAbout",
    ]),
    ("string, file, validation, version and date-text utilities", True, [
        "AutoFillDefault", "ShowDebugDataSet", "AppInstanceExists", "BackPos", "BooleanToStr", "CopyToEnd",
        "DOS2Win", "ExtractOnlyName", "GetAppVersion", "GetFileSize", "GetStatusInfo", "IsFileAttr",
        "IsFolderAttr", "IsValidDate", "IsValidInteger", "IsValidNumber", "LastKey", "IsValidTime",
        "LeadingPos", "LeadingZeros", "ORXDateTimeToStr", "ORXDateToStr", "ORXStrToDate", "ORXStrToDateTime",
        "ORXStrToTime", "ORXTimeToStr", "RemoveSpaces", "SetStatusInfo", "SlashedPath", "TrimEOL", "Win2DOS",
    ]),
]
COUNTS = [7, 13, 2, 22, 22, 7, 5, 41, 10, 9, 1, 31]


def defined_symbols(library):
    out = subprocess.run(["nm", "-D", "--defined-only", library], check=True, capture_output=True, text=True).stdout
    symbols = {}
    for line in out.splitlines():
        parts = line.split()
        if len(parts) >= 3:
            symbols[parts[2].split("@")[0]] = parts[1]
    return symbols


def main(library, version_script):
    failures = []
    index = [name for _, _, names in FAMILIES for name in names]
    if [len(names) for _, _, names in FAMILIES] != COUNTS or len(index) != 170 or len(set(index)) != 170:
        failures.append("the index is not the family's 170 names in 12 families")

    symbols = defined_symbols(library)
    strangers = sorted(name for name in symbols if name not in index)
    if strangers:
        failures.append("exported but not in the index: " + ", ".join(strangers[:20]))
    not_functions = sorted(name for name, kind in symbols.items() if kind != "T")
    if not_functions:
        failures.append("exported but not functions: " + ", ".join(not_functions))
    for family, built, names in FAMILIES:
        missing = [name for name in names if name not in symbols]
        if built and missing:
            failures.append(f"{family}: not exported: " + ", ".join(missing))
    if all(built for _, built, _ in FAMILIES) and set(symbols) != set(index):
        failures.append("every family is built, yet the exports are not exactly the index")

    with open(version_script, encoding="utf-8") as script:
        text = re.sub(r"/\*.*?\*/", "", script.read(), flags=re.S)
    listed = re.findall(r"^\s*([A-Za-z_][A-Za-z0-9_]*);", text.split("local:")[0], flags=re.M)
    if sorted(listed) != sorted(index):
        failures.append("the version script does not list exactly the index")

    dynamic = subprocess.run(["readelf", "-d", library], check=True, capture_output=True, text=True).stdout
    if not re.search(r"\(FLAGS\).*SYMBOLIC", dynamic):
        failures.append("not linked with -Bsymbolic: a host's SetBit or Wrap could take the place of ours")
    for needed in ("Qt6Network", "libpx", "keychain"):
        if needed in dynamic:
            failures.append(f"needs {needed}")

    built_count = sum(len(names) for _, built, names in FAMILIES if built)
    print(f"{len(symbols)} exports, {built_count} of 170 built")
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
